#pragma once

#include "editor_test_support.h"
#include "fake_schedule_clock.h"

#include "gui/scheduler/scheduler_tree.h"
#include "gui/scheduler/scheduler_window.h"
#include "scheduler/day_restart.h"

#include <QDateTime>
#include <QPoint>
#include <QStringList>

#include <memory>
#include <vector>

class TfrmMain;

// A user entry as the schedule holds it: UID, profile, last firing, enabled.
struct TEntryState {
    QString UID;
    QString Profile;
    TDateTime LastAction;
    bool Enabled;
    bool operator==(const TEntryState&) const = default;
};

// Four profiles with schedule entries of every kind, stored in Backup.ini and
// loaded as the program loads them, with the schedule armed on a clock the
// test moves. It is Wednesday 2026-06-10, 11:00:37.
//
//   Documents (sync):       daily Mo-We-Fr 08:30, expired on, ran today at 08:30;
//                           every 15 minutes
//   Mail archive (zip):     once tomorrow 09:00; once yesterday 10:00, fired (disabled)
//   Projects (folder zip):  no entries
//   Photos (sync):          daily, every day 22:00, ran yesterday
//
// The main window shows them in the reverse order.
class SchedulerWindowTest : public ::testing::Test {
protected:
    SchedulerWindowTest();
    ~SchedulerWindowTest() override;

    // A context over the data folder as the program starts: settings loaded,
    // the clock set, the schedule armed with its day-restart entry.
    void Start();

    // The scheduler window over the context, filled and shown.
    TfrmScheduler& OpenScheduler();

    TSchedulerItem* ProfileRow(int index) const;
    TSchedulerItem* EntryRow(int profile, int entry) const;
    QStringList ProfileTitles() const;
    QStringList EntryTexts(int profile) const;

    // What a person does with the mouse in the tree.
    void ClickRow(QTreeWidgetItem* item);
    void DoubleClickRow(QTreeWidgetItem* item);
    void ClickAddGlyph(QTreeWidgetItem* item);
    void ClickLink(const char* name);
    // Selects the profile row, clicks "Add"; the new entry row.
    TSchedulerItem* AddEntryTo(int profile);
    void Click(const char* name);
    void SetMinutes(int minutes);

    template <typename T>
    T* Find(const char* name) const {
        return Child<T>(window, name);
    }

    std::vector<TEntryState> UserEntries() const;
    QByteArray SettingsBytes() const;
    // Writes the waiting save requests.
    void Save();
    // Moves the clock on and lets the runs it started finish.
    void Advance(qint64 ms);
    void WaitUntilQueueEmpty();

    TestSandbox box;
    tfm_Settings dialogs = QuickCountdownDialogs();
    TScopedDialogSettings useDialogs{dialogs};
    std::unique_ptr<TLumoNotificationSettings> notifications = std::make_unique<TLumoNotificationSettings>();
    std::shared_ptr<FakeScheduleClock> clock;
    std::unique_ptr<TAppContext> ctx;
    std::unique_ptr<TDayRestart> dayRestart;
    // The scheduler window the helpers drive: one OpenScheduler made, or one
    // the main window's command opened.
    TfrmScheduler* window = nullptr;

    QString documents, mail, projects, photos;
    // Every start of a profile: its UID and the clock's time.
    std::vector<std::pair<QString, QDateTime>> starts;

private:
    void MakeSettings();
    std::unique_ptr<QObject> fStartWatcher;
    std::unique_ptr<TfrmScheduler> fOwnWindow;
};

QDateTime Local(int y, int mo, int d, int h, int mi, int s = 0);
TDateTime Moment(int y, int mo, int d, int h, int mi, int s = 0);
