#include "cli/cli_runs.h"

#include "app/app_context.h"
#include "app/run_alerts.h"
#include "app/run_history.h"
#include "app/run_report.h"
#include "history/history_writer.h"
#include "app/run_wake_lock.h"
#include "app/system_power.h"
#include "cli/cli_commands.h"
#include "cli/cli_progress.h"
#include "profiles/profile_texts.h"
#include "profiles/task_queue.h"
#include "settings/save_settings.h"
#include "sync/sync_task.h"
#include "util/native_path.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <optional>

int CommandRuns(TAppContext& context, const QStringList& uids, bool onlyScan, bool entries, bool confirmDeletions,
                bool newTarget, const std::atomic<bool>& stopRequested, QTextStream& out, QTextStream& err) {
    std::vector<TLumo_BackupProfile*> profiles;
    for (const QString& uid : uids) {
        TLumo_BackupProfile* profile = context.FindProfileByUID(uid);
        if (!profile) {
            err << "unknown profile UID: " << uid << '\n';
            return kExitUsage;
        }
        profiles.push_back(profile);
    }

    std::optional<TRunAlerts> alerts;
    if (TRunHistory* history = context.History()) {
        QObject::connect(history, &TRunHistory::Problem, history,
                         [&err](const QString& text) { err << "norvane-backup-cli: " << text << '\n'; });
        alerts.emplace(context, TRunAlerts::THooks{{}, {}, false});
    }
    // The computer stays awake while the runs go on.
    TSystemPower power;
    const TRunWakeLock wakeLock(context, power);
    TTaskQueue& queue = context.TaskQueue();
    for (TLumo_BackupProfile* profile : profiles)
        queue.RunTask(*profile, onlyScan, std::nullopt,
                      confirmDeletions ? TDeletionConsent::dcGiven : TDeletionConsent::dcRefuse,
                      TRunStarter::rsCommandLine, newTarget);

    // An event loop rather than a polling wait: the worker's synchronous calls
    // are served the moment they arrive, which a run of many small files needs.
    bool stopped = false;
    {
        TProgressLines progress(context, uids);
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!stopped && stopRequested.load()) {
                stopped = true;
                queue.AbortAll();
            }
            progress.Draw();
            if (queue.IsEmpty())
                loop.quit();
        });
        poll.start();
        if (!queue.IsEmpty())
            loop.exec();
    }
    const bool saved = context.Saver().RunSaveAndWait();
    // The runs are in the history and their alerts sent before the tool
    // reports; the history's problems are told here.
    if (alerts)
        alerts->Deliver(THistoryWriter::kFinalWaitMs);

    bool anyError = false;
    out << RunReport(profiles, entries, anyError);
    if (!saved) {
        // A run whose results are not on disk would run again as if it never
        // had (versions, last-run times): not a success.
        const QString cause = context.Saver().LastPassError();
        err << "norvane-backup-cli: "
            << (cause.isEmpty() ? QStringLiteral("the settings were not saved") : cause) << '\n';
    }
    if (stopped)
        return kExitInterrupted;
    return anyError || !saved ? kExitRunError : kExitOk;
}
