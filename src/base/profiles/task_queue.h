#pragma once

#include "history/run_record.h"
#include "profiles/enums.h"

#include <QHash>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TTaskQueue;
class TEngineServices;
class TLumo_BackupProfile;
class TEngineThread;

// How a sync run that would delete most of a storage folder goes on. Runs
// someone started at a window ask whoever answers the engine's questions
// (nobody when the window is hidden: then they stop); runs nobody watches
// (schedule, command line, another instance's request) stop with an error;
// runs whose deletions were confirmed beforehand go on.
enum class TDeletionConsent { dcAsk, dcRefuse, dcGiven };

// One queued or running run of a profile.
class TBackupTask {
public:
    TBackupTask(TTaskQueue& queue, TLumo_BackupProfile& profile, bool onlyScan, std::optional<QStringList> list,
                TDeletionConsent consent = TDeletionConsent::dcAsk, TRunStarter starter = TRunStarter::rsUser,
                bool newTarget = false);
    ~TBackupTask();

    TLumo_BackupProfile& Profile() const { return *fBackup; }
    TTaskStatus Status() const { return fStatus; }
    bool OnlyScan() const { return fOnlyScan; }
    const std::optional<QStringList>& List() const { return fList; }
    TDeletionConsent DeletionConsent() const { return fDeletionConsent; }
    TRunStarter Starter() const { return fStarter; }
    // The user confirmed beforehand that storage folders the run does not
    // recognise (missing, unmarked, another profile's) are its new place.
    bool NewTarget() const { return fNewTarget; }
    bool AbortRequested() const { return fAbortTask; }
    TEngineThread* Thread() const { return fThread.get(); }

    // Called by the engine's start routine after it made the worker and before
    // it starts it. The queue owns the worker from then on and releases it once
    // it has ended; the engine must not keep it beyond its run.
    void SetThread(std::unique_ptr<TEngineThread> nThread);
    // Called by the worker's end routine on the main thread (the worker is
    // still running then: it is released after it has ended).
    void Finished();
    void AbortTask();

private:
    friend class TTaskQueue;
    TTaskQueue& fQueue;
    std::atomic<bool> fAbortTask{false};
    TLumo_BackupProfile* fBackup;
    TTaskStatus fStatus = TTaskStatus::tsQueue;
    std::unique_ptr<TEngineThread> fThread;
    quint64 fThreadId = 0;
    bool fOnlyScan;
    std::optional<QStringList> fList;
    TDeletionConsent fDeletionConsent;
    TRunStarter fStarter;
    QDateTime fStarted; // when its worker was made, UTC
    bool fNewTarget;
};

// Starts the run of the first entry: makes the worker, hands it to the entry
// with SetThread and starts it. One per profile kind.
using TEngineStart = std::function<void(TBackupTask& task)>;

// The one queue of runs: strictly one at a time, in the order queued. Main
// thread only.
class TTaskQueue {
public:
    explicit TTaskQueue(TEngineServices& services);
    ~TTaskQueue();

    void SetEngineStart(TBackupClass kind, TEngineStart start);

    // Queues a run of the profile unless it is queued or running already.
    // A run refused because the settings could not be read whole is recorded as refused.
    void RunTask(TLumo_BackupProfile& profile, bool nOnlyScan, const std::optional<QStringList>& nList = std::nullopt,
                 TDeletionConsent consent = TDeletionConsent::dcAsk, TRunStarter starter = TRunStarter::rsUser,
                 bool newTarget = false);
    // Stops the profile's running run or takes its queued runs out.
    void AbortTask(TLumo_BackupProfile& profile);
    // Stops everything: the queue is discarded and the running run stopped.
    void AbortAll();

    // At the end of the program: stops everything and serves the main thread
    // until the running worker's end routine has run (it still uses the queue).
    void Shutdown();

    void DispatchTasks();
    void FinishCurrentTask();
    // A worker's end routine: the run at the head of the queue has ended.
    void CurrentRunEnded();

    bool IsEmpty() const { return fTasks.empty(); }
    // True from the profile's queuing until the worker of its run has ended,
    // stopped or not: until then the task object must stay as it is.
    bool IsBusy(const TLumo_BackupProfile& profile) const;
    TBackupTask* First() const { return fTasks.empty() ? nullptr : fTasks.front().get(); }
    const std::deque<std::unique_ptr<TBackupTask>>& Tasks() const { return fTasks; }

    // A restore reads the profile's copies: the profile is not started while
    // one runs (RunTask refuses it with a notice). Counted, as restores of
    // one profile may overlap.
    void SetRestoring(const QString& uid, bool restoring);
    bool IsRestoring(const QString& uid) const { return fRestoring.value(uid) > 0; }

    bool TaskRunning = false;
    bool AbortAllTasks = false;
    bool CloseAfterAll = false;
    // Called when the queue becomes empty while CloseAfterAll is set (the
    // window closes, the command-line tool ends).
    std::function<void()> OnCloseAfterAll;

private:
    friend class TBackupTask;
    void StartEngine(TBackupTask& task);
    // A run that will not happen: the profile and its task object go back to idle.
    void ResetQueuedProfile(TLumo_BackupProfile& profile);
    void RemoveTasksOf(const TLumo_BackupProfile& profile);
    void DispatchNext();
    // The record of a run that has ended (or was refused), told to the subscribers.
    void PublishRunEnded(const TBackupTask& task, const TEngineThread* thread);
    QDateTime ClockNow() const;
    // Tells the subscribers when whether a run is under way or the number of runs changed.
    void PublishState();

    // Connects to the worker's end before it starts; returns the number by
    // which the end is told to the main thread.
    quint64 WatchEnd(TEngineThread& thread);
    // On the main thread: the worker with this number has ended.
    void WorkerEnded(quint64 id);
    // Takes over the worker of a finished run until its thread has ended.
    void ReapWhenEnded(const TLumo_BackupProfile& profile, std::unique_ptr<TEngineThread> thread, quint64 id);

    TEngineServices& fServices;
    std::deque<std::unique_ptr<TBackupTask>> fTasks;
    TEngineStart fStarts[3];
    // Workers past their end routine, with the profile whose run they were
    // (for IsBusy only, never dereferenced).
    struct TEndingWorker {
        const TLumo_BackupProfile* profile;
        std::unique_ptr<TEngineThread> thread;
        quint64 id;
    };
    std::vector<TEndingWorker> fEnding;
    // Workers whose end reached the main thread before their run's end routine
    // handed them over; numbers rather than addresses, which a new worker may reuse.
    QSet<quint64> fEndedEarly;
    quint64 fLastWorkerId = 0;
    QObject fReaper;
    bool fPublishedRunning = false;
    int fPublishedCount = 0;
    QHash<QString, int> fRestoring;
};
