/*
 * Runs a resident instance: it arms the loaded schedule and its day restart, reacts to wake-ups
 * and mounted drives, and answers requests that arrive on the instance channel from later starts
 * and from the command-line tool. Plain command texts queue profile runs directly. Tool runs,
 * imports, deletions and restores are carried out here and answered only once their results are on
 * disk, with fPendingToolRuns counting the answers still owed. Shutdown relies on that count: it
 * stops the queue and the restores, serves the main thread until every owed answer is sent, then
 * closes the channel and writes the final save.
 */
#include "app/resident_engine.h"

#include "app/app_context.h"
#include "app/command_line.h"
#include "app/restore_commands.h"
#include "app/drive_events.h"
#include "app/run_wake_lock.h"
#include "app/system_power.h"
#include "app/run_progress_board.h"
#include "app/run_report.h"
#include "app/tool_commands.h"
#include "app/window_commands.h"
#include "os/processes.h"
#include "profiles/engine_thread.h"
#include "profiles/task_queue.h"
#include "scheduler/cron_entry.h"
#include "scheduler/day_restart.h"
#include "scheduler/schedule.h"
#include "settings/save_settings.h"
#include "util/main_thread.h"
#include "zip/zip_task.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

// Every request the channel server receives is handed to HandleRequest on this engine.
TResidentEngine::TResidentEngine(TAppContext& context, TResidentHooks hooks)
    : fContext(context), fHooks(std::move(hooks)),
      fServer([this](const std::shared_ptr<TInstanceRequest>& request) { HandleRequest(request); }) {
    fDayRestart = std::make_unique<TDayRestart>(
        context.Schedule(),
        TDayRestart::THooks{[this] { fContext.RefreshAllProfileTexts(); }, [this] { DailyWork(); }});
    connect(&context.Events(), &TEngineEvents::queueStateChanged, this,
            [this](bool running, int) { OnQueueState(running); });
    // Taskbar progress follows only rows whose task is running; other profile changes leave it as
    // it is.
    connect(&context.Events(), &TEngineEvents::profileChanged, this, [this](const QString&, const TGL_Profile& row) {
        if (TaskbarAvailable && row.tAction == TTaskStatus::tsRun)
            fProgress->SetProgress(row.iFullProgress);
    });
    // Close-after-all goes through RequestQuit, so the quit hook never runs inside the queue's own
    // call.
    context.TaskQueue().OnCloseAfterAll = [this] { RequestQuit(); };
}

// Callbacks into this engine and its power object are removed from the context and the queue
// first, so nothing calls into them while members are destroyed; the day-restart cron entry is
// then taken out of the schedule it was added to.
TResidentEngine::~TResidentEngine() {
    fContext.OnBattery = nullptr;
    fServer.Close();
    fContext.TaskQueue().OnCloseAfterAll = nullptr;
    if (TLumo_Crone* entry = fDayRestart->Entry())
        RemoveCron(fContext.Schedule(), *entry);
}

void TResidentEngine::StartAfterLoading() {
    TSchedule& schedule = fContext.Schedule();
    schedule.BeginBoot(fContext.Options.DelayedStart);
    // The loader only makes the entries: the command-line tool's one-off
    // runs load the same schedule and must not fire it. Settings that could
    // not be read whole start nothing at all.
    if (fContext.RunsRefused.isEmpty())
        schedule.ArmAll(true);
    // The power object is made before the wake lock and the battery callback, which both use it;
    // OnBattery holds a raw pointer that the destructor clears.
    fDayRestart->CreateDayRestartCron();
    fPower = std::make_unique<TSystemPower>();
    connect(fPower.get(), &TSystemPower::resumed, this, [this] {
        if (!fShutDown)
            fContext.Schedule().Resume();
    });
    fWakeLock = std::make_unique<TRunWakeLock>(fContext, *fPower);
    fContext.OnBattery = [power = fPower.get()] { return power->OnBattery(); };
    fDrives = std::make_unique<TDriveEvents>();
    // A mounted drive starts nothing after shutdown or while the settings were read only in part,
    // the same rule that decides whether the schedule is armed.
    connect(fDrives.get(), &TDriveEvents::mounted, this, [this](const QString& mountPoint) {
        if (!fShutDown && fContext.RunsRefused.isEmpty())
            fContext.Schedule().DriveMounted(mountPoint);
    });
    fContext.UpdateAllHaveCron();
    ApplyTaskPriority();
}

void TResidentEngine::FinishStart() {
    UpdateJumpList();
    fContext.Schedule().StartBootTimer();
}

QString TResidentEngine::ChannelName() const { return InstanceChannelName(fContext.Paths().DataFolder); }

bool TResidentEngine::ListenChannel(QString& error) { return fServer.Listen(ChannelName(), error); }

void TResidentEngine::RequestQuit() {
    // Out of the dispatcher or the request handler first.
    QTimer::singleShot(0, this, [this] {
        if (fHooks.Quit)
            fHooks.Quit();
    });
}

// Close-after-all is set even when close is also given. With close, quit is requested and done
// runs at once, so any UIDs and the abort switch are ignored. Without abort-all the profiles are
// queued right away.
void TResidentEngine::ExecuteCommandLine(const QString& text, std::function<void()> done, TRunStarter starter) {
    const TCommandLine command = ParseCommandLine(text);
    TTaskQueue& queue = fContext.TaskQueue();
    if (command.CloseAfterAll)
        queue.CloseAfterAll = true;
    if (command.Close) {
        RequestQuit();
        if (done)
            done();
        return;
    }
    auto queueProfiles = [this, uids = command.ProfileUIDs, done = std::move(done), starter] {
        TTaskQueue& queue = fContext.TaskQueue();
        // UIDs that match no profile are skipped without a message.
        for (const QString& uid : uids)
            if (TLumo_BackupProfile* profile = fContext.FindProfileByUID(uid))
                queue.RunTask(*profile, false, std::nullopt, TDeletionConsent::dcRefuse, starter);
        queue.DispatchTasks();
        if (done)
            done();
    };
    if (!command.AbortAll) {
        queueProfiles();
        return;
    }
    // With abort-all, the running work is stopped first and the new runs are queued only once the
    // queue is empty; AbortAllTasks is reset before that, so the new runs start with it cleared.
    queue.AbortAll();
    WhenTrue(this, [&queue] { return queue.IsEmpty(); }, [&queue, queueProfiles = std::move(queueProfiles)] {
        queue.AbortAllTasks = false;
        queueProfiles();
    });
}

void TResidentEngine::HandleRequest(const std::shared_ptr<TInstanceRequest>& request) {
    // During shutdown nothing is carried out: the tool's requests learn that a closing instance
    // still holds the folder, and every other kind gets 0.
    if (fShutDown) {
        if (request->Record.Kind == kInstanceCliRuns || request->Record.Kind == kInstanceCliImport ||
            request->Record.Kind == kInstanceCliDelete || request->Record.Kind == kInstanceCliRestore)
            request->Answer(kToolExitFolderHeld,
                            EncodeToolAnswer({}, QStringLiteral("the running instance is closing; nothing done\n")));
        else
            request->Answer(0);
        return;
    }
    switch (request->Record.Kind) {
    case kInstanceShow: {
        // The desktop program started while serve holds the folder learns
        // that there is no window here, and can offer to take over.
        if (!fHooks.ShowOrToggle) {
            request->Answer(kInstanceNoWindow);
            return;
        }
        // While an editor window is open the toggle is not tried and the answer is 0, the same
        // answer as when toggling hid the window.
        const bool shown = !(fHooks.EditorOpen && fHooks.EditorOpen()) && fHooks.ShowOrToggle();
        request->Answer(shown ? 1 : 0);
        return;
    }
    case kInstanceCommandLine: {
        // The request is answered only when the command's done runs, so with abort-all the sender
        // waits until the stopped runs have ended.
        const std::uint32_t answer = fHooks.ShowOrToggle ? 0 : kInstanceNoWindow;
        ExecuteCommandLine(QString::fromUtf8(request->Record.Text), [request, answer] { request->Answer(answer); },
                           TRunStarter::rsInstance);
        return;
    }
    case kInstanceCliRuns: RunForTool(request); return;
    case kInstanceCliImport:
    case kInstanceCliDelete: ChangeProfilesForTool(request); return;
    case kInstanceCliRestore: RestoreForTool(request); return;
    default: request->Answer(0); return;
    }
}

void TResidentEngine::RunForTool(const std::shared_ptr<TInstanceRequest>& request) {
    if (!fContext.RunsRefused.isEmpty()) {
        request->Answer(kToolExitError, EncodeToolAnswer({}, QStringLiteral("nothing was run: %1\n")
                                                                 .arg(fContext.SettingsUnreadable())));
        return;
    }
    const QJsonObject ask = QJsonDocument::fromJson(request->Record.Text).object();
    const bool onlyScan = ask.value(QStringLiteral("onlyScan")).toBool();
    const bool entries = ask.value(QStringLiteral("entries")).toBool();
    // The tool that handed the runs over waits for them; nobody here answers for it.
    const TDeletionConsent consent = ask.value(QStringLiteral("confirmDeletions")).toBool()
                                         ? TDeletionConsent::dcGiven
                                         : TDeletionConsent::dcRefuse;
    const bool newTarget = ask.value(QStringLiteral("newTarget")).toBool();
    std::vector<TLumo_BackupProfile*> profiles;
    const QJsonArray uids = ask.value(QStringLiteral("uids")).toArray();
    // Every UID is resolved before anything is queued. For example, with uids A and X where X is
    // unknown, the answer is a usage error and A does not run either.
    for (const QJsonValue& value : uids) {
        TLumo_BackupProfile* profile = fContext.FindProfileByUID(value.toString());
        if (!profile) {
            request->Answer(kToolExitUsage,
                            EncodeToolAnswer({}, QStringLiteral("unknown profile UID: %1\n").arg(value.toString())));
            return;
        }
        profiles.push_back(profile);
    }
    if (profiles.empty()) {
        request->Answer(kToolExitUsage, EncodeToolAnswer({}, QStringLiteral("no profile UID given\n")));
        return;
    }
    TTaskQueue& queue = fContext.TaskQueue();
    for (TLumo_BackupProfile* profile : profiles)
        queue.RunTask(*profile, onlyScan, std::nullopt, consent, TRunStarter::rsInstance, newTarget);
    // stopped is shared by OnStop and the final answer, so runs the sender stopped report as
    // interrupted.
    auto stopped = std::make_shared<bool>(false);
    // Profiles are found again by UID: one may be deleted while its run is waited for.
    QStringList uidList;
    for (TLumo_BackupProfile* profile : profiles)
        uidList << profile->UID();
    request->OnStop = [this, uidList, stopped] {
        *stopped = true;
        for (const QString& uid : uidList)
            if (TLumo_BackupProfile* profile = fContext.FindProfileByUID(uid))
                fContext.TaskQueue().AbortTask(*profile);
    };
    const auto allEnded = [this, uidList] {
        for (const QString& uid : uidList)
            if (const TLumo_BackupProfile* profile = fContext.FindProfileByUID(uid);
                profile && fContext.TaskQueue().IsBusy(*profile))
                return false;
        return true;
    };
    // Progress lines are sent only when asked for, and only until the answer goes out.
    if (ask.value(QStringLiteral("progress")).toBool())
        SendProgressUntilAnswered(request, uidList);
    // This count falls again only in the inner callback, when the answer is sent; Shutdown serves
    // the main thread until it is back to zero.
    ++fPendingToolRuns;
    // There are two waits: first until none of the profiles is queued or running, then, once a
    // save pass has been started, until the saver is idle.
    WhenTrue(this, allEnded, [this, request, uidList, entries, stopped] {
        // What the runs changed is on disk before the tool reports, as after a local run.
        fContext.Saver().RunSave();
        WhenTrue(this, [this] { return !fContext.Saver().ActiveNow(); }, [this, request, uidList, entries, stopped] {
            std::vector<TLumo_BackupProfile*> ran;
            // A profile deleted in the meantime drops out of the report instead of being read
            // after it is gone.
            for (const QString& uid : uidList)
                if (TLumo_BackupProfile* profile = fContext.FindProfileByUID(uid))
                    ran.push_back(profile);
            bool anyError = false;
            const QString report = RunReport(ran, entries, anyError);
            // Results that could not be saved make the run a failure, as locally.
            const QString& unsaved = fContext.Saver().LastPassError();
            // Runs stopped because the instance closes count as interrupted, as a stopped local run does.
            const std::uint32_t status = *stopped || fShutDown          ? kToolExitInterrupted
                                         : anyError || !unsaved.isEmpty() ? kToolExitError
                                                                           : kToolExitOk;
            request->Answer(status,
                            EncodeToolAnswer(report, unsaved.isEmpty() ? QString() : unsaved + QLatin1Char('\n')));
            --fPendingToolRuns;
        });
    });
}

void TResidentEngine::SendProgressUntilAnswered(const std::shared_ptr<TInstanceRequest>& request,
                                                const QStringList& uids) {
    // The timer is parented to this engine and deletes itself on the first tick after the answer;
    // the board and the last text sent live in the lambda.
    auto* timer = new QTimer(this);
    auto board = std::make_shared<TRunProgressBoard>(fContext, uids);
    auto sent = std::make_shared<QByteArray>();
    connect(timer, &QTimer::timeout, this, [timer, request, board, sent] {
        if (request->Answered()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        QByteArray lines = board->Look().join(QLatin1Char('\n')).toUtf8();
        // A record's text holds no zero byte; a title could.
        lines.replace('\0', ' ');
        // Unchanged text is not sent again, so a waiting tool gets a line only when something
        // moved.
        if (lines == *sent)
            return;
        *sent = lines;
        request->Inform(kInstanceProgress, lines);
    });
    timer->start(TRunProgressBoard::kLookIntervalMs);
}

void TResidentEngine::ChangeProfilesForTool(const std::shared_ptr<TInstanceRequest>& request) {
    // Settings read only in part are never written: a change could not be kept.
    if (!fContext.RunsRefused.isEmpty()) {
        request->Answer(kToolExitError, EncodeToolAnswer({}, QStringLiteral("nothing was changed: %1\n")
                                                                 .arg(fContext.SettingsUnreadable())));
        return;
    }
    TToolAnswer answer;
    if (request->Record.Kind == kInstanceCliImport) {
        QByteArray file;
        QString name;
        if (!DecodeImportRequest(request->Record.Text, file, name)) {
            request->Answer(kToolExitUsage, EncodeToolAnswer({}, QStringLiteral("the request could not be read\n")));
            return;
        }
        answer = ImportCommand(fContext, file, name);
        // Only an import can add profiles; the window is told about them before the change is
        // written.
        if (!answer.AddedUIDs.isEmpty() && fHooks.ProfilesAdded)
            fHooks.ProfilesAdded(answer.AddedUIDs);
    } else {
        answer = DeleteCommand(fContext, DecodeDeleteRequest(request->Record.Text));
    }
    // When nothing changed, the answer goes out at once, and nothing is written or counted.
    if (!answer.Changed) {
        request->Answer(static_cast<std::uint32_t>(answer.Status), EncodeToolAnswer(answer.Out, answer.Err));
        return;
    }
    UpdateJumpList();
    // What the tool changed is on disk before it reports, as after a local change.
    ++fPendingToolRuns;
    // A failed write turns even a successful change into an error and appends the not-saved text
    // to Err.
    WriteWaitingRequests(fContext, this, [this, request, answer](bool written) mutable {
        if (!written) {
            answer.Status = kToolExitError;
            answer.Err += NotSavedText(fContext);
        }
        request->Answer(static_cast<std::uint32_t>(answer.Status), EncodeToolAnswer(answer.Out, answer.Err));
        --fPendingToolRuns;
    });
}

void TResidentEngine::RestoreForTool(const std::shared_ptr<TInstanceRequest>& request) {
    TRestoreCommandArgs args;
    bool progress = false;
    if (!DecodeRestoreRequest(request->Record.Text, args, progress)) {
        request->Answer(kToolExitUsage, EncodeToolAnswer({}, QStringLiteral("the request could not be read\n")));
        return;
    }
    TToolAnswer refusal;
    // The done callback is made before the command exists, so it finds the command through this
    // shared slot, which is filled right after Start. Finish is posted to the main thread, so done
    // cannot run before the slot is set.
    auto owned = std::make_shared<TRestoreCommand*>(nullptr);
    std::unique_ptr<TRestoreCommand> command =
        TRestoreCommand::Start(fContext, args, [this, request, owned](TToolAnswer answer) {
            request->Answer(static_cast<std::uint32_t>(answer.Status), EncodeToolAnswer(answer.Out, answer.Err));
            --fPendingToolRuns;
            // Released later: this is called from inside the command.
            const auto at = std::find_if(fRestores.begin(), fRestores.end(),
                                         [&](const auto& held) { return held.get() == *owned; });
            if (at != fRestores.end()) {
                // release takes the object out of the vector's ownership, so erasing the entry
                // does not delete it while its own Finish is still on the stack; deleteLater frees
                // it afterwards.
                at->release()->deleteLater();
                fRestores.erase(at);
            }
        }, refusal);
    // A refused restore was never counted, so nothing is decremented for it.
    if (!command) {
        request->Answer(static_cast<std::uint32_t>(refusal.Status), EncodeToolAnswer(refusal.Out, refusal.Err));
        return;
    }
    TRestoreCommand* raw = command.get();
    *owned = raw;
    fRestores.push_back(std::move(command));
    ++fPendingToolRuns;
    // Stopping a restore that has already finished and been removed does nothing.
    request->OnStop = [this, owned] {
        for (const auto& held : fRestores)
            if (held.get() == *owned)
                held->Stop();
    };
    if (progress) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer, request, owned] {
            const auto at = std::find_if(fRestores.begin(), fRestores.end(),
                                         [&](const auto& held) { return held.get() == *owned; });
            // The timer ends on whichever tick first finds the request answered or the command
            // gone from fRestores.
            if (request->Answered() || at == fRestores.end()) {
                timer->stop();
                timer->deleteLater();
                return;
            }
            request->Inform(kInstanceProgress, (*at)->ProgressLine().toUtf8());
        });
        timer->start(TRunProgressBoard::kLookIntervalMs);
    }
}

void TResidentEngine::SetMainFormHidden(bool hidden) {
    fMainFormHidden = hidden;
    ApplyTaskPriority();
}

void TResidentEngine::ApplyTaskPriority() {
    // Low priority needs both the option and a hidden window. Showing the window brings the
    // process, the main thread and each running worker back to normal.
    const bool low = fContext.Options.LowPriorityWhenHiden && fMainFormHidden;
    os::SetProcessLowPriority(low);
    os::SetCurrentThreadLowPriority(low);
    for (const auto& task : fContext.TaskQueue().Tasks())
        if (task->Status() == TTaskStatus::tsRun && task->Thread())
            task->Thread()->SetLowPriority(low);
}

void TResidentEngine::OnQueueState(bool running) {
    if (running)
        ApplyTaskPriority(); // a worker that just started takes the priority of the moment
    else if (TaskbarAvailable)
        fProgress->Reset();
    if (fHooks.TrayAnimation)
        fHooks.TrayAnimation(running);
}

void TResidentEngine::UpdateJumpList() {
    if (!TaskbarAvailable)
        return;
    // Built on the main thread: a consistent view of the profiles at no real cost.
    fJumpList->Publish(BuildJumpList(fContext));
}

// Called through the day-restart hook set in the constructor. Versions are updated, using the
// saver, only for idle profiles whose zip has a version type.
void TResidentEngine::DailyWork() {
    if (fHooks.AutoUpdateCheck)
        fHooks.AutoUpdateCheck();
    // Day-based versions expire while no run happens; a profile whose run is
    // under way is left to that run.
    for (const auto& profile : fContext.Profiles())
        if (TLumo_Zip* zip = profile->Zip(); zip && zip->FVType() != TZipVersion::zvNone &&
                                             !fContext.TaskQueue().IsBusy(*profile))
            zip->FVUpdate(&fContext.Saver());
}

void TResidentEngine::Shutdown() {
    // A second call does nothing.
    if (fShutDown)
        return;
    fShutDown = true;
    // Disarming comes first so nothing new fires; AppClosing and the queue's shutdown end the
    // runs, and the restores are asked to stop as well.
    fContext.Schedule().ArmAll(false);
    fContext.AppClosing = true;
    fContext.TaskQueue().Shutdown();
    for (const auto& restore : fRestores)
        restore->Stop();
    // The tool runs that were waited for have ended with the queue: their
    // senders get their answers before the channel closes.
    ServeMainThreadWhile([this] { return fPendingToolRuns > 0; });
    // The wait on fPendingToolRuns above can end only because the owed answers come from
    // main-thread callbacks that run while it is served. Answers already sent then get up to 2000
    // ms to leave before the channel is closed.
    QDeadlineTimer flushing(2000);
    ServeMainThreadWhile([this, &flushing] { return fServer.AnswersInFlight() && !flushing.hasExpired(); });
    fServer.Close();
    // The final pass comes after the runs have ended, so what they recorded
    // is written too; nothing can queue a run any more.
    WriteFinalSave(fContext);
}
