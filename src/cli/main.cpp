#include "app/app_context.h"
#include "app/app_paths.h"
#include "app/data_folder_lock.h"
#include "app/instance_channel.h"
#include "app/load_report.h"
#include "app/settings_loader.h"
#include "cli/cli_changes.h"
#include "cli/cli_commands.h"
#include "cli/cli_history.h"
#include "cli/cli_options.h"
#include "cli/cli_restore.h"
#include "cli/cli_runs.h"
#include "cli/cli_serve.h"
#include "cli/cli_signals.h"
#include "scheduler/schedule.h"
#include "scheduler/schedule_clock.h"
#include "util/native_path.h"
#include "util/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <optional>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile stdoutFile, stderrFile;
    stdoutFile.open(stdout, QIODevice::WriteOnly);
    stderrFile.open(stderr, QIODevice::WriteOnly);
    QTextStream out(&stdoutFile), err(&stderrFile);

    QString error;
    // The arguments as their bytes: a locale's decoding would turn bytes that
    // are not UTF-8 into U+FFFD, another path than the one given.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << PathFromNative(argv[i]);
    const auto options = ParseCliOptions(arguments, error);
    if (!options) {
        err << "norvane-backup-cli: " << error << '\n' << CliUsage();
        return kExitUsage;
    }
    if (options->Help || options->Version) {
        out << (options->Help ? CliUsage() : QStringLiteral("norvane-backup-cli %1\n").arg(BuildVersionText()));
        return 0;
    }

    bool portable = false;
    TAppPaths paths = DefaultAppPaths(&portable);
    if (!options->DataDir.isEmpty())
        paths.DataFolder = QDir(options->DataDir).absolutePath() + QLatin1Char('/');
    // The history is only read: no lock, no settings.
    if (options->Command == QLatin1String("history")) {
        const int status = CommandHistory(paths.DataFolder, *options, out, err);
        out.flush();
        err.flush();
        return status;
    }
    const bool runs = options->Command == QLatin1String("analyse") || options->Command == QLatin1String("run");
    const bool serve = options->Command == QLatin1String("serve");
    const bool onlyScan = options->Command == QLatin1String("analyse");
    const bool importing = options->Command == QLatin1String("import");
    const bool deleting = options->Command == QLatin1String("delete");
    // A restore holds the folder too: no run of the profile may start meanwhile.
    const bool restoring = options->Command == QLatin1String("restore");
    const bool writes = runs || serve || importing || deleting || restoring;

    // The file to import is read first: a name the holder of the folder may
    // not see the same way, or standard input.
    QByteArray importFile;
    if (importing) {
        auto bytes = ReadImportFile(options->Arguments.first(), error);
        if (!bytes) {
            err << "norvane-backup-cli: " << error << '\n';
            err.flush();
            return kExitUsage;
        }
        importFile = std::move(*bytes);
    }

    // Whoever will write the settings holds the data folder first; list and
    // export only read.
    // Runs and serve end on SIGINT/SIGTERM in their own way; the other commands keep the default.
    std::optional<TStopSignals> stopSignals;
    if (runs || serve || restoring)
        stopSignals.emplace();
    TDataFolderLock lock;
    if (writes) {
        TDataFolderLock::State state = lock.TryTake(paths.DataFolder);
        // A lock file deleted under a running instance can be taken again,
        // but that instance still answers on its channel: it holds the folder.
        if (!serve && state == TDataFolderLock::State::Taken &&
            InstanceAnswers(InstanceChannelName(paths.DataFolder))) {
            lock.Release();
            state = TDataFolderLock::State::Held;
        }
        switch (state) {
        case TDataFolderLock::State::Taken: break;
        case TDataFolderLock::State::Held:
            if (serve) {
                err << "norvane-backup-cli: the data folder " << QDir::toNativeSeparators(paths.DataFolder)
                    << " is in use by another running instance\n";
                err.flush();
                return kExitFolderHeld;
            } else {
                const int status =
                    importing  ? ForwardImport(paths.DataFolder, importFile, options->Arguments.first(), out, err)
                    : deleting ? ForwardDelete(paths.DataFolder, options->Arguments, out, err)
                    : restoring ? ForwardRestore(paths.DataFolder, options->Restore, stopSignals->Requested(), out, err)
                               : ForwardRuns(paths.DataFolder, options->Arguments, onlyScan, options->Entries,
                                             options->ConfirmDeletions, options->NewTarget, stopSignals->Requested(),
                                             out, err);
                out.flush();
                err.flush();
                return status;
            }
        case TDataFolderLock::State::Unavailable:
            if (serve) {
                err << "norvane-backup-cli: " << lock.ErrorText() << '\n';
                err.flush();
                return kExitFolderHeld;
            }
            break; // nobody can write there; the run or the save reports what fails
        }
    }

    TAppContext context(paths);
    context.Options.PortableMode = portable;
    context.SetKeyring(std::make_unique<TSystemKeyring>());
    // list and export only read: nothing they do may write the settings.
    context.ReadOnly = !writes;
    if (lock.IsTaken())
        context.SetDataFolderLock(&lock);
    if (serve)
        if (auto clock = ScheduleClockFromEnvironment())
            context.Schedule().SetClock(std::move(clock));
    if (const QString unreadable = LoadAllSettings(context); !unreadable.isEmpty()) {
        // Half a file must not pass for the settings: nothing is listed,
        // run or served from it, and nothing is written.
        err << "norvane-backup-cli: the settings cannot be read, so nothing was done: " << unreadable << '\n';
        err.flush();
        return kExitRunError;
    }
    // Told on every start, serve's too: the file keeps what was skipped until it is mended.
    for (const QString& skipped : LoadSkipTexts(context.LoadSkips))
        err << "norvane-backup-cli: Backup.ini: " << skipped << '\n';
    err.flush();

    // The holder of the folder records the runs it makes.
    if (lock.IsTaken() && (runs || serve))
        context.StartHistory();
    int status = kExitUsage;
    if (options->Command == QLatin1String("list"))
        status = CommandList(context, out);
    else if (options->Command == QLatin1String("export"))
        status = CommandExport(context, options->Arguments.first(), options->WithPassword, out, err);
    else if (runs)
        status = CommandRuns(context, options->Arguments, onlyScan, options->Entries, options->ConfirmDeletions,
                             options->NewTarget, stopSignals->Requested(), out, err);
    else if (importing)
        status = CommandImport(context, importFile, options->Arguments.first(), out, err);
    else if (deleting)
        status = CommandDelete(context, options->Arguments, out, err);
    else if (serve)
        status = CommandServe(context, stopSignals->Requested(), err);
    else if (options->Command == QLatin1String("versions"))
        status = CommandVersions(context, options->Arguments.first(), out, err);
    else if (options->Command == QLatin1String("find"))
        status = CommandFind(context, options->Arguments.first(), options->Arguments.at(1), out, err);
    else if (restoring)
        status = CommandRestore(context, options->Restore, stopSignals->Requested(), out, err);
    out.flush();
    err.flush();
    return status;
}
