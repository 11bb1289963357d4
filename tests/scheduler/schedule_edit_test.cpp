// Replacing the user entries by an editor's working copy: untouched entries
// keep their UID, last firing and timer, touched and added ones are made anew,
// the rest go, system entries stay, and the copy's order becomes the list's.

#include "cron_test_support.h"
#include "fake_schedule_clock.h"
#include "scheduler/schedule_edit.h"
#include "util/date_time.h"
#include "zip/zip_task.h"

#include <QDate>
#include <QTime>

#include <algorithm>

namespace {

const QString kA = QStringLiteral("SNK202401011200000001");
const QString kB = QStringLiteral("ZIP202401011200000002");

QDateTime Local(int y, int mo, int d, int h, int mi, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }
TDateTime Moment(int y, int mo, int d, int h, int mi, int s = 0) { return FromQDateTime(Local(y, mo, d, h, mi, s)); }

class ScheduleEdit : public CronTest {
protected:
    std::shared_ptr<FakeScheduleClock> clock = std::make_shared<FakeScheduleClock>(Local(2026, 6, 10, 11, 0));
    QStringList started;

    void SetUp() override {
        ctx.Schedule().SetClock(clock);
        MakeProfile(kA);
        TLumo_Zip::Create(ctx, kB);
    }

    // An entry as the loader makes it: armed, starting its profile.
    TLumo_Crone& Entry(const QString& profile, TCronRepeat repeat, TDateTime last = 0,
                       TDateTime once = Moment(2026, 6, 12, 9, 0)) {
        TCroneSettings s;
        s.Enabled = true;
        s.CronRepeat = repeat;
        s.CronSender.SenderUID = profile;
        s.NotifyEvent = [this, profile](const TCronSender&) { started << profile; };
        s.LastAction = last;
        s.RepeatIntervalValue = 5;
        s.DaysRepeat = QStringLiteral("1111111");
        s.DaysRepeatTime = EncodeTime(10, 0, 0, 0);
        s.ExpiredCron = true;
        s.OnceDateTime = once;
        TLumo_Crone& entry = CreateCron(ctx.Schedule(), s);
        entry.ArmTimer(true);
        return entry;
    }

    QStringList UIDs() const {
        QStringList uids;
        for (const auto& e : ctx.Schedule().Entries())
            uids << e->pUID;
        return uids;
    }

    TLumo_Crone* Find(const QString& uid) const {
        for (const auto& e : ctx.Schedule().Entries())
            if (e->pUID == uid)
                return e.get();
        return nullptr;
    }

    // The working copy an editor shows: profile A's entries, then B's.
    std::vector<TCronEntryEdit> Copy() const {
        std::vector<TCronEntryEdit> edits = UserEntryEditsOf(ctx.Schedule(), kA);
        for (TCronEntryEdit& e : UserEntryEditsOf(ctx.Schedule(), kB))
            edits.push_back(std::move(e));
        return edits;
    }
};

TEST_F(ScheduleEdit, AnUntouchedCopyChangesNothingNotEvenTheOrder) {
    // Ran today at 10:00: the daily entry waits for tomorrow, whereas a new
    // entry with the same values and no last firing would fire at once.
    TLumo_Crone& daily = Entry(kA, TCronRepeat::trDaily, Moment(2026, 6, 10, 10, 0));
    TLumo_Crone& other = Entry(kB, TCronRepeat::trEveryTime);
    TLumo_Crone& once = Entry(kA, TCronRepeat::trOnce);
    const QStringList before = UIDs();
    const TDateTime dailyDue = daily.pActionDateTime;
    clock->Advance(2 * 60000); // the every-5-minutes entry is 2 minutes into its count

    EXPECT_FALSE(ReplaceUserEntries(ctx.Schedule(), Copy()));
    // The copy lists A's entries first; the list keeps its own order.
    EXPECT_EQ(UIDs(), before);
    EXPECT_EQ(ctx.Schedule().Entries()[0].get(), &daily);
    EXPECT_EQ(daily.pLastAction, Moment(2026, 6, 10, 10, 0));
    EXPECT_EQ(daily.pActionDateTime, dailyDue);
    EXPECT_TRUE(other.pActive);
    EXPECT_EQ(once.pActionDateTime, Moment(2026, 6, 12, 9, 0));

    clock->Advance(3 * 60000);
    // Only the every-5-minutes entry, on its old count.
    EXPECT_EQ(started, QStringList{kB});
}

TEST_F(ScheduleEdit, ATouchedEntryIsMadeAnewAndTheOthersStay) {
    TLumo_Crone& daily = Entry(kA, TCronRepeat::trDaily, Moment(2026, 6, 10, 10, 0));
    const QString dailyUID = daily.pUID;
    const QString otherUID = Entry(kB, TCronRepeat::trEveryTime, Moment(2026, 6, 10, 10, 55)).pUID;
    const QString onceUID = Entry(kA, TCronRepeat::trOnce).pUID;

    std::vector<TCronEntryEdit> copy = Copy();
    ASSERT_EQ(copy.size(), 3u);
    ASSERT_EQ(copy[1].EntryUID, onceUID);
    copy[1].Values.Moment = Moment(2026, 6, 11, 14, 30, 47);
    copy[1].Values.DailyTime = EncodeTime(7, 15, 33, 0);
    EXPECT_TRUE(ReplaceUserEntries(ctx.Schedule(), copy));

    const QStringList uids = UIDs();
    ASSERT_EQ(uids.size(), 3);
    // The copy's order: A's two entries, then B's.
    EXPECT_EQ(uids[0], dailyUID);
    EXPECT_EQ(uids[2], otherUID);
    EXPECT_NE(uids[1], onceUID);
    EXPECT_TRUE(uids[1].startsWith(QLatin1String("CRN")));
    const TLumo_Crone& made = *Find(uids[1]);
    EXPECT_EQ(made.SenderUID(), kA);
    EXPECT_EQ(made.pLastAction, 0);
    EXPECT_EQ(DateTimeToStamp(made.pActionDateTime), QStringLiteral("20260611143000"));
    EXPECT_TRUE(made.pActive);
    EXPECT_EQ(Find(dailyUID)->pLastAction, Moment(2026, 6, 10, 10, 0));
    EXPECT_EQ(Find(otherUID)->pLastAction, Moment(2026, 6, 10, 10, 55));

}

TEST_F(ScheduleEdit, ARemadeDailyEntryHasNoLastFiringAndStartsItsProfile) {
    const QString dailyUID = Entry(kA, TCronRepeat::trDaily, Moment(2026, 6, 10, 10, 0)).pUID;
    std::vector<TCronEntryEdit> copy = Copy();
    copy[0].Values.DailyTime = EncodeTime(7, 15, 33, 0);
    EXPECT_TRUE(ReplaceUserEntries(ctx.Schedule(), copy));
    ASSERT_EQ(ctx.Schedule().Entries().size(), 1u);
    const TLumo_Crone& remade = *ctx.Schedule().Entries()[0];
    EXPECT_NE(remade.pUID, dailyUID);
    EXPECT_EQ(TimeToText6(remade.pDaylyRepeatTime), QStringLiteral("071500"));
    // Expired and never fired, with today's 07:15 gone by: it fires at once,
    // and it starts its profile through the schedule.
    EXPECT_EQ(remade.pActionDateTime, ctx.Schedule().Now());
    QStringList queued;
    QObject listener; // the connection ends with the test, before the context
    QObject::connect(&ctx.Events(), &TEngineEvents::profileChanged, &listener, [&](const QString& uid, const TGL_Profile& row) {
        if (row.tAction != TTaskStatus::tsNone && !queued.contains(uid))
            queued << uid;
    });
    clock->Advance(1500);
    EXPECT_EQ(remade.pLastAction, Moment(2026, 6, 10, 11, 0, 1));
    EXPECT_EQ(queued, QStringList{kA});
}

TEST_F(ScheduleEdit, LeftOutEntriesGoAddedOnesComeSystemEntriesStay) {
    TCroneSettings system;
    system.System = true;
    system.Enabled = true;
    system.OnceDateTime = Moment(2026, 6, 10, 23, 59, 59);
    const QString systemUID = CreateCron(ctx.Schedule(), system).pUID;
    Entry(kA, TCronRepeat::trOnce);
    const QString keptUID = Entry(kB, TCronRepeat::trOnce).pUID;

    std::vector<TCronEntryEdit> copy = UserEntryEditsOf(ctx.Schedule(), kB);
    TCronEntryEdit added;
    added.ProfileUID = kA;
    added.Values.Repeat = TCronRepeat::trEveryTime;
    added.Values.Interval = 5;
    added.Values.Enabled = false;
    copy.insert(copy.begin(), added);
    TCronEntryEdit orphan = added;
    orphan.ProfileUID = QStringLiteral("SNK209901011200000009");
    copy.push_back(orphan);
    EXPECT_TRUE(ReplaceUserEntries(ctx.Schedule(), copy));

    const QStringList uids = UIDs();
    ASSERT_EQ(uids.size(), 3);
    EXPECT_EQ(uids[0], systemUID);
    EXPECT_EQ(uids[2], keptUID);
    const TLumo_Crone& made = *ctx.Schedule().Entries()[1];
    EXPECT_EQ(made.SenderUID(), kA);
    EXPECT_EQ(made.pRepeat, TCronRepeat::trEveryTime);
    EXPECT_EQ(made.pRepeatIntervalValue, 5);
    // Disabled: made, but not armed.
    EXPECT_FALSE(made.pEnabled);
    EXPECT_FALSE(made.pActive);
}

TEST_F(ScheduleEdit, AnEntryThatFiredWhileTheCopyWasOpenIsNotFiredAgain) {
    TLumo_Crone& once = Entry(kA, TCronRepeat::trOnce, 0, Moment(2026, 6, 10, 11, 1));
    const std::vector<TCronEntryEdit> copy = Copy();
    clock->Advance(2 * 60000);
    ASSERT_EQ(started.size(), 1);
    ASSERT_FALSE(once.pEnabled);

    EXPECT_FALSE(ReplaceUserEntries(ctx.Schedule(), copy));
    clock->Advance(2 * 60000);
    EXPECT_EQ(started.size(), 1);
    EXPECT_FALSE(once.pEnabled);
}

TEST_F(ScheduleEdit, AnUntouchedEntryRemovedMeanwhileIsNotMadeAgain) {
    TLumo_Crone& entry = Entry(kA, TCronRepeat::trOnce);
    const std::vector<TCronEntryEdit> copy = Copy();
    RemoveCron(ctx.Schedule(), entry);
    EXPECT_FALSE(ReplaceUserEntries(ctx.Schedule(), copy));
    EXPECT_TRUE(ctx.Schedule().Entries().empty());
}

TEST_F(ScheduleEdit, ValuesOfOtherKindsOfferTheNewEntryInterval) {
    const TCronEntryValues once = CronEntryValuesOf(Entry(kA, TCronRepeat::trOnce));
    EXPECT_EQ(once.Interval, 15);
    TLumo_Crone& every = Entry(kA, TCronRepeat::trEveryTime);
    EXPECT_EQ(CronEntryValuesOf(every).Interval, 5);
    // The editor's copy of an untouched entry still counts as untouched.
    for (const TCronEntryEdit& edit : Copy())
        EXPECT_FALSE(edit.Touched());
}

} // namespace
