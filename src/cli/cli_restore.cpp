/*
 * Parses the restore command's arguments and runs the restore tool commands, either in this
 * process or by handing them to the running instance that holds the data folder. versions and find
 * print an answer that is already finished. restore starts a command that reports back through a
 * callback, so CommandRestore runs an event loop until that callback quits it. Meanwhile the loop
 * passes on stop requests and shows the progress line. Each function returns the answer's status
 * after its texts are printed.
 */
#include "cli/cli_restore.h"

#include "app/instance_record.h"
#include "cli/cli_progress.h"
#include "cli/cli_serve.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>

namespace {

// Both texts are written even when they are empty, and the answer's status becomes the exit
// status.
int Print(const TToolAnswer& answer, QTextStream& out, QTextStream& err) {
    out << answer.Out;
    err << answer.Err;
    return answer.Status;
}

} // namespace

std::optional<TRestoreCommandArgs> ParseRestoreArguments(const QStringList& arguments, QString& error) {
    TRestoreCommandArgs args;
    // After "--" every word is a UID or a path, so a path that starts with "--" can be given.
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Takes the next word as the option's value and moves i past it. At the end of the list it
        // sets error and fails instead.
        const auto value = [&](QString& into) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a value").arg(argument);
                return false;
            }
            into = arguments[++i];
            return true;
        };
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument == QLatin1String("--version")) {
            if (!value(args.Version))
                return std::nullopt;
        } else if (!optionsEnded && argument == QLatin1String("--to")) {
            QString folder;
            if (!value(folder))
                return std::nullopt;
            // The folder as the tool works with it: absolute, whatever the holder's current folder is.
            args.To = UnescapedPathArgument(QDir(folder).absolutePath());
            if (args.To.isEmpty()) {
                error = QStringLiteral("--to needs a folder");
                return std::nullopt;
            }
        } else if (!optionsEnded && argument == QLatin1String("--existing")) {
            if (!value(args.Existing))
                return std::nullopt;
            TExistingRule rule;
            // The rule is parsed only to check it; args keeps the text as it was given.
            if (!ParseExistingRule(args.Existing, rule)) {
                error = QStringLiteral("--existing takes skip, both, newer or replace, not %1").arg(args.Existing);
                return std::nullopt;
            }
        } else if (!optionsEnded && argument == QLatin1String("--dry-run")) {
            args.DryRun = true;
        } else if (!optionsEnded && argument.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unknown option for restore: %1").arg(argument);
            return std::nullopt;
        } else if (args.Uid.isEmpty()) {
            args.Uid = argument;
        } else {
            args.Paths << UnescapedPathArgument(argument);
        }
    }
    if (args.Uid.isEmpty()) {
        error = QStringLiteral("restore takes a UID");
        return std::nullopt;
    }
    return args;
}

int CommandVersions(TAppContext& context, const QString& uid, QTextStream& out, QTextStream& err) {
    return Print(VersionsCommand(context, uid), out, err);
}

int CommandFind(TAppContext& context, const QString& uid, const QString& mask, QTextStream& out, QTextStream& err) {
    return Print(FindCommand(context, uid, mask), out, err);
}

int CommandRestore(TAppContext& context, const TRestoreCommandArgs& args, const std::atomic<bool>& stopRequested,
                   QTextStream& out, QTextStream& err) {
    TToolAnswer answer;
    bool finished = false;
    QEventLoop loop;
    std::unique_ptr<TRestoreCommand> command = TRestoreCommand::Start(
        context, args,
        [&](TToolAnswer result) {
            answer = std::move(result);
            finished = true;
            loop.quit();
        },
        answer);
    // A null command means Start did not start it; answer then holds what Start wrote into it, and
    // that is printed.
    if (!command)
        return Print(answer, out, err);
    {
        TTerminalLines terminal;
        QTimer poll;
        poll.setInterval(100);
        // Every 100 ms the stop request is passed on and the progress line is redrawn. Stop is
        // called on every tick after the flag is set, until the command ends.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (stopRequested.load())
                command->Stop();
            terminal.Show({command->ProgressLine()});
        });
        poll.start();
        // If the callback has already set finished, the loop is not entered.
        if (!finished)
            loop.exec();
        // The line is erased before the answer is printed, so only the final texts remain on the
        // terminal.
        terminal.Clear();
    }
    return Print(answer, out, err);
}

int ForwardRestore(const QString& dataFolder, const TRestoreCommandArgs& args,
                   const std::atomic<bool>& stopRequested, QTextStream& out, QTextStream& err) {
    TTerminalLines progress;
    // The request carries the arguments and whether this terminal can show progress. The same
    // TTerminalLines draws the progress lines that come back.
    const TInstanceRecord request{kInstanceCliRestore, EncodeRestoreRequest(args, progress.Enabled())};
    // The refusal phrase completes the error message that is printed when the holder gives no
    // answer.
    return ForwardToHolder(dataFolder, request, QStringLiteral("does not take restores; nothing was restored"),
                           [&stopRequested] { return stopRequested.load(); }, out, err, &progress);
}
