// The scheduler window as a person uses it: the tree of profiles and entries,
// adding and deleting, the editor's layout and edits, Apply, Restore and the
// question on closing; what the schedule and Backup.ini hold afterwards and
// what fires, on a clock the test moves.

#include "scheduler_fixture.h"

#include "app/window_commands.h"
#include "gui/app/main_window_factory.h"
#include "gui/app/main_window.h"
#include "gui/scheduler/entry_text.h"
#include "gui/scheduler/weekday_bar.h"
#include "ini/ini_document.h"
#include "lang/builtin_tables.h"
#include "scheduler/cron_entry.h"
#include "scheduler/schedule.h"
#include "profiles/task_queue.h"
#include "util/main_thread.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>

#include <algorithm>

namespace {

using TStates = std::vector<TEntryState>;

// The stored entries: entry UID -> its section's keys, in CronList order.
struct TStoredEntry {
    QString UID;
    QString Profile;
    QString Repeat;
    QString DateTime;
    QString DaysRepeat;
    QString DaysRepeatTime;
    QString Enabled;
};

// Parses the settings bytes and walks the CronList pairs, where each key is an entry's UID and
// each value its profile, then reads that entry's five keys from the section named by the UID.
// Values stay as stored text, so tests compare forms such as Repeat "2" or DaysRepeat "1000000"
// directly.
std::vector<TStoredEntry> StoredEntries(const QByteArray& bytes) {
    const IniDocument ini = IniDocument::FromBytes(bytes);
    std::vector<TStoredEntry> entries;
    for (const auto& [uid, profile] : ini.Values(QStringLiteral("CronList")))
        entries.push_back({uid, profile, ini.Value(uid, QStringLiteral("Repeat")), ini.Value(uid, QStringLiteral("DateTime")),
                           ini.Value(uid, QStringLiteral("DaysRepeat")), ini.Value(uid, QStringLiteral("DaysRepeatTime")),
                           ini.Value(uid, QStringLiteral("Enabled"))});
    return entries;
}

// Which kind-dependent controls of the editor are shown.
QStringList ShownKindControls(QWidget* window) {
    QStringList shown;
    // The result follows this fixed list's order, not the layout's, so expected lists in the tests
    // must keep this order.
    for (const char* name : {"dtShPickerDate", "dtShPickerTime", "lblMinutes", "seShMinInterval", "stbDays",
                             "lblTimeRun", "dtShDaysPickerTime", "lblLeastInterval", "seLeastInterval",
                             "chkExpiredCron"}) {
        // A name with no matching child is skipped, not reported, so a renamed control simply
        // drops out of the result.
        auto* control = window->findChild<QWidget*>(QString::fromLatin1(name));
        // isVisibleTo(window) asks whether the control would be shown relative to the window, so
        // the check also holds while the window itself is hidden.
        if (control && control->isVisibleTo(window))
            shown << QString::fromLatin1(name);
    }
    return shown;
}

// Once the closing question opens over the window, keeps its text and
// presses the button with that caption.
void AnswerQuestion(const QString& button, QWidget* window, QString* question = nullptr) {
    // The question must be armed before the click that opens it, because the question is modal and
    // the click does not return while it is open.
    WhenModalOpens(
        [button, question](QWidget* box) {
            // Every label's text is appended in findChildren order; the caller then searches the
            // result with contains() rather than comparing it exactly.
            if (question)
                for (auto* label : box->findChildren<QLabel*>())
                    *question += label->text();
            for (auto* b : box->findChildren<QPushButton*>())
                if (b->isVisible() && b->text() == button) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            // With no such button, the failure is recorded and the box is closed, so the modal
            // question does not stay open and hold up the test.
            ADD_FAILURE() << "no button " << button.toStdString();
            box->close();
        },
        window);
}

} // namespace

TEST_F(SchedulerWindowTest, TheTreeListsProfilesInListOrderWithTheirEntriesButNotTheSystemEntry) {
    // The system day-restart entry must exist for the tree's not showing it to mean anything.
    ASSERT_TRUE(dayRestart->Entry());
    OpenScheduler();
    // The profile list's order (sync, archive backup, folder archiving), not the main window's.
    EXPECT_EQ(ProfileTitles(), QStringList({"Documents", "Photos", "Mail archive", "Projects"}));
    // The main window's first profile differs from the tree's first, which shows the tree takes
    // its order from the profile list.
    EXPECT_NE(ctx->DisplayOrderUIDs().first(), documents);
    EXPECT_EQ(EntryTexts(0), QStringList({"Everyday [Mo-We-Fr] at 08:30", "Every 15 min."}));
    EXPECT_EQ(EntryTexts(1), QStringList({"Everyday [Mo-Tu-We-Th-Fr-Sa-Su] at 22:00"}));
    // The Mail profile's entries are listed in their stored order: the pending once-entry first,
    // the one already fired second.
    EXPECT_EQ(EntryTexts(2), QStringList({"Tomorrow at 09:00", "Yesterday at 10:00"}));
    EXPECT_EQ(EntryTexts(3), QStringList());
    EXPECT_EQ(ProfileRow(2)->Row.Kind, TBackupClass::bcZip);
    EXPECT_EQ(ProfileRow(3)->Row.Kind, TBackupClass::bcFolderZip);
    // The fired once-entry is drawn as disabled.
    EXPECT_FALSE(EntryRow(2, 1)->data(0, TSchedulerItem::EnabledRole).toBool());
    EXPECT_TRUE(EntryRow(2, 0)->data(0, TSchedulerItem::EnabledRole).toBool());
    // Every profile row starts folded.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(ProfileRow(i)->isExpanded()) << i;
    // A double click unfolds a profile and folds it again.
    DoubleClickRow(ProfileRow(0));
    EXPECT_TRUE(ProfileRow(0)->isExpanded());
    DoubleClickRow(ProfileRow(0));
    EXPECT_FALSE(ProfileRow(0)->isExpanded());
    // Folding and unfolding rows does not count as a change.
    EXPECT_FALSE(window->Modified());
}

TEST(SchedulerEntryText, TheThreeKindsInBothLanguages) {
    TLanguage english, russian;
    QString name;
    bool local = false;
    SetBuiltinEnglish(english, name, local);
    SetBuiltinRussian(russian, name, local);
    // Texts for once-entries are relative to this moment: the same day reads "Today", the next day
    // "Tomorrow", and two days later the weekday's name.
    const TDateTime now = Moment(2026, 6, 10, 11, 0); // a Wednesday
    // Bit strings start at Monday: "1010100" is Monday, Wednesday and Friday, and "0000001" is
    // Sunday alone.
    const auto days = [](const char* bits) { return DaysRepeatFromText(QString::fromLatin1(bits)); };
    struct Case {
        TCronRepeat repeat;
        TDateTime moment;
        int interval;
        TDaysRepeatSet days;
        TDateTime dailyTime;
        const char* english;
        const char* russian;
    };
    // The 1440-minute case stays in minutes rather than becoming a day. The 00:05:59 case shows
    // 00:05, so seconds are cut off, not rounded.
    const Case cases[] = {
        {TCronRepeat::trOnce, Moment(2026, 6, 10, 14, 30), 0, {}, 0, "Today at 14:30", "Сегодня в 14:30"},
        {TCronRepeat::trOnce, Moment(2026, 6, 11, 9, 0), 0, {}, 0, "Tomorrow at 09:00", "Завтра в 09:00"},
        {TCronRepeat::trOnce, Moment(2026, 6, 12, 10, 5), 0, {}, 0, "Friday, 10:05", "Пятница, 10:05"},
        {TCronRepeat::trEveryTime, 0, 15, {}, 0, "Every 15 min.", "Каждые 15 мин."},
        {TCronRepeat::trEveryTime, 0, 1440, {}, 0, "Every 1440 min.", "Каждые 1440 мин."},
        {TCronRepeat::trDaily, 0, 0, days("1010100"), EncodeTime(8, 30, 0, 0), "Everyday [Mo-We-Fr] at 08:30",
         "Ежедневно [Пн-Ср-Пт] в 08:30"},
        {TCronRepeat::trDaily, 0, 0, days("0000001"), EncodeTime(0, 5, 59, 0), "Everyday [Su] at 00:05",
         "Ежедневно [Вс] в 00:05"},
        {TCronRepeat::trDaily, 0, 0, days("1111111"), EncodeTime(23, 59, 0, 0),
         "Everyday [Mo-Tu-We-Th-Fr-Sa-Su] at 23:59", "Ежедневно [Пн-Вт-Ср-Чт-Пт-Сб-Вс] в 23:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        TCronEntryValues v;
        v.Repeat = c.repeat;
        v.Moment = c.moment;
        v.Interval = c.interval;
        v.Days = c.days;
        v.DailyTime = c.dailyTime;
        // One set of values must give each language's text, so only the wording differs between
        // them.
        EXPECT_EQ(CronEntryText(english, v, now), QString::fromUtf8(c.english));
        EXPECT_EQ(CronEntryText(russian, v, now), QString::fromUtf8(c.russian));
    }
}

TEST_F(SchedulerWindowTest, AddAppendsANewOnceEntryToTheSelectedProfile) {
    OpenScheduler();
    // Nothing selected: nothing to add to.
    ClickLink("lnkAddNew");
    EXPECT_FALSE(window->Modified());
    // Documents still has only its two stored entries.
    EXPECT_EQ(ProfileRow(0)->childCount(), 2);

    struct Case {
        const char* name;
        int profile;
        int selectEntry; // -1: the profile row
        const char* how; // "link", "menu", "glyph"
    };
    const Case cases[] = {
        {"link, profile row", 1, -1, "link"},
        {"link, first entry row", 0, 0, "link"},
        {"menu, entry row", 2, 0, "menu"},
        {"glyph, profile without entries", 3, -1, "glyph"},
        {"Insert key, entry row", 0, 1, "key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSchedulerItem* profile = ProfileRow(c.profile);
        const int before = profile->childCount();
        // The profile is unfolded first so that the entry row can be clicked.
        if (c.selectEntry >= 0) {
            profile->setExpanded(true);
            ClickRow(profile->child(c.selectEntry));
        } else if (QLatin1String(c.how) != QLatin1String("glyph")) {
            ClickRow(profile);
        }
        if (QLatin1String(c.how) == QLatin1String("link"))
            ClickLink("lnkAddNew");
        else if (QLatin1String(c.how) == QLatin1String("key"))
            QTest::keyClick(window->Tree(), Qt::Key_Insert);
        else if (QLatin1String(c.how) == QLatin1String("menu"))
            Find<QMenu>("pmItems")->findChild<QAction*>("miAddNew")->trigger();
        else
            ClickAddGlyph(profile);
        ASSERT_EQ(profile->childCount(), before + 1);
        // The new row is read at index before, since Add appends at the end of the profile.
        auto* added = static_cast<TSchedulerItem*>(profile->child(before));
        // Appended at the end of the profile, selected, shown in the editor:
        // a once entry 15 minutes from now.
        EXPECT_TRUE(added->isSelected());
        EXPECT_EQ(window->NowEdit(), added);
        // The fixture's clock stands at 11:00:37, so 15 minutes later is 11:15:37, shown without
        // seconds.
        EXPECT_EQ(added->text(0), "Today at 11:15");
        // An added entry carries no UID yet.
        EXPECT_TRUE(added->Row.Entry.EntryUID.isEmpty());
        EXPECT_TRUE(Find<QRadioButton>("rbShRunOnce")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>("chkEnabledCron")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>("chkExpiredCron")->isChecked());
        EXPECT_EQ(Find<QTimeEdit>("dtShPickerTime")->time(), QTime(11, 15));
        EXPECT_TRUE(window->Modified());
    }
    // Two cases added to Documents, once with its first entry selected and once by the Insert key,
    // so it ends with two new rows after its stored two.
    EXPECT_EQ(EntryTexts(0),
              QStringList({"Everyday [Mo-We-Fr] at 08:30", "Every 15 min.", "Today at 11:15", "Today at 11:15"}));
}

TEST_F(SchedulerWindowTest, TheEditorShowsExactlyTheControlsOfTheKindAndNoneWhenInactive) {
    OpenScheduler();
    // The first three profiles are unfolded so their entry rows can be clicked; Projects has no
    // entries.
    for (int i = 0; i < 3; ++i)
        ProfileRow(i)->setExpanded(true);
    struct Case {
        int profile, entry;
        const char* radio;
        QStringList shown;
        // The y position is in the checkbox's parent's coordinates; it moves with the kind because
        // the controls above it differ.
        int expiredTop; // -1: not shown
    };
    const Case cases[] = {
        // Below the four kinds and the line under them.
        {2, 0, "rbShRunOnce", {"dtShPickerDate", "dtShPickerTime", "chkExpiredCron"}, 197},
        {0, 1, "rbShMinutes", {"lblMinutes", "seShMinInterval"}, -1},
        {0, 0, "rbShEveryday", {"stbDays", "lblTimeRun", "dtShDaysPickerTime", "chkExpiredCron"}, 227},
    };
    // The four kinds' radio buttons, checked together for enabled state.
    const char* radios[] = {"rbShRunOnce", "rbShMinutes", "rbShEveryday", "rbShOnConnect"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        TSchedulerItem* row = EntryRow(c.profile, c.entry);
        const QString text = row->text(0);
        ClickRow(row);
        EXPECT_TRUE(Find<QRadioButton>(c.radio)->isChecked());
        EXPECT_EQ(ShownKindControls(window), c.shown);
        if (c.expiredTop >= 0) {
            EXPECT_EQ(Find<QCheckBox>("chkExpiredCron")->y(), c.expiredTop);
        }
        // With an active entry selected, all four kinds can be chosen.
        for (const char* radio : radios)
            EXPECT_TRUE(Find<QRadioButton>(radio)->isEnabled()) << radio;

        // Active off: the kind's controls go, the radio buttons stay but are
        // disabled, and the entry keeps its kind and times.
        Click("chkEnabledCron");
        EXPECT_TRUE(Find<QCheckBox>("chkEnabledCron")->isEnabled());
        EXPECT_EQ(ShownKindControls(window), QStringList());
        for (const char* radio : radios) {
            EXPECT_TRUE(Find<QRadioButton>(radio)->isVisibleTo(window)) << radio;
            EXPECT_FALSE(Find<QRadioButton>(radio)->isEnabled()) << radio;
        }
        EXPECT_FALSE(row->data(0, TSchedulerItem::EnabledRole).toBool());
        // The row's text is unchanged, which shows the kind and times were kept while inactive.
        EXPECT_EQ(row->text(0), text);
        Click("chkEnabledCron");
        // Turning it back on brings back exactly the same controls.
        EXPECT_EQ(ShownKindControls(window), c.shown);
    }

    // A profile row: an empty, inactive editor.
    ClickRow(ProfileRow(1));
    // Selecting a profile row leaves no entry in the editor.
    EXPECT_EQ(window->NowEdit(), nullptr);
    EXPECT_FALSE(Find<QCheckBox>("chkEnabledCron")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("chkEnabledCron")->isChecked());
    for (const char* radio : radios) {
        EXPECT_FALSE(Find<QRadioButton>(radio)->isChecked()) << radio;
        EXPECT_FALSE(Find<QRadioButton>(radio)->isEnabled()) << radio;
    }
    EXPECT_EQ(ShownKindControls(window), QStringList());
    // Delete does nothing there.
    ClickLink("lnkDelete");
    // Photos keeps its single entry.
    EXPECT_EQ(ProfileRow(1)->childCount(), 1);
}

TEST_F(SchedulerWindowTest, SwitchingANewEntryToIntervalRepeatReadsEveryFifteenMinutes) {
    OpenScheduler();
    // Projects has no entries, so the added entry is its only child.
    TSchedulerItem* added = AddEntryTo(3);
    Click("rbShMinutes");
    // Switching a new entry to the interval kind sets the interval to 15 minutes.
    EXPECT_EQ(added->text(0), "Every 15 min.");
    EXPECT_EQ(ShownKindControls(window), QStringList({"lblMinutes", "seShMinInterval"}));
    EXPECT_EQ(Find<QSpinBox>("seShMinInterval")->value(), 15);
    SetMinutes(7);
    EXPECT_EQ(added->text(0), "Every 7 min.");
    // The field holds its limits: what lies beyond is brought back when it is left.
    SetMinutes(5000);
    // Leaving the field, here by selecting another row, brings the value back to 1440 and writes
    // it into the entry.
    ClickRow(ProfileRow(3));
    EXPECT_EQ(added->text(0), "Every 1440 min.");
    ClickRow(added);
    // Selecting the entry again shows the stored 1440, not the 5000 that was typed.
    EXPECT_EQ(Find<QSpinBox>("seShMinInterval")->value(), 1440);
}

// The fourth kind: a run whenever the drive of the profile's storage folder
// is mounted, at most once per least interval; stored as Repeat=3 with the
// interval, and fired by the mounting, never by the clock.
TEST_F(SchedulerWindowTest, AWhenTheDriveIsConnectedEntryRunsAtEachMountingWithItsLeastInterval) {
    OpenScheduler();
    // Photos has one entry, so the new one lands at index 1.
    ClickAddGlyph(ProfileRow(1));
    Click("rbShOnConnect");
    EXPECT_EQ(EntryRow(1, 1)->text(0), "When the drive is connected");
    EXPECT_EQ(ShownKindControls(window), QStringList({"lblLeastInterval", "seLeastInterval"}));
    // A new entry of this kind starts with a least interval of 0.
    EXPECT_EQ(Find<QSpinBox>("seLeastInterval")->value(), 0);
    auto* spin = Find<QSpinBox>("seLeastInterval");
    spin->setFocus();
    // All of the field's text is selected first, so the typed 60 replaces the 0 instead of being
    // appended to it.
    spin->selectAll();
    QTest::keyClicks(spin, "60");
    EXPECT_EQ(EntryRow(1, 1)->text(0), "When the drive is connected, at most every 60 min.");
    Click("btnApplyForm");
    // After Apply, the profile is marked as having a schedule.
    EXPECT_TRUE(::ProfileRow(*ctx, photos)->bHaveCron);
    Save();
    bool stored = false;
    // IntervalValue is read from the entry's own section, since StoredEntries does not collect it.
    const IniDocument ini = IniDocument::FromBytes(SettingsBytes());
    for (const TStoredEntry& e : StoredEntries(SettingsBytes()))
        stored = stored || (e.Profile == photos && e.Repeat == "3" &&
                            ini.Value(e.UID, QStringLiteral("IntervalValue")) == "60");
    EXPECT_TRUE(stored);

    // The runs of Photos (the fixture's other entries fire by the clock).
    const auto photosStarts = [this] {
        return std::count_if(starts.begin(), starts.end(), [this](const auto& s) { return s.first == photos; });
    };
    // The clock alone starts nothing.
    Advance(qint64(2) * 3600000);
    EXPECT_EQ(photosStarts(), 0);
    // Another drive: nothing; the drive of Photos' storage folder: one run.
    ctx->Schedule().DriveMounted(box.file(QStringLiteral("zip")));
    EXPECT_EQ(photosStarts(), 0);
    ctx->Schedule().DriveMounted(box.file(QStringLiteral("Photos")));
    EXPECT_EQ(photosStarts(), 1);
    // The main thread is served until the task queue empties, so the started run finishes before
    // the clock is moved on.
    ServeMainThreadWhile([this] { return !ctx->TaskQueue().IsEmpty(); });
    // Mounted again within the hour: nothing; after it: a run.
    Advance(30 * 60000);
    ctx->Schedule().DriveMounted(box.file(QStringLiteral("Photos")));
    EXPECT_EQ(photosStarts(), 1);
    ServeMainThreadWhile([this] { return !ctx->TaskQueue().IsEmpty(); });
    // 31 more minutes makes 61 since the first run, past the least interval.
    Advance(31 * 60000);
    // A trailing slash on the mounted path still matches the storage folder.
    ctx->Schedule().DriveMounted(box.file(QStringLiteral("Photos/")));
    EXPECT_EQ(photosStarts(), 2);
    ServeMainThreadWhile([this] { return !ctx->TaskQueue().IsEmpty(); });

    // Read back by the next start, the entry is the same kind and interval.
    Start();
    OpenScheduler();
    ProfileRow(1)->setExpanded(true);
    EXPECT_EQ(EntryRow(1, 1)->text(0), "When the drive is connected, at most every 60 min.");
    ClickRow(EntryRow(1, 1));
    EXPECT_TRUE(Find<QRadioButton>("rbShOnConnect")->isChecked());
    EXPECT_EQ(Find<QSpinBox>("seLeastInterval")->value(), 60);
}

TEST_F(SchedulerWindowTest, TheOnlyPressedWeekdayCannotBeReleased) {
    OpenScheduler();
    // A new once-entry at 11:15 in the empty Projects profile.
    TSchedulerItem* added = AddEntryTo(3);
    Click("rbShEveryday");
    // Switching to daily starts with Monday alone and keeps the entry's 11:15.
    EXPECT_EQ(added->text(0), "Everyday [Mo] at 11:15");
    auto* bar = Find<TWeekdayBar>("stbDays");
    const auto press = [&](int day) { QTest::mouseClick(bar->DayButton(day), Qt::LeftButton); };
    // Releasing Monday, the only pressed day, is refused, so Monday stays pressed.
    press(0); // Monday, the only day
    EXPECT_TRUE(bar->DayButton(0)->isChecked());
    EXPECT_EQ(added->text(0), "Everyday [Mo] at 11:15");
    press(2);
    press(6);
    EXPECT_EQ(added->text(0), "Everyday [Mo-We-Su] at 11:15");
    // Monday and Sunday are released, which leaves Wednesday alone.
    press(0);
    press(6);
    EXPECT_EQ(added->text(0), "Everyday [We] at 11:15");
    // Wednesday is now the only day, so releasing it is refused too.
    press(2);
    EXPECT_TRUE(bar->DayButton(2)->isChecked());
    EXPECT_EQ(added->text(0), "Everyday [We] at 11:15");
    // The third character is Wednesday's, since the strings start at Monday.
    EXPECT_EQ(DaysRepeatToText(added->Row.Entry.Values.Days), "0010000");
}

TEST_F(SchedulerWindowTest, AppliedMomentsAndDailyTimesHaveNoSeconds) {
    OpenScheduler();
    // Two new entries at 11:15:37, one stays once, one becomes daily.
    ClickRow(ProfileRow(3));
    ClickLink("lnkAddNew");
    ClickLink("lnkAddNew");
    Click("rbShEveryday");
    Click("btnApplyForm");
    // Apply closes the window.
    EXPECT_FALSE(window->isVisible());
    Save();
    std::vector<TStoredEntry> made;
    for (const TStoredEntry& e : StoredEntries(SettingsBytes()))
        if (e.Profile == projects)
            made.push_back(e);
    // Exactly two entries now belong to Projects, in the order they were added.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].Repeat, "0");
    // The time part ends in 111500, not 111537: the seconds of the 11:15:37 moment are dropped
    // when the entry is stored.
    EXPECT_EQ(made[0].DateTime, "20260610111500");
    EXPECT_EQ(made[1].Repeat, "2");
    // The daily entry keeps the Monday-only default and stores its time as 111500.
    EXPECT_EQ(made[1].DaysRepeat, "1000000");
    EXPECT_EQ(made[1].DaysRepeatTime, "111500");
}

TEST_F(SchedulerWindowTest, DeletingEveryEntryOfAProfileRemovesThemAndItsScheduleMark) {
    // The scheduler is opened from the main window's command so that it runs as a modal dialog.
    const std::unique_ptr<TfrmMain> built = BuildMainWindow(*ctx, {});
    TfrmMain& main = *built;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(::ProfileRow(*ctx, documents));
    EXPECT_TRUE(::ProfileRow(*ctx, documents)->bHaveCron);
    // Every step in the scheduler happens inside this callback, because the trigger below does not
    // return while the modal is open. An ASSERT here only leaves the callback.
    WhenModalOpens([this](QWidget* modal) {
        window = qobject_cast<TfrmScheduler*>(modal);
        ASSERT_NE(window, nullptr);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        DoubleClickRow(ProfileRow(0));
        ClickRow(EntryRow(0, 0));
        ClickLink("lnkDelete");
        // Deleting the first entry leaves one, which becomes row 0 again.
        ASSERT_EQ(ProfileRow(0)->childCount(), 1);
        // The Delete key does the same.
        ClickRow(EntryRow(0, 0));
        QTest::keyClick(window->Tree(), Qt::Key_Delete);
        EXPECT_EQ(ProfileRow(0)->childCount(), 0);
        EXPECT_TRUE(window->Modified());
        Click("btnApplyForm");
    });
    // Returns only after the scheduler has closed through Apply.
    main.findChild<QAction*>("miScheduler")->trigger();
    // The dialog no longer exists, so the fixture must not keep pointing at it.
    window = nullptr; // it lived inside the command
    // Documents lost all its entries and with them its schedule mark; the other profiles keep
    // theirs.
    EXPECT_FALSE(::ProfileRow(*ctx, documents)->bHaveCron);
    EXPECT_TRUE(::ProfileRow(*ctx, mail)->bHaveCron);
    EXPECT_TRUE(::ProfileRow(*ctx, photos)->bHaveCron);
    Save();
    QStringList stored;
    for (const TStoredEntry& e : StoredEntries(SettingsBytes()))
        stored << e.Profile;
    // A changed schedule is stored in the window's order.
    EXPECT_EQ(stored, QStringList({photos, mail, mail}));
}

TEST_F(SchedulerWindowTest, CancelAfterAChangeAsksAndNoDiscardsIt) {
    // A first save fixes the file that the end of the test must match byte for byte.
    Save();
    const QByteArray file = SettingsBytes();
    const TStates before = UserEntries();
    OpenScheduler();
    ProfileRow(0)->setExpanded(true);
    ClickRow(EntryRow(0, 1));
    SetMinutes(20);
    EXPECT_EQ(EntryRow(0, 1)->text(0), "Every 20 min.");

    QString question;
    // The question is armed before Close is pressed.
    AnswerQuestion("Cancel", window, &question);
    Click("btnCloseForm");
    // Gives the question's callback time to run before its results are checked.
    QTest::qWait(50);
    EXPECT_TRUE(question.contains("Changes have been made, save them?"));
    // Cancel in the question: the window stays with the change.
    EXPECT_TRUE(window->isVisible());
    // The edit is still there after Cancel.
    EXPECT_EQ(EntryRow(0, 1)->text(0), "Every 20 min.");

    AnswerQuestion("No", window);
    Click("btnCloseForm");
    QTest::qWait(50);
    EXPECT_FALSE(window->isVisible());
    // No discards the change: the schedule holds the same entries as before.
    EXPECT_EQ(UserEntries(), before);
    Save();
    // Nothing was written to the file either.
    EXPECT_EQ(SettingsBytes(), file);
    // The next opening shows the entries as they were.
    OpenScheduler();
    EXPECT_EQ(EntryTexts(0), QStringList({"Everyday [Mo-We-Fr] at 08:30", "Every 15 min."}));
}

TEST_F(SchedulerWindowTest, ApplyWithoutChangesKeepsBackupIniAndFiresNothing) {
    Save();
    const QByteArray file = SettingsBytes();
    const TStates before = UserEntries();
    // The fixture's five user entries, excluding the system one.
    ASSERT_EQ(before.size(), 5u);
    OpenScheduler();
    // Looking is not changing.
    DoubleClickRow(ProfileRow(0));
    ClickRow(EntryRow(0, 0));
    ClickRow(EntryRow(0, 1));
    ClickRow(ProfileRow(2));
    // Unfolding and selecting rows does not mark the window as modified.
    EXPECT_FALSE(window->Modified());
    Click("btnApplyForm");
    EXPECT_FALSE(window->isVisible());
    Save();
    // Applying with no change rewrites nothing, so the saved bytes are identical.
    EXPECT_EQ(SettingsBytes(), file);
    EXPECT_EQ(UserEntries(), before);
    // Made anew, the daily entry (expired on, never fired) would fire at once.
    Advance(3 * 60000);
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(UserEntries(), before);
}

TEST_F(SchedulerWindowTest, YesAfterChangingOneEntryRemakesOnlyThatOne) {
    const TStates before = UserEntries();
    OpenScheduler();
    ProfileRow(0)->setExpanded(true);
    ClickRow(EntryRow(0, 1));
    SetMinutes(20);
    AnswerQuestion("Yes", window);
    Click("btnCloseForm");
    QTest::qWait(50);
    EXPECT_FALSE(window->isVisible());

    // Entries are now stored in the window's order, so indexes map as commented: the changed
    // Documents entry sits at index 1 and Photos moves to 2.
    const TStates after = UserEntries();
    ASSERT_EQ(after.size(), before.size());
    // The untouched entries stay as they were, now in the window's order...
    EXPECT_EQ(after[0], before[0]); // daily Documents
    EXPECT_EQ(after[2], before[3]); // Photos
    EXPECT_EQ(after[3], before[1]); // Mail, once
    EXPECT_EQ(after[4], before[4]); // Mail, fired
    // ...and the changed one is new: another UID, never fired.
    EXPECT_EQ(after[1].Profile, documents);
    // The changed entry is remade with a new UID rather than edited in place.
    EXPECT_NE(after[1].UID, before[2].UID);
    // A LastAction of 0 means the remade entry has never fired.
    EXPECT_EQ(after[1].LastAction, 0);

    // 3 minutes in, nothing has fired, including the entries that were not remade.
    Advance(3 * 60000);
    EXPECT_TRUE(starts.empty());
    // 20 minutes after the fixture's 11:00:37 gives 11:20:37, when the new 20-minute entry fires
    // for the first time.
    Advance(17 * 60000);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].first, documents);
    EXPECT_EQ(starts[0].second, Local(2026, 6, 10, 11, 20, 37));
}

TEST_F(SchedulerWindowTest, AnAddedEveryFiveMinutesEntryFiresEveryFiveMinutesFromApply) {
    OpenScheduler();
    // Photos already has one entry, so the added one is row 1.
    ClickAddGlyph(ProfileRow(1));
    Click("rbShMinutes");
    SetMinutes(5);
    EXPECT_EQ(EntryRow(1, 1)->text(0), "Every 5 min.");
    Click("btnApplyForm");
    EXPECT_TRUE(::ProfileRow(*ctx, photos)->bHaveCron);

    // 1000 ms short of five minutes, the entry has not fired.
    Advance(5 * 60000 - 1000);
    EXPECT_TRUE(starts.empty());
    // Exactly five minutes after Apply: 11:00:37 plus five minutes is 11:05:37.
    Advance(1000);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].first, photos);
    EXPECT_EQ(starts[0].second, Local(2026, 6, 10, 11, 5, 37));
    // Each further interval counts from the previous run, which gives 11:10:37.
    Advance(5 * 60000);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].second, Local(2026, 6, 10, 11, 10, 37));
    Save();
    bool stored = false;
    for (const TStoredEntry& e : StoredEntries(SettingsBytes()))
        stored = stored || (e.Profile == photos && e.Repeat == "1");
    EXPECT_TRUE(stored);
}

TEST_F(SchedulerWindowTest, RestoreDiscardsTheEdits) {
    OpenScheduler();
    ProfileRow(0)->setExpanded(true);
    // Deletes Documents' daily entry and then adds one to Projects, so both a removal and an
    // addition have to be undone.
    ClickRow(EntryRow(0, 0));
    ClickLink("lnkDelete");
    ClickRow(ProfileRow(3));
    ClickLink("lnkAddNew");
    ASSERT_TRUE(window->Modified());
    // Restore brings back the stored entries and clears both the modified flag and the editor, but
    // keeps the window open.
    Click("btnRestore");
    EXPECT_FALSE(window->Modified());
    EXPECT_EQ(EntryTexts(0), QStringList({"Everyday [Mo-We-Fr] at 08:30", "Every 15 min."}));
    EXPECT_EQ(EntryTexts(3), QStringList());
    EXPECT_EQ(window->NowEdit(), nullptr);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SchedulerWindowTest, TheSchedulerStaysOnTopWhileTheOptionStaysSet) {
    // The option is set before the main window is built, so the main window starts on top.
    ctx->Options.StayOnTop = true;
    const std::unique_ptr<TfrmMain> built = BuildMainWindow(*ctx, {});
    TfrmMain& main = *built;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(main.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Each flag starts opposite to its expected value, so a callback that never ran fails the
    // checks.
    bool schedulerOnTop = false, mainOnTop = true, option = false;
    WhenModalOpens([&](QWidget* modal) {
        // Read while the scheduler is open: the scheduler carries the hint and the main window has
        // dropped it.
        schedulerOnTop = modal->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        mainOnTop = main.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        option = ctx->Options.StayOnTop;
        // Closing without changes opens no question, so the trigger returns.
        QTest::mouseClick(modal->findChild<QPushButton*>("btnCloseForm"), Qt::LeftButton);
    });
    main.findChild<QAction*>("miScheduler")->trigger();
    EXPECT_TRUE(schedulerOnTop);
    EXPECT_FALSE(mainOnTop);
    // A save pass while the scheduler is open stores the option as it is.
    EXPECT_TRUE(option);
    // Once the scheduler has closed, the main window is on top again.
    EXPECT_TRUE(main.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
