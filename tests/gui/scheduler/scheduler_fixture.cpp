/*
 * Builds the scheduler test world in two steps: the constructor first writes four profiles and
 * their schedule entries to disk through a separate context, then Start builds the context the
 * tests drive by loading those settings, installing the fake clock, arming the schedule and adding
 * the day-restart entry. Start also watches profileChanged and records in starts each time a
 * profile goes from idle to busy, with the fake clock's time. OpenScheduler creates the window
 * that the row and click helpers then drive through the tree's viewport. Advance moves the fake
 * clock and polls until the task queue is empty, so runs it fired are finished before the test
 * checks them.
 */
#include "scheduler_fixture.h"

#include "app/settings_loader.h"
#include "app/window_commands.h"
#include "folderzip/folderzip_task.h"
#include "lang/builtin_tables.h"
#include "profiles/task_queue.h"
#include "scheduler/cron_entry.h"
#include "scheduler/schedule.h"
#include "settings/save_settings.h"
#include "sync/sync_task.h"
#include "zip/zip_task.h"

#include <QDir>
#include <QSet>
#include <QFile>
#include <QLabel>
#include <QSpinBox>

// Builds a local date-time; Moment converts the same values to TDateTime, and both default the
// seconds to 0.
QDateTime Local(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

TDateTime Moment(int y, int mo, int d, int h, int mi, int s) { return FromQDateTime(Local(y, mo, d, h, mi, s)); }

// The settings must be on disk before Start loads them, and the data folder must exist before
// either runs.
SchedulerWindowTest::SchedulerWindowTest() {
    QDir().mkpath(box.file(QStringLiteral("data")));
    MakeSettings();
    Start();
}

// Teardown order: notifications hidden, then the borrowed window pointer cleared, the owned
// window, the watcher (destroying it drops the profileChanged connection whose lambda captures
// this), the day restart that was made over ctx->Schedule(), and the context last.
SchedulerWindowTest::~SchedulerWindowTest() {
    HideAllNotifies();
    window = nullptr;
    fOwnWindow.reset();
    fStartWatcher.reset();
    dayRestart.reset();
    ctx.reset();
}

void SchedulerWindowTest::MakeSettings() {
    // maker is a separate context over the same folders that lives only inside this method; Start
    // later loads what it saved.
    TAppContext maker(TAppPaths{box.file(QStringLiteral("data/")), box.file(QStringLiteral("Lang/"))});
    // Each sync profile gets a source folder holding file.txt and a destination under its title,
    // e.g. "Photos/src/" and "Photos/dst/"; the lambda returns the new profile's UID.
    const auto sync = [&](const QString& title) {
        TLumo_Sync& task = TLumo_Sync::Create(maker, {});
        TSyncSettings s;
        s.nTitle = title;
        QDir().mkpath(box.file(title + QStringLiteral("/src")));
        box.writeFile(title + QStringLiteral("/src/file.txt"), "content");
        s.nValueList = {box.file(title + QStringLiteral("/src/")), box.file(title + QStringLiteral("/dst/"))};
        s.nDeleteToRecycle = false;
        task.ApplyNewSettings(s, true);
        return task.UID();
    };
    documents = sync(QStringLiteral("Documents"));
    {
        TLumo_Zip& task = TLumo_Zip::Create(maker, {});
        TZip_Settings s;
        s.nTitle = QStringLiteral("Mail archive");
        s.nFilename = QStringLiteral("mail.zip");
        s.nFolder = box.file(QStringLiteral("zip/"));
        s.nValueList = {QStringLiteral("1"), box.file(QStringLiteral("Documents/src/"))};
        task.ApplyNewSettings(s, true);
        mail = task.UID();
    }
    {
        TLumo_FolderZip& task = TLumo_FolderZip::Create(maker, {});
        TFolderZip_Settings s;
        s.nTitle = QStringLiteral("Projects");
        s.nSourceFolder = box.file(QStringLiteral("Documents/"));
        s.nSaveToFolder = box.file(QStringLiteral("projects/"));
        task.ApplyNewSettings(s, true);
        projects = task.UID();
    }
    photos = sync(QStringLiteral("Photos"));

    TSchedule& schedule = maker.Schedule();
    // Each entry starts from ProfileEntrySettings, so no field of the previous entry carries over.
    // This one's LastAction is 08:30 on the clock's own day, 2026-06-10, so the fixture begins
    // with that run already done.
    TCroneSettings s = ProfileEntrySettings(schedule, documents, TCronRepeat::trDaily);
    s.DaysRepeat = QStringLiteral("1010100");
    s.DaysRepeatTime = EncodeTime(8, 30, 0, 0);
    s.ExpiredCron = true;
    s.LastAction = Moment(2026, 6, 10, 8, 30);
    CreateCron(schedule, s);
    s = ProfileEntrySettings(schedule, mail, TCronRepeat::trOnce);
    s.OnceDateTime = Moment(2026, 6, 11, 9, 0);
    CreateCron(schedule, s);
    s = ProfileEntrySettings(schedule, documents, TCronRepeat::trEveryTime);
    s.RepeatIntervalValue = 15;
    CreateCron(schedule, s);
    s = ProfileEntrySettings(schedule, photos, TCronRepeat::trDaily);
    s.DaysRepeat = QStringLiteral("1111111");
    s.DaysRepeatTime = EncodeTime(22, 0, 0, 0);
    s.LastAction = Moment(2026, 6, 9, 22, 0);
    CreateCron(schedule, s);
    // A disabled once-entry whose LastAction equals its OnceDateTime, i.e. one that has already
    // fired.
    s = ProfileEntrySettings(schedule, mail, TCronRepeat::trOnce);
    s.OnceDateTime = Moment(2026, 6, 9, 10, 0);
    s.LastAction = Moment(2026, 6, 9, 10, 0);
    s.Enabled = false;
    CreateCron(schedule, s);
    // A save request for the schedule is queued explicitly, and the row order photos, projects,
    // mail, documents is set before the save runs.
    maker.Saver().AddNewTask(TSaveSetType::stCrone);
    SetRowOrder(maker, {photos, projects, mail, documents});
    maker.Saver().RunSaveAndWait();
    // The first pass may only have made the data folder.
    maker.Saver().RunSaveAndWait();
}

// Start can also be called again within a test: it tears down the previous objects in the
// destructor's order, then builds everything anew with the clock reset to 2026-06-10 11:00:37.
void SchedulerWindowTest::Start() {
    window = nullptr;
    fOwnWindow.reset();
    fStartWatcher.reset();
    dayRestart.reset();
    ctx.reset();
    clock = std::make_shared<FakeScheduleClock>(Local(2026, 6, 10, 11, 0, 37));
    ctx = std::make_unique<TAppContext>(TAppPaths{box.file(QStringLiteral("data/")), box.file(QStringLiteral("Lang/"))});
    ctx->SystemLanguage = QStringLiteral("Eng");
    // The clock and the system language are set before LoadAllSettings, and the schedule is armed
    // only after settings and language are in place; the day-restart entry is created after
    // arming, and UpdateAllHaveCron runs last.
    ctx->Schedule().SetClock(clock);
    LoadAllSettings(*ctx);
    SetBuiltinEnglish(ctx->Language, ctx->Options.Language, ctx->Options.LanguageLocal);
    ctx->Options.LowPriorityWhenHiden = false;
    ctx->Options.AutoUpdateCheck = false;
    ctx->Schedule().ArmAll(true);
    dayRestart = std::make_unique<TDayRestart>(ctx->Schedule(), TDayRestart::THooks{});
    dayRestart->CreateDayRestartCron();
    ctx->UpdateAllHaveCron();
    starts.clear();
    fStartWatcher = std::make_unique<QObject>();
    // A profile counts as started only when it reports busy while in the idle set; later busy
    // reports are ignored until it reports tsNone again. Example: none, running, running, none,
    // running gives two starts.
    auto idle = std::make_shared<QSet<QString>>();
    QObject::connect(&ctx->Events(), &TEngineEvents::profileChanged, fStartWatcher.get(),
                     [this, idle](const QString& uid, const TGL_Profile& row) {
                         const bool busy = row.tAction != TTaskStatus::tsNone;
                         if (busy && !idle->contains(uid))
                             return;
                         if (busy) {
                             idle->remove(uid);
                             starts.emplace_back(uid, clock->CurrentDateTime());
                         } else {
                             idle->insert(uid);
                         }
                     });
    // Every loaded profile is seeded as idle, so its first busy report counts as a start.
    for (const auto& profile : ctx->Profiles())
        idle->insert(profile->UID());
}

// fOwnWindow owns the window and window points at it; the list is built before showing, and the
// waits for exposure and activation let later mouse and key input reach it.
TfrmScheduler& SchedulerWindowTest::OpenScheduler() {
    fOwnWindow = std::make_unique<TfrmScheduler>(*ctx);
    window = fOwnWindow.get();
    window->gl_BuildList();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    return *window;
}

// EXPECT rather than ASSERT: a missing row is reported and nullptr returned; the cast assumes
// every tree item is a TSchedulerItem.
TSchedulerItem* SchedulerWindowTest::ProfileRow(int index) const {
    QTreeWidgetItem* item = window->Tree()->topLevelItem(index);
    EXPECT_NE(item, nullptr) << index;
    return static_cast<TSchedulerItem*>(item);
}

TSchedulerItem* SchedulerWindowTest::EntryRow(int profile, int entry) const {
    QTreeWidgetItem* item = ProfileRow(profile)->child(entry);
    EXPECT_NE(item, nullptr) << profile << "/" << entry;
    return static_cast<TSchedulerItem*>(item);
}

QStringList SchedulerWindowTest::ProfileTitles() const {
    QStringList titles;
    for (int i = 0; i < window->Tree()->topLevelItemCount(); ++i)
        titles << window->Tree()->topLevelItem(i)->text(0);
    return titles;
}

QStringList SchedulerWindowTest::EntryTexts(int profile) const {
    QStringList texts;
    QTreeWidgetItem* item = ProfileRow(profile);
    // The null check ends the loop at once when the profile row is missing.
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

void SchedulerWindowTest::ClickRow(QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    TSchedulerTree* tree = window->Tree();
    tree->scrollToItem(item);
    const QRect r = tree->visualItemRect(item);
    // The click lands at x = 120 at the row's vertical centre, the same spot DoubleClickRow uses;
    // only this helper scrolls first.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(120, r.center().y()));
}

void SchedulerWindowTest::DoubleClickRow(QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    TSchedulerTree* tree = window->Tree();
    const QPoint at(120, tree->visualItemRect(item).center().y());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The row gets a plain click before the double click at the same point.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void SchedulerWindowTest::ClickAddGlyph(QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    TSchedulerTree* tree = window->Tree();
    // AddGlyphZone gives the add glyph's area within the row rectangle; the mouse is moved there
    // before the click.
    const QPoint at = TSchedulerTree::AddGlyphZone(tree->visualItemRect(item)).center();
    QTest::mouseMove(tree->viewport(), at);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void SchedulerWindowTest::ClickLink(const char* name) {
    auto* label = Find<QLabel>(name);
    ASSERT_NE(label, nullptr);
    QTest::mouseClick(label, Qt::LeftButton);
}

TSchedulerItem* SchedulerWindowTest::AddEntryTo(int profile) {
    TSchedulerItem* row = ProfileRow(profile);
    ClickRow(row);
    ClickLink("lnkAddNew");
    // The new entry is taken to be the profile row's last child.
    return static_cast<TSchedulerItem*>(row->child(row->childCount() - 1));
}

void SchedulerWindowTest::Click(const char* name) { ClickButton(Find<QAbstractButton>(name)); }

void SchedulerWindowTest::SetMinutes(int minutes) {
    auto* spin = Find<QSpinBox>("seShMinInterval");
    spin->setFocus();
    // Selecting all before typing replaces the value: a spin box showing 15 becomes 30 after
    // typing "30".
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(minutes));
}

std::vector<TEntryState> SchedulerWindowTest::UserEntries() const {
    std::vector<TEntryState> entries;
    // Entries marked pSystem are left out, so only entries a user could make are compared.
    for (const auto& e : ctx->Schedule().Entries())
        if (!e->pSystem)
            entries.push_back({e->pUID, e->SenderUID(), e->pLastAction, e->pEnabled});
    return entries;
}

QByteArray SchedulerWindowTest::SettingsBytes() const {
    QFile file(ctx->Paths().SettingsFile());
    // A failed open is reported, and the read then returns an empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void SchedulerWindowTest::Save() { ctx->Saver().RunSaveAndWait(); }

void SchedulerWindowTest::WaitUntilQueueEmpty() {
    // Polls up to 2000 times every 5 ms, about 10 seconds, until no task is running and none is
    // queued.
    for (int i = 0; i < 2000; ++i) {
        if (!ctx->TaskQueue().TaskRunning && ctx->TaskQueue().Tasks().empty())
            return;
        QTest::qWait(5);
    }
    ADD_FAILURE() << "the queue did not empty";
}

void SchedulerWindowTest::Advance(qint64 ms) {
    // Moving the fake clock is what lets due entries fire; the wait then lets their runs finish.
    clock->Advance(ms);
    WaitUntilQueueEmpty();
}
