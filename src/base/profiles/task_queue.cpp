#include "profiles/task_queue.h"

#include "lang/language.h"
#include "profiles/backup_profile.h"
#include "profiles/engine_events.h"
#include "profiles/engine_services.h"
#include "profiles/engine_thread.h"
#include "profiles/profile_texts.h"
#include "scheduler/schedule.h"
#include "scheduler/schedule_clock.h"
#include "util/main_thread.h"
#include "util/tsan_annotations.h"

#include <algorithm>

TBackupTask::TBackupTask(TTaskQueue& queue, TLumo_BackupProfile& profile, bool onlyScan,
                         std::optional<QStringList> list, TDeletionConsent consent, TRunStarter starter,
                         bool newTarget)
    : fQueue(queue), fBackup(&profile), fOnlyScan(onlyScan), fList(std::move(list)), fDeletionConsent(consent),
      fStarter(starter), fNewTarget(newTarget) {}

TBackupTask::~TBackupTask() = default;

void TBackupTask::SetThread(std::unique_ptr<TEngineThread> nThread) {
    fThread = std::move(nThread);
    fThreadId = fQueue.WatchEnd(*fThread);
    // Only a run someone started at a window asks; the worker has not started yet.
    fThread->StorageGate().SetAnswers(fDeletionConsent == TDeletionConsent::dcAsk, fNewTarget);
    fStatus = TTaskStatus::tsRun;
    fBackup->SetStatus(TTaskStatus::tsRun);
    fStarted = fQueue.ClockNow();
    auto run = std::make_shared<TRunRecord>();
    run->ProfileUID = fBackup->UID();
    run->Title = fBackup->Title();
    run->Kind = ProfileKindName(fBackup->Kind());
    run->Starter = fStarter;
    run->Started = fStarted;
    run->AnalysisOnly = fOnlyScan;
    emit fQueue.fServices.Events().runStarted(run);
}

void TBackupTask::Finished() {
    TTaskQueue& queue = fQueue;
    TLumo_BackupProfile& profile = *fBackup;
    queue.PublishRunEnded(*this, fThread.get());
    queue.ReapWhenEnded(profile, std::move(fThread), fThreadId);
    fStatus = TTaskStatus::tsNone;
    profile.SetStatus(TTaskStatus::tsNone);
    profile.RepaintNode();

    // The kind decides whether a failed run is tried once more; the retry goes
    // to the end of the queue, watched or not as the failed one was.
    if (profile.Task().RetriesFailedRun(*this))
        queue.RunTask(profile, false, std::nullopt, fDeletionConsent, fStarter);

    queue.FinishCurrentTask(); // releases this entry
}

void TBackupTask::AbortTask() {
    fAbortTask = true;
    TLumo_BackupProfile& profile = *fBackup;
    if (fThread) {
        fThread->AbortTask();
        profile.SetStatus(TTaskStatus::tsNone);
    } else {
        fQueue.RemoveTasksOf(profile); // releases this entry
    }
    profile.RepaintNode();
}

TTaskQueue::TTaskQueue(TEngineServices& services) : fServices(services) {}

void TTaskQueue::Shutdown() {
    if (!TaskRunning && fTasks.empty())
        return;
    AbortAll();
    ServeMainThreadWhile([this] { return TaskRunning; });
}

TTaskQueue::~TTaskQueue() {
    // Workers of finished runs are past their end routine and need nothing of
    // the main thread any more.
    for (auto& ending : fEnding) {
        ending.thread->wait();
        NORVANE_HANDED_OVER(static_cast<QThread*>(ending.thread.get()));
    }
}

void TTaskQueue::SetEngineStart(TBackupClass kind, TEngineStart start) {
    if (kind != TBackupClass::bcNone)
        fStarts[static_cast<int>(kind)] = std::move(start);
}

void TTaskQueue::RunTask(TLumo_BackupProfile& profile, bool nOnlyScan, const std::optional<QStringList>& nList,
                         TDeletionConsent consent, TRunStarter starter, bool newTarget) {
    if (!fServices.RunsRefused.isEmpty()) {
        emit fServices.Events().notify(LngText(Lng::lib_lng_Dlg_Title_Warning), fServices.RunsRefused,
                                       TNotifyKind::nkWarning);
        TBackupTask refused(*this, profile, nOnlyScan, std::nullopt, consent, starter);
        refused.fStarted = ClockNow();
        PublishRunEnded(refused, nullptr);
        return;
    }
    if (IsRestoring(profile.UID())) {
        emit fServices.Events().notify(LngText(Lng::lib_lng_Dlg_Title_Warning),
                                       LngText(Lng::lng_Restore_ProfileBusy).replace(QLatin1String("%s"), profile.Title()),
                                       TNotifyKind::nkWarning);
        return;
    }
    if (!profile.Task().PrepareRun(nOnlyScan))
        return;
    profile.NoteSkipped({});
    fTasks.push_back(std::make_unique<TBackupTask>(*this, profile, nOnlyScan, nList, consent, starter, newTarget));
    profile.SetStatus(TTaskStatus::tsQueue);
    DispatchTasks();
    profile.SetFullValues();
    profile.RepaintNode();
}

void TTaskQueue::RemoveTasksOf(const TLumo_BackupProfile& profile) {
    for (auto i = fTasks.size(); i-- > 0;)
        if (&fTasks[i]->Profile() == &profile)
            fTasks.erase(fTasks.begin() + static_cast<std::ptrdiff_t>(i));
    PublishState();
}

void TTaskQueue::ResetQueuedProfile(TLumo_BackupProfile& profile) {
    profile.SetStatus(TTaskStatus::tsNone);
    profile.Task().ResetUnqueued();
    profile.SetFullValues();
    profile.RepaintNode();
}

void TTaskQueue::AbortTask(TLumo_BackupProfile& profile) {
    switch (profile.Status()) {
    case TTaskStatus::tsNone: return;
    case TTaskStatus::tsRun:
        if (TBackupTask* first = First())
            first->AbortTask();
        return;
    case TTaskStatus::tsQueue: break;
    }
    RemoveTasksOf(profile);
    ResetQueuedProfile(profile);
    DispatchTasks();
}

void TTaskQueue::AbortAll() {
    AbortAllTasks = true;
    if (TBackupTask* first = First())
        first->AbortTask();
    DispatchTasks();
}

void TTaskQueue::DispatchTasks() {
    DispatchNext();
    PublishState();
}

QDateTime TTaskQueue::ClockNow() const { return fServices.Schedule().Clock().CurrentDateTime().toUTC(); }

namespace {

TRunResult ResultOf(const TBackupTask& task, bool refused) {
    if (refused)
        return TRunResult::rrRefused;
    const TLumo_Error error = task.Profile().Task().LastError();
    switch (error) {
    case TLumo_Error::feNone: return task.AbortRequested() ? TRunResult::rrStopped : TRunResult::rrSuccess;
    case TLumo_Error::feCanceledByUser: return TRunResult::rrStopped;
    case TLumo_Error::feMassDeletion: return TRunResult::rrHeldBack;
    case TLumo_Error::feNoDisk: return TRunResult::rrDriveMissing;
    // Folders that overlap are refused before any work.
    case TLumo_Error::feOverlappingFolders: return TRunResult::rrRefused;
    default: return TRunResult::rrErrors;
    }
}

} // namespace

void TTaskQueue::PublishRunEnded(const TBackupTask& task, const TEngineThread* thread) {
    const TLumo_BackupProfile& profile = task.Profile();
    auto run = std::make_shared<TRunRecord>();
    run->ProfileUID = profile.UID();
    run->Title = profile.Title();
    run->Kind = ProfileKindName(profile.Kind());
    run->Starter = task.Starter();
    run->Started = task.fStarted;
    run->Ended = ClockNow();
    run->AnalysisOnly = task.OnlyScan();
    run->Result = ResultOf(task, thread == nullptr);
    if (thread) {
        run->Tally = thread->RunTally();
        // A kind that does not count its changes still has the meter's files and bytes.
        if (run->Tally.CopiedFiles == 0 && run->Tally.CopiedBytes == 0 && !task.OnlyScan()) {
            const TRunCounts counts = thread->RunCounts();
            run->Tally.CopiedFiles = counts.FilesDone;
            run->Tally.CopiedBytes = counts.BytesDone;
        }
        run->ErrorText = profile.Task().LastErrorText();
    } else {
        run->ErrorText = fServices.RunsRefused;
    }
    emit fServices.Events().runEnded(run);
}

void TTaskQueue::PublishState() {
    const int count = static_cast<int>(fTasks.size());
    if (TaskRunning == fPublishedRunning && count == fPublishedCount)
        return;
    fPublishedRunning = TaskRunning;
    fPublishedCount = count;
    emit fServices.Events().queueStateChanged(TaskRunning, count);
}

void TTaskQueue::DispatchNext() {
    if (fServices.AppClosing || AbortAllTasks) {
        // The running entry stays until its worker's end routine; the others
        // are discarded and reset as a stop of a queued run would, so their
        // rows do not stay "in queue".
        while (fTasks.size() > (TaskRunning ? 1u : 0u)) {
            std::unique_ptr<TBackupTask> task = std::move(fTasks.back());
            fTasks.pop_back();
            if (task->Profile().Status() == TTaskStatus::tsQueue)
                ResetQueuedProfile(task->Profile());
        }
        // Once everything has stopped, runs may be queued again.
        if (fTasks.empty())
            AbortAllTasks = false;
        return;
    }
    if (TaskRunning)
        return;
    if (fTasks.empty()) {
        if (CloseAfterAll) {
            fServices.AppClosing = true;
            if (OnCloseAfterAll)
                OnCloseAfterAll();
        }
        return;
    }
    TBackupTask& first = *fTasks.front();
    first.fStatus = TTaskStatus::tsRun;
    TaskRunning = true;
    StartEngine(first);
}

void TTaskQueue::StartEngine(TBackupTask& task) {
    const TBackupClass kind = task.Profile().Kind();
    if (kind != TBackupClass::bcNone && fStarts[static_cast<int>(kind)]) {
        fStarts[static_cast<int>(kind)](task);
        return;
    }
    // No engine for this kind: the run ends at once without doing anything.
    ResetQueuedProfile(task.Profile());
    FinishCurrentTask();
}

void TTaskQueue::CurrentRunEnded() {
    if (!fTasks.empty())
        fTasks.front()->Finished();
}

void TTaskQueue::FinishCurrentTask() {
    if (!fTasks.empty())
        fTasks.pop_front();
    TaskRunning = false;
    DispatchTasks();
}

void TTaskQueue::SetRestoring(const QString& uid, bool restoring) {
    int& count = fRestoring[uid];
    count += restoring ? 1 : -1;
    if (count <= 0)
        fRestoring.remove(uid);
}

bool TTaskQueue::IsBusy(const TLumo_BackupProfile& profile) const {
    return std::any_of(fTasks.begin(), fTasks.end(), [&](const auto& task) { return &task->Profile() == &profile; }) ||
           std::any_of(fEnding.begin(), fEnding.end(), [&](const auto& ending) { return ending.profile == &profile; });
}

quint64 TTaskQueue::WatchEnd(TEngineThread& thread) {
    const quint64 id = ++fLastWorkerId;
    QThread* raw = &thread;
    // Made before the worker starts, so its end is never signalled while the
    // connection is being made. Posted from the ending thread itself, so the
    // thread object is never deleted inside its own signal; fReaper drops the
    // call if the queue goes first (its destructor waits for the thread). The
    // end is marked for the race detector after the post, the worker's last act.
    QObject::connect(
        raw, &QThread::finished, raw,
        [this, raw, id] {
            PostToMainThread([this, id] { WorkerEnded(id); }, &fReaper);
            NORVANE_HAND_OVER(raw);
        },
        Qt::DirectConnection);
    return id;
}

void TTaskQueue::WorkerEnded(quint64 id) {
    const auto ending = std::find_if(fEnding.begin(), fEnding.end(), [id](const auto& e) { return e.id == id; });
    if (ending == fEnding.end()) {
        fEndedEarly.insert(id);
        return;
    }
    ending->thread->wait();
    NORVANE_HANDED_OVER(static_cast<QThread*>(ending->thread.get()));
    fEnding.erase(ending);
}

void TTaskQueue::ReapWhenEnded(const TLumo_BackupProfile& profile, std::unique_ptr<TEngineThread> thread, quint64 id) {
    if (!thread)
        return;
    if (fEndedEarly.remove(id)) {
        thread->wait();
        NORVANE_HANDED_OVER(static_cast<QThread*>(thread.get()));
        return;
    }
    fEnding.push_back(TEndingWorker{&profile, std::move(thread), id});
}
