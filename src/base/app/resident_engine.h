#pragma once

#include "app/instance_channel.h"
#include "app/taskbar.h"
#include "history/run_record.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class TRestoreCommand;

class TAppContext;
class TDayRestart;
class TDriveEvents;
class TRunWakeLock;
class TSystemPower;
struct TCommandLine;

// What the resident engine asks of the windows, or of their absence in the
// command-line tool's serve.
struct TResidentHooks {
    // A later start without parameters: act as a click on the tray icon;
    // true when that showed the main window.
    std::function<bool()> ShowOrToggle;
    // The scheduler window or the profile editor is open.
    std::function<bool()> EditorOpen;
    // Ends the program: the main window closes, serve leaves its loop.
    // Called from the event loop, never from inside the queue.
    std::function<void()> Quit;
    // The tray icon animates while a run is under way.
    std::function<void(bool running)> TrayAnimation;
    // The day restart's update step: a silent check when one is due.
    std::function<void()> AutoUpdateCheck;
    // Profiles were added from outside the windows (the tool's import): the
    // main window shows their rows.
    std::function<void(const QStringList& uids)> ProfilesAdded;
};

// The engine of a running instance, shared by the desktop program and the
// command-line tool's serve: the schedule with its day restart and delayed
// start, the instance channel and the command handler, process and worker
// priority, the jump list and taskbar progress. Main thread.
class TResidentEngine : public QObject {
    Q_OBJECT
public:
    TResidentEngine(TAppContext& context, TResidentHooks hooks);
    ~TResidentEngine() override;

    // After the settings were loaded: marks the boot (with the delayed-start
    // option), arms the schedule, creates the day-restart entry, recomputes the
    // schedule marks and applies the process priority.
    void StartAfterLoading();
    // At the end of the start: rebuilds the jump list and starts the 5-second
    // delayed-start period.
    void FinishStart();

    // Listens on the channel of the context's data folder. The caller holds
    // the data folder's lock.
    bool ListenChannel(QString& error);
    QString ChannelName() const;

    // The command handler: obeys the switches of a command text; done runs
    // when it has (for "/ABORTALL", once the stopped run has ended).
    // starter: the program's own command line, or another instance's.
    void ExecuteCommandLine(const QString& text, std::function<void()> done = {},
                            TRunStarter starter = TRunStarter::rsCommandLine);
    // One request that came over the channel.
    void HandleRequest(const std::shared_ptr<TInstanceRequest>& request);

    bool MainFormHidden() const { return fMainFormHidden; }
    // The main window was hidden or shown: the priorities follow.
    void SetMainFormHidden(bool hidden);
    // Process, main thread and running worker: lowest while the main window
    // is hidden and the option asks for it, normal otherwise.
    void ApplyTaskPriority();

    bool TaskbarAvailable = false;
    void SetJumpListPublisher(IJumpListPublisher* publisher) { fJumpList = publisher ? publisher : &fNoJumpList; }
    void SetTaskbarProgress(ITaskbarProgress* progress) { fProgress = progress ? progress : &fNoProgress; }
    // After a profile was added, edited or deleted and after a change of language.
    void UpdateJumpList();

    // The end of a running instance: no more requests or firings, every run
    // stopped (as Stop does) and ended, then the final save pass.
    void Shutdown();

    TDayRestart& DayRestart() { return *fDayRestart; }
    // The system's power events and drives (made by StartAfterLoading).
    TSystemPower* SystemPower() const { return fPower.get(); }

private:
    void RunForTool(const std::shared_ptr<TInstanceRequest>& request);
    // The tool on a terminal shows the runs it handed over as it would its own.
    void SendProgressUntilAnswered(const std::shared_ptr<TInstanceRequest>& request, const QStringList& uids);
    // The tool's import or delete: carried out here, saved, then answered.
    void ChangeProfilesForTool(const std::shared_ptr<TInstanceRequest>& request);
    // The tool's restore: carried out here on a worker of its own, as a run is.
    void RestoreForTool(const std::shared_ptr<TInstanceRequest>& request);
    void OnQueueState(bool running);
    void DailyWork();
    void RequestQuit();

    TAppContext& fContext;
    TResidentHooks fHooks;
    std::unique_ptr<TDayRestart> fDayRestart;
    // A wake-up rechecks the schedule; a mounted drive starts the profiles
    // that wait for it; a run keeps the computer awake.
    std::unique_ptr<TSystemPower> fPower;
    std::unique_ptr<TDriveEvents> fDrives;
    std::unique_ptr<TRunWakeLock> fWakeLock;
    TInstanceServer fServer;
    bool fMainFormHidden = true;
    bool fShutDown = false;
    // Tool requests (runs, imports, deletions) waiting for their answer.
    int fPendingToolRuns = 0;
    std::vector<std::unique_ptr<TRestoreCommand>> fRestores;
    TNoJumpList fNoJumpList;
    TNoTaskbarProgress fNoProgress;
    IJumpListPublisher* fJumpList = &fNoJumpList;
    ITaskbarProgress* fProgress = &fNoProgress;
};
