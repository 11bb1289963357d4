/*
 * Runs the resident engine in this process as serve, and forwards run and restore requests to the
 * instance that holds a data folder. CommandServe connects the journal, the alerts and the
 * save-failure messages to the context. It then opens the instance channel, starts the engine and
 * runs an event loop until the engine asks to quit or a stop is requested. ForwardRuns packs its
 * flags into compact JSON and, like ForwardRestore, goes through ForwardToHolder. ForwardToHolder
 * sends the record, shows any progress records on the terminal and prints the holder's answer.
 */
#include "cli/cli_serve.h"

#include "app/app_context.h"
#include "app/instance_channel.h"
#include "app/resident_engine.h"
#include "app/run_alerts.h"
#include "app/tool_commands.h"
#include "cli/cli_commands.h"
#include "cli/cli_journal.h"
#include "cli/cli_progress.h"
#include "cli/cli_runs.h"
#include "settings/save_settings.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <optional>

int CommandServe(TAppContext& context, const std::atomic<bool>& stopRequested, QTextStream& err) {
    QEventLoop loop;
    // The schedule's runs are serve's own; the journal tells of every run.
    context.ScheduledRunStarter = TRunStarter::rsServe;
    TServeJournal journal(context.Events(), err);
    // Nobody watches serve: its failures and overdue profiles reach the desktop.
    std::optional<TRunAlerts> alerts;
    if (context.History())
        alerts.emplace(context, TRunAlerts::THooks{});
    TResidentHooks hooks;
    hooks.Quit = [&loop] { loop.quit(); };
    TResidentEngine engine(context, hooks);
    QString error;
    if (!engine.ListenChannel(error)) {
        err << "norvane-backup-cli: the instance channel cannot be opened: " << error << '\n';
        // If the channel cannot be opened, serve ends before the engine is started, with the
        // folder-held status.
        return kExitFolderHeld;
    }
    // serve's log is its error output: every reason a pass could not save.
    QObject::connect(&context.Saver(), &TSaveSettings::PassFailed, &loop, [&err](const QString& cause) {
        err << "norvane-backup-cli: " << cause << '\n';
        err.flush();
    });
    engine.StartAfterLoading();
    engine.FinishStart();

    bool signalled = false;
    QTimer poll;
    poll.setInterval(50);
    // The stop flag is an atomic that nothing signals, so it is polled every 50 ms. Once it is
    // set, the loop ends and signalled selects the interrupted status.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (stopRequested.load()) {
            signalled = true;
            loop.quit();
        }
    });
    poll.start();
    // A stop that arrived during start-up skips the loop and still counts as interrupted.
    if (!stopRequested.load())
        loop.exec();
    else
        signalled = true;
    poll.stop();
    // Shutdown runs however the loop ended, whether the engine quit it or a stop was requested.
    engine.Shutdown();
    return signalled ? kExitInterrupted : kExitOk;
}

int ForwardRuns(const QString& dataFolder, const QStringList& uids, bool onlyScan, bool entries, bool confirmDeletions,
                bool newTarget, const std::atomic<bool>& stopRequested, QTextStream& out, QTextStream& err) {
    QJsonObject ask;
    ask.insert(QStringLiteral("onlyScan"), onlyScan);
    ask.insert(QStringLiteral("entries"), entries);
    ask.insert(QStringLiteral("confirmDeletions"), confirmDeletions);
    ask.insert(QStringLiteral("newTarget"), newTarget);
    ask.insert(QStringLiteral("uids"), QJsonArray::fromStringList(uids));
    // Progress lines only for a terminal: on a pipe the final texts stand alone.
    TTerminalLines progress;
    ask.insert(QStringLiteral("progress"), progress.Enabled());
    // The request text is one line of compact JSON with six keys: onlyScan, entries,
    // confirmDeletions, newTarget, uids and progress.
    const TInstanceRecord request{kInstanceCliRuns, QJsonDocument(ask).toJson(QJsonDocument::Compact)};
    return ForwardToHolder(dataFolder, request, QStringLiteral("does not take runs; nothing was run"),
                           [&stopRequested] { return stopRequested.load(); }, out, err, &progress);
}

int ForwardToHolder(const QString& dataFolder, const TInstanceRecord& request, const QString& refusal,
                    const std::function<bool()>& stopRequested, QTextStream& out, QTextStream& err,
                    TTerminalLines* progress) {
    // The holder may still be starting: it gets a few seconds to answer.
    QString error;
    std::function<void(const TInstanceRecord&)> onProgress;
    if (progress)
        onProgress = [progress](const TInstanceRecord& record) {
            progress->Show(QString::fromUtf8(record.Text).split(QLatin1Char('\n')));
        };
    const auto answer =
        SendToInstance(InstanceChannelName(dataFolder), request, 5000, stopRequested, &error, onProgress);
    if (progress)
        progress->Clear();
    // With no answer, error holds the cause given by SendToInstance, and the refusal phrase
    // finishes the sentence before it.
    if (!answer) {
        err << "norvane-backup-cli: the data folder " << QDir::toNativeSeparators(dataFolder)
            << " is in use by another running instance that " << refusal << " (" << error << ")\n";
        return kExitFolderHeld;
    }
    // The record's kind and text are decoded into the same answer shape that the in-process
    // commands print.
    const TToolAnswer reply = DecodeToolAnswer(static_cast<int>(answer->Kind), answer->Text);
    out << reply.Out;
    err << reply.Err;
    return reply.Status;
}
