// The schedule's timing with a clock the test moves: next moments, missed
// runs, the interval tiers, the delayed start and the day restart.

#include "cron_test_support.h"
#include "fake_schedule_clock.h"
#include "scoped_time_zone.h"
#include "scheduler/cron_persistence.h"
#include "scheduler/day_restart.h"
#include "util/date_time.h"

#include <QDate>
#include <QTime>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

// Builds a QDateTime in local time. The fixture switches that to Europe/Berlin, so the
// daylight-saving cases hit real clock changes.
QDateTime Local(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Converts through FromQDateTime, so each expected stamp matches what the schedule stores.
TDateTime Moment(int y, int mo, int d, int h, int mi, int s = 0) { return FromQDateTime(Local(y, mo, d, h, mi, s)); }

class CronTiming : public CronTest {
protected:
    // Declared before clock, and members are built in declaration order, so the clock's start time
    // is already computed in Berlin time.
    ScopedTimeZone zone{"Europe/Berlin"};
    // Starts at 09:00 on the 10th. The schedule's timers run off this clock, and the tests move
    // time only through Set and Advance.
    std::shared_ptr<FakeScheduleClock> clock = std::make_shared<FakeScheduleClock>(Local(2026, 6, 10, 9, 0));
    std::vector<QDateTime> fired;

    // Must run before any entry is armed, so that every timer the schedule creates comes from the
    // fake clock.
    void SetUp() override { ctx.Schedule().SetClock(clock); }

    TCroneSettings Base(TCronRepeat repeat) {
        TCroneSettings s;
        s.Enabled = true;
        s.CronRepeat = repeat;
        s.CronSender.SenderUID = QStringLiteral("SNK202401010000000001");
        // Records the fake clock's time at each firing. Tests then check both how many times an
        // entry fired and when.
        s.NotifyEvent = [this](const TCronSender&) { fired.push_back(clock->CurrentDateTime()); };
        return s;
    }
    // Passing 0 as last means the entry never ran, which is how DailyCase's invalid last is fed
    // in.
    TCroneSettings Daily(const QString& days, int hour, int minute, bool expired, TDateTime last) {
        TCroneSettings s = Base(TCronRepeat::trDaily);
        s.DaysRepeat = days;
        s.DaysRepeatTime = EncodeTime(hour, minute, 0, 0);
        s.ExpiredCron = expired;
        s.LastAction = last;
        return s;
    }
    // ArmTimer(true) computes pActionDateTime from the current clock and starts SelfTimer. Callers
    // set the clock first.
    TLumo_Crone& Arm(const TCroneSettings& s) {
        TLumo_Crone& entry = CreateCron(ctx.Schedule(), s);
        entry.ArmTimer(true);
        return entry;
    }
};

struct DailyCase {
    const char* name;
    QDateTime now;
    const char* days;
    int hour, minute;
    bool expired;
    QDateTime last; // invalid: never ran
    // The entry is due immediately when this is invalid; the loop then expects the case's now.
    QDateTime expected; // invalid: now
};

// With expired runs on, a slot missed since the last run makes the next moment now; with them off,
// missed slots are skipped. Day texts start on Monday: "1000100" on Wednesday the 10th leads to
// Friday the 12th. A last run later than today's slot means the slot already fired, so tomorrow
// follows. "0000000" acts as Monday: from the 10th, Monday the 15th.
TEST_F(CronTiming, DailyNextMoments) {
    const DailyCase cases[] = {
        {"before today's slot", Local(2026, 6, 10, 9, 0), "1111111", 10, 0, false, Local(2026, 6, 9, 10, 0),
         Local(2026, 6, 10, 10, 0)},
        {"after today's slot", Local(2026, 6, 10, 11, 0), "1111111", 10, 0, false, Local(2026, 6, 9, 10, 0),
         Local(2026, 6, 11, 10, 0)},
        {"missed slot, expired on", Local(2026, 6, 10, 11, 0), "1111111", 10, 0, true, Local(2026, 6, 9, 10, 0), {}},
        {"never ran, expired on", Local(2026, 6, 10, 9, 0), "1111111", 10, 0, true, {}, {}},
        {"never ran, expired off", Local(2026, 6, 10, 9, 0), "1111111", 10, 0, false, {}, Local(2026, 6, 10, 10, 0)},
        {"missed days ago, expired on", Local(2026, 6, 10, 9, 0), "1111111", 10, 0, true, Local(2026, 6, 7, 10, 0), {}},
        {"missed days ago, expired off", Local(2026, 6, 10, 11, 0), "1111111", 10, 0, false, Local(2026, 6, 7, 10, 0),
         Local(2026, 6, 11, 10, 0)},
        // 2026-06-10 is a Wednesday.
        {"weekdays Monday and Friday", Local(2026, 6, 10, 9, 0), "1000100", 10, 0, false, Local(2026, 6, 8, 10, 0),
         Local(2026, 6, 12, 10, 0)},
        {"weekend only, from Friday", Local(2026, 6, 12, 23, 0), "0000011", 8, 30, false, Local(2026, 6, 7, 8, 30),
         Local(2026, 6, 13, 8, 30)},
        {"missed weekday slot, expired on", Local(2026, 6, 10, 9, 0), "0100000", 10, 0, true, Local(2026, 6, 2, 10, 0),
         {}},
        {"across midnight", Local(2026, 6, 10, 23, 50), "1111111", 0, 30, false, Local(2026, 6, 10, 0, 30),
         Local(2026, 6, 11, 0, 30)},
        {"end of a month", Local(2026, 1, 31, 11, 0), "1111111", 10, 0, false, Local(2026, 1, 31, 10, 0),
         Local(2026, 2, 1, 10, 0)},
        {"end of February, Sundays", Local(2026, 2, 28, 12, 0), "0000001", 10, 0, false, Local(2026, 2, 22, 10, 0),
         Local(2026, 3, 1, 10, 0)},
        {"end of the year", Local(2026, 12, 31, 22, 0), "1111111", 6, 0, false, Local(2026, 12, 31, 6, 0),
         Local(2027, 1, 1, 6, 0)},
        {"daylight saving starts", Local(2026, 3, 28, 12, 0), "1111111", 10, 0, false, Local(2026, 3, 28, 10, 0),
         Local(2026, 3, 29, 10, 0)},
        {"daylight saving ends", Local(2026, 10, 24, 12, 0), "1111111", 10, 0, false, Local(2026, 10, 24, 10, 0),
         Local(2026, 10, 25, 10, 0)},
        {"last firing in the future", Local(2026, 6, 10, 9, 0), "1111111", 10, 0, false, Local(2030, 1, 1, 10, 0),
         Local(2026, 6, 10, 10, 0)},
        // The clock set back after today's slot fired: that slot does not come again.
        {"clock set back after the slot fired", Local(2026, 6, 10, 9, 30), "1111111", 10, 0, false,
         Local(2026, 6, 10, 10, 0), Local(2026, 6, 11, 10, 0)},
        {"clock set back, expired on", Local(2026, 6, 10, 9, 30), "1111111", 10, 0, true, Local(2026, 6, 10, 10, 0, 5),
         Local(2026, 6, 11, 10, 0)},
        {"clock set back by a day", Local(2026, 6, 9, 9, 0), "1111111", 10, 0, false, Local(2026, 6, 10, 10, 0),
         Local(2026, 6, 11, 10, 0)},
        {"empty weekday text is Monday", Local(2026, 6, 10, 9, 0), "0000000", 10, 0, false, Local(2026, 6, 8, 10, 0),
         Local(2026, 6, 15, 10, 0)},
    };
    for (const DailyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before arming, so the next moment is computed from this case's now.
        clock->Set(c.now);
        TLumo_Crone& entry = Arm(Daily(QString::fromLatin1(c.days), c.hour, c.minute, c.expired,
                                       c.last.isValid() ? FromQDateTime(c.last) : 0));
        const QDateTime expected = c.expected.isValid() ? c.expected : c.now;
        // Compared as stamps rather than raw floating values.
        EXPECT_EQ(DateTimeToStamp(entry.pActionDateTime), DateTimeToStamp(FromQDateTime(expected)));
        EXPECT_TRUE(entry.pActive);
        // Removed after each case so that entries and timers do not pile up across cases.
        RemoveCron(ctx.Schedule(), entry);
    }
}

// Armed at 11:00 with yesterday's run as the last, the missed 10:00 slot fires within 1.5 s, and
// the next moment becomes tomorrow's 10:00. Then 11:00:01.5 plus 23 h minus 2.5 s reaches
// 09:59:59, and one more second fires exactly at 10:00.
TEST_F(CronTiming, DailyEntryFiresOnTimeAndOnceThenWaitsForTheNextDay) {
    clock->Set(Local(2026, 6, 10, 11, 0));
    TLumo_Crone& entry = Arm(Daily("1111111", 10, 0, true, Moment(2026, 6, 9, 10, 0)));
    clock->Advance(1500);
    ASSERT_EQ(fired.size(), 1u); // the missed run, as soon as possible
    EXPECT_EQ(DateTimeToStamp(entry.pActionDateTime), DateTimeToStamp(Moment(2026, 6, 11, 10, 0)));
    clock->Advance(qint64(23) * 3600000 - 2500); // to 09:59:59 tomorrow
    EXPECT_EQ(fired.size(), 1u);
    clock->Advance(1000);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1], Local(2026, 6, 11, 10, 0));
    EXPECT_EQ(DateTimeToStamp(entry.pLastAction), DateTimeToStamp(Moment(2026, 6, 11, 10, 0)));
}

TEST_F(CronTiming, DailySlotDoesNotFireAgainWhenTheClockIsSetBackAfterIt) {
    clock->Set(Local(2026, 6, 10, 9, 0));
    TLumo_Crone& entry = Arm(Daily("1111111", 10, 0, false, Moment(2026, 6, 9, 10, 0)));
    // Reaches 10:00:01, one second past the slot, so today's run has happened.
    clock->Advance(qint64(3600) * 1000 + 1000);
    ASSERT_EQ(fired.size(), 1u);
    // Someone sets the clock back half an hour; the entry is armed anew (the
    // scheduler window's Apply, a restart of the program).
    clock->Set(Local(2026, 6, 10, 9, 30));
    // Disarming and arming again makes the entry compute its next moment from 09:30, the time it
    // now reads.
    entry.ArmTimer(false);
    entry.ArmTimer(true);
    // The hour runs until 10:30, past the slot. Because the last run is already today's 10:00,
    // nothing fires and the next moment stays tomorrow.
    clock->Advance(qint64(3600) * 1000);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(DateTimeToStamp(entry.pActionDateTime), DateTimeToStamp(Moment(2026, 6, 11, 10, 0)));
}

TEST_F(CronTiming, DailySlotInTheSkippedHourOfDaylightSavingFiresOnceThatDay) {
    // On 2026-03-29 the clocks go from 02:00 straight to 03:00.
    clock->Set(Local(2026, 3, 29, 1, 0));
    // The 02:30 slot does not exist on this day. Four real hours from 01:00 reach 06:00 local
    // time, and the single firing lands in the 03 hour.
    Arm(Daily("1111111", 2, 30, false, Moment(2026, 3, 28, 2, 30)));
    clock->Advance(qint64(4) * 3600000);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].time().hour(), 3);
    // Starting from 06:00 local, 21 more hours reach 03:00 on the next day, which passes that
    // day's real 02:30.
    clock->Advance(qint64(21) * 3600000); // to 03:00 the next day
    EXPECT_EQ(fired.size(), 2u); // the next day's 02:30, which exists
}

TEST_F(CronTiming, DailySlotInTheRepeatedHourOfDaylightSavingFiresOnce) {
    // On 2026-10-25 the hour from 02:00 to 03:00 comes twice.
    clock->Set(Local(2026, 10, 25, 1, 0));
    // Five real hours from 01:00 reach only 05:00 local, because 02:30 occurs twice. The slot
    // still fires once.
    Arm(Daily("1111111", 2, 30, false, Moment(2026, 10, 24, 2, 30)));
    clock->Advance(qint64(5) * 3600000);
    EXPECT_EQ(fired.size(), 1u);
}

// The first due moment is the arming time plus the interval, 08:07 + 15 = 08:22, and the 08:00
// last run plays no part. After firing, the next moment is 08:37.
TEST_F(CronTiming, EveryNMinutesCountsFromArmingWhateverTheLastRun) {
    clock->Set(Local(2026, 6, 10, 8, 7));
    TCroneSettings s = Base(TCronRepeat::trEveryTime);
    s.RepeatIntervalValue = 15;
    s.LastAction = Moment(2026, 6, 10, 8, 0);
    TLumo_Crone& entry = Arm(s);
    EXPECT_EQ(DateTimeToStamp(entry.pActionDateTime), DateTimeToStamp(Moment(2026, 6, 10, 8, 22)));
    clock->Advance(qint64(15) * 60000 - 1000);
    EXPECT_TRUE(fired.empty());
    clock->Advance(1000);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], Local(2026, 6, 10, 8, 22));
    EXPECT_EQ(DateTimeToStamp(entry.pActionDateTime), DateTimeToStamp(Moment(2026, 6, 10, 8, 37)));
}

TEST_F(CronTiming, EveryMinuteRunsOnAcrossMidnight) {
    // Starting at 23:58:30, the three firings in three minutes fall at 23:59:30, 00:00:30 and
    // 00:01:30, across the date change.
    clock->Set(Local(2026, 6, 10, 23, 58, 30));
    TCroneSettings s = Base(TCronRepeat::trEveryTime);
    s.RepeatIntervalValue = 1;
    Arm(s);
    clock->Advance(qint64(3) * 60000);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[1], Local(2026, 6, 11, 0, 0, 30));
    EXPECT_EQ(fired[2], Local(2026, 6, 11, 0, 1, 30));
}

TEST_F(CronTiming, EveryNMinutesCountsRealMinutesWhenTheClocksGoBack) {
    // 02:30 summer time on 2026-10-25; an hour later it is 02:30 winter time.
    clock->Set(QDateTime::fromMSecsSinceEpoch(Local(2026, 10, 25, 1, 30).toMSecsSinceEpoch() + 3600000));
    // Checks that the epoch arithmetic landed in the repeated hour and not at 03:30.
    ASSERT_EQ(clock->CurrentDateTime().time().hour(), 2);
    TCroneSettings s = Base(TCronRepeat::trEveryTime);
    s.RepeatIntervalValue = 60;
    Arm(s);
    // The interval counts 60 real minutes, so the entry fires at 02:30 winter time, the same wall
    // time it was armed at.
    clock->Advance(qint64(59) * 60000);
    EXPECT_TRUE(fired.empty());
    clock->Advance(60000);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].time(), QTime(2, 30));
}

TEST_F(CronTiming, EveryNMinutesCountsRealMinutesWhenTheClocksGoForward) {
    // Twenty real minutes from 01:50 reach 03:10, because 02:00 jumps to 03:00. Wall-clock
    // arithmetic would give 02:10.
    clock->Set(Local(2026, 3, 29, 1, 50));
    TCroneSettings s = Base(TCronRepeat::trEveryTime);
    s.RepeatIntervalValue = 20;
    Arm(s);
    clock->Advance(qint64(19) * 60000);
    EXPECT_TRUE(fired.empty()); // the wall clock already reads 03:09
    clock->Advance(60000);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].time(), QTime(3, 10));
}

// The arming interval depends on how far away the due moment is. From an hour away it is 30
// minutes. From just under an hour down to 120 s it is 1 minute. From 119 s down to 21 s it is 10
// s. From 20.999 s down, including moments already past, it is 1 s, and the final-phase flag is
// set.
TEST_F(CronTiming, IntervalTiersFollowTheDistance) {
    struct Tier {
        qint64 distanceMs;
        int interval;
        bool finalPhase;
    } tiers[] = {
        {qint64(3) * 3600000, 1800000, false}, {3600000, 1800000, false}, {3600000 - 1000, 60000, false},
        {120000, 60000, false},                {119000, 10000, false},    {21000, 10000, false},
        {20999, 1000, true},                   {20000, 1000, true},       {0, 1000, true},
        {-5000, 1000, true},
    };
    const QDateTime start = Local(2026, 6, 10, 12, 0);
    for (const Tier& t : tiers) {
        SCOPED_TRACE(t.distanceMs);
        clock->Set(start);
        TCroneSettings s = Base(TCronRepeat::trOnce);
        s.OnceDateTime = FromQDateTime(start.addMSecs(t.distanceMs));
        TLumo_Crone& entry = Arm(s);
        // Reads the fake timer that Arm started, which shows the tier the distance chose.
        EXPECT_EQ(entry.SelfTimer->IntervalMs(), t.interval);
        EXPECT_EQ(entry.pDontNeedToCheckTimerInterval, t.finalPhase);
        EXPECT_TRUE(entry.SelfTimer->IsActive());
        RemoveCron(ctx.Schedule(), entry);
    }
}

// A once entry is due 5 h 7 s after the start. In the first four hours half-hourly ticks keep the
// count at most 8. The entry then fires no earlier than its moment and within one second after it.
TEST_F(CronTiming, FarEntryWakesRarelyAndFiresWithinASecond) {
    const QDateTime start = Local(2026, 6, 10, 12, 0);
    clock->Set(start);
    TCroneSettings s = Base(TCronRepeat::trOnce);
    s.OnceDateTime = FromQDateTime(start.addSecs(5 * 3600 + 7));
    TLumo_Crone& entry = Arm(s);
    // The cast works only because the fake clock supplied this timer, and it exposes the tick
    // count.
    auto* timer = static_cast<FakeScheduleClock::Timer*>(entry.SelfTimer.get());
    clock->Advance(qint64(4) * 3600000);
    EXPECT_LE(timer->ticks, 8); // half-hourly while hours away
    clock->Advance(3600000 + 8000);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_LE(fired[0].toMSecsSinceEpoch() - start.addSecs(5 * 3600 + 7).toMSecsSinceEpoch(), 1000);
    EXPECT_GE(fired[0], start.addSecs(5 * 3600 + 7));
    // The bound adds roughly the minute ticks of the last hour, 10-s ticks over about two minutes,
    // and 1-s ticks over the last 21 s, with some slack.
    EXPECT_LE(timer->ticks, 8 + 60 + 12 + 25);
}

TEST_F(CronTiming, OnceEntryFiresOnceAndStaysDisabled) {
    TCroneSettings s = Base(TCronRepeat::trOnce);
    // The fixture clock reads 09:00 on the 10th, so this moment lies well in the past.
    s.OnceDateTime = Moment(2026, 6, 1, 9, 0); // days ago: fires at the first tick
    TLumo_Crone& entry = Arm(s);
    clock->Advance(1000);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_FALSE(entry.pEnabled);
    EXPECT_FALSE(entry.pActive);
    // The entry is now disabled, so arming it again starts nothing and a full day passes without
    // another firing.
    entry.ArmTimer(true);
    clock->Advance(qint64(24) * 3600000);
    EXPECT_EQ(fired.size(), 1u);
    IniDocument ini;
    // Enabled=0 is written, so a reload will not run the entry again either.
    WriteCronEntry(ini, entry);
    EXPECT_EQ(ini.Value(entry.pUID, QStringLiteral("Enabled")), QStringLiteral("0"));
}

TEST_F(CronTiming, DisabledEntryNeverFires) {
    TCroneSettings s = Base(TCronRepeat::trEveryTime);
    s.RepeatIntervalValue = 1;
    s.Enabled = false;
    // A disabled entry stays inactive and its timer is never started.
    TLumo_Crone& entry = Arm(s);
    EXPECT_FALSE(entry.pActive);
    EXPECT_FALSE(entry.SelfTimer->IsActive());
    clock->Advance(qint64(24) * 3600000);
    EXPECT_TRUE(fired.empty());
}

TEST_F(CronTiming, DeletingAProfileRemovesItsArmedEntries) {
    const QString uid = QStringLiteral("SNK202401010000000001");
    MakeProfile(uid);
    MakeProfile(QStringLiteral("SNK202401010000000002"));
    TCroneSettings mine = Base(TCronRepeat::trEveryTime);
    mine.RepeatIntervalValue = 1;
    Arm(mine);
    Arm(mine);
    TCroneSettings other = mine;
    other.CronSender.SenderUID = QStringLiteral("SNK202401010000000002");
    Arm(other);
    // Deleting the profile removes both of its armed entries and leaves the other profile's entry
    // in place.
    ASSERT_TRUE(ctx.FindProfileByUID(uid)->Delete());
    ASSERT_EQ(ctx.Schedule().Entries().size(), 1u);
    EXPECT_EQ(ctx.Schedule().Entries()[0]->SenderUID(), other.CronSender.SenderUID);
    // After a minute only the surviving every-minute entry fires, proving the removed timers were
    // stopped too.
    clock->Advance(60000);
    EXPECT_EQ(fired.size(), 1u); // only the other profile's entry
}

// BeginBoot is called before arming and StartBootTimer after. With delayed start, an overdue daily
// run waits 300 s, while an overdue once entry waits about 5 s. Without delay, both fire within a
// second. A once entry due 10 s after the start keeps its own time. By the end NowAppBoot has been
// cleared.
TEST_F(CronTiming, DelayedStartPostponesWhatFallsDueInTheFirstFiveSeconds) {
    const QDateTime start = Local(2026, 6, 10, 11, 0);
    struct Case {
        const char* name;
        bool delayedStart;
        int kind; // 0: missed daily run, 1: once-entry 10 s after start, 2: once-entry days ago
        qint64 earliestMs, latestMs;
    } cases[] = {
        {"missed daily run, delayed", true, 0, 300000, 301000},
        {"missed daily run, not delayed", false, 0, 0, 1000},
        {"due 10 s after start", true, 1, 10000, 11000},
        {"once-entry days ago, delayed", true, 2, 5000, 6000},
        {"once-entry days ago, not delayed", false, 2, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the record and resetting the clock makes each case measure from the same start.
        fired.clear();
        clock->Set(start);
        ctx.Schedule().BeginBoot(c.delayedStart);
        TCroneSettings s;
        if (c.kind == 0) {
            s = Daily("1111111", 10, 0, true, Moment(2026, 6, 9, 10, 0));
        } else {
            s = Base(TCronRepeat::trOnce);
            s.OnceDateTime = c.kind == 1 ? FromQDateTime(start.addSecs(10)) : Moment(2026, 6, 1, 9, 0);
        }
        TLumo_Crone& entry = Arm(s);
        ctx.Schedule().StartBootTimer();
        clock->Advance(400000);
        ASSERT_FALSE(fired.empty());
        const qint64 after = fired[0].toMSecsSinceEpoch() - start.toMSecsSinceEpoch();
        EXPECT_GE(after, c.earliestMs);
        EXPECT_LE(after, c.latestMs);
        EXPECT_FALSE(ctx.Schedule().GlobalSettings().NowAppBoot);
        RemoveCron(ctx.Schedule(), entry);
    }
}

TEST_F(CronTiming, DayRestartFiresAtMidnightAndReplacesItself) {
    int refreshed = 0, daily = 0;
    // The first callback counts refreshes and the second counts the daily step, as the checks
    // below show.
    TDayRestart restart(ctx.Schedule(), {[&] { ++refreshed; }, [&] { ++daily; }});
    clock->Set(Local(2026, 6, 10, 23, 0));
    restart.CreateDayRestartCron();
    TLumo_Crone* first = restart.Entry();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->pSystem);
    // The restart entry is a system entry due at 23:59:59 on the same day.
    EXPECT_EQ(DateTimeToStamp(first->pActionDateTime), DateTimeToStamp(Moment(2026, 6, 10, 23, 59, 59)));
    const QString firstUID = first->pUID;

    // Nothing has fired at 23:59:59 itself. The refresh comes one second later and the daily step
    // one second after that.
    clock->Advance(qint64(59) * 60000 + 59000); // 23:59:59
    EXPECT_EQ(refreshed, 0);
    clock->Advance(1000);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(daily, 0);
    clock->Advance(1000);
    EXPECT_EQ(daily, 1);
    TLumo_Crone* second = restart.Entry();
    ASSERT_NE(second, nullptr);
    // A new entry with a new UID replaces the old one, is due at 23:59:59 the next day and is
    // already armed.
    EXPECT_NE(second->pUID, firstUID);
    EXPECT_EQ(DateTimeToStamp(second->pActionDateTime), DateTimeToStamp(Moment(2026, 6, 11, 23, 59, 59)));
    EXPECT_TRUE(second->pActive);
    ASSERT_EQ(ctx.Schedule().Entries().size(), 1u); // the old one is gone

    // One more day repeats the cycle once, so each count reaches 2.
    clock->Advance(qint64(24) * 3600000);
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(daily, 2);
}

// A week asleep: the timers, which count waking time only, stood still while
// the wall clock ran on. Whether the wake-up is told (Resume, from login1's
// PrepareForSleep) or only the late timer notices, the slots missed meanwhile
// run once with "Perform an expired task" and not at all without it.
TEST_F(CronTiming, SlotsMissedAsleepRunOnceWithExpiredAndNeverWithout) {
    // Cases for a week of sleep: a missed slot runs once when expired runs are on and never when
    // they are off, whether the wake-up is announced or only noticed by a late timer.
    struct Case {
        const char* name;
        bool expired;
        bool told; // the wake-up is announced
        size_t runs;
    };
    const Case cases[] = {
        {"expired, told", true, true, 1},
        {"expired, timer only", true, false, 1},
        {"not expired, told", false, true, 0},
        {"not expired, timer only", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        // Each case starts with no timers and no entries, so entries from earlier cases cannot
        // fire.
        ctx.Schedule().ArmAll(false);
        ctx.Schedule().Entries().clear();
        clock->Set(Local(2026, 6, 10, 9, 0));
        TLumo_Crone& entry = Arm(Daily("1111111", 10, 0, c.expired, Moment(2026, 6, 9, 10, 0)));
        // The slot is 50 minutes away and the entry was armed an hour ahead, in the 30-minute
        // tier, so its timer has not come due yet.
        clock->Advance(600000); // 09:10: the 30-minute timer waits
        ASSERT_TRUE(fired.empty());
        // Asleep from 09:10 until 18:00 a week later: no timer ran.
        clock->Set(Local(2026, 6, 17, 18, 0));
        // Resume is called only in the told cases. The others depend on the overdue timer alone.
        if (c.told)
            ctx.Schedule().Resume();
        clock->Advance(qint64(3) * 3600000); // to 21:00, well past any late timer
        EXPECT_EQ(fired.size(), c.runs);
        // The next run is the next day's slot, whatever was missed.
        EXPECT_EQ(DateTimeToStamp(entry.pActionDateTime), DateTimeToStamp(Moment(2026, 6, 18, 10, 0)));
        // Thirteen hours and one second from 21:00 reach 10:00:01 the next day, just past the next
        // slot.
        clock->Advance(qint64(13) * 3600000 + 1000); // past 10:00 the next day
        EXPECT_EQ(fired.size(), c.runs + 1);
    }
}

// Every-N-minutes and once entries that fell due while asleep fire once at
// the wake-up, not once per missed interval.
TEST_F(CronTiming, OtherEntriesDueWhileAsleepFireOnceAtTheWakeUp) {
    // Armed at 09:00, the every-15-minutes entry is due at 09:15 and the once entry at 12:00. The
    // clock then jumps to 09:00 on the next day.
    TCroneSettings every = Base(TCronRepeat::trEveryTime);
    every.RepeatIntervalValue = 15;
    Arm(every);
    TCroneSettings once = Base(TCronRepeat::trOnce);
    once.OnceDateTime = Moment(2026, 6, 10, 12, 0);
    Arm(once);
    clock->Advance(60000);
    clock->Set(Local(2026, 6, 11, 9, 0));
    // Resume fires each overdue entry once, right away, without any Advance.
    ctx.Schedule().Resume();
    EXPECT_EQ(fired.size(), 2u);
    // The every-N-minutes entry now counts from the wake-up, so it is next due at 09:15. The once
    // entry never fires again.
    clock->Advance(60000);
    EXPECT_EQ(fired.size(), 2u);
    clock->Advance(qint64(15) * 60000);
    EXPECT_EQ(fired.size(), 3u);
}

} // namespace
