/*
 * Parses the tool's command line into a TCliOptions and checks each command's arguments. Help is
 * looked for first, anywhere after the program name. Next come the "--" options that precede the
 * command, then a path check of the data folder. The rest is handled by command: some only have
 * their argument count checked, while others take out their own flags and keep just the UIDs in
 * Arguments. Every failure returns nothing and leaves a message in error, and restore hands its
 * arguments whole to ParseRestoreArguments.
 */
#include "cli/cli_options.h"

#include "cli/cli_restore.h"
#include "util/path_rule.h"

namespace {

// A path of the command line that the program could not keep as it is: the
// path rule's faults, and bytes that are not UTF-8 (the files are opened
// through Qt, which takes paths as UTF-8).
std::optional<QString> CommandLinePathFault(const QString& path) {
    // Of PathFault's results only control characters and broken text are refused here; every other
    // result passes to the next check.
    switch (PathFault(path, false)) {
    case TPathFault::pfControl: return QStringLiteral("the path holds a zero byte or another control character");
    case TPathFault::pfBrokenText: return QStringLiteral("the path is not valid text");
    default: break;
    }
    // This is checked after the path rule, so a control character is reported first even when the
    // path also has escaped bytes.
    if (HasEscapedBytes(path))
        return QStringLiteral("the path is not valid UTF-8");
    return std::nullopt;
}

} // namespace

QString CliUsage() {
    return QStringLiteral("usage: norvane-backup-cli [--data-dir DIR] list\n"
                          "       norvane-backup-cli [--data-dir DIR] export [--with-password] UID\n"
                          "       norvane-backup-cli [--data-dir DIR] analyse [--entries] UID...\n"
                          "       norvane-backup-cli [--data-dir DIR] run [--confirm-deletions] [--new-target] UID...\n"
                          "       norvane-backup-cli [--data-dir DIR] import FILE|-\n"
                          "       norvane-backup-cli [--data-dir DIR] delete UID...\n"
                          "       norvane-backup-cli [--data-dir DIR] serve\n"
                          "       norvane-backup-cli [--data-dir DIR] versions UID\n"
                          "       norvane-backup-cli [--data-dir DIR] find UID MASK\n"
                          "       norvane-backup-cli [--data-dir DIR] restore UID [--version N|YYYYMMDDhhmmss] [--to FOLDER]\n"
                          "                          [--existing skip|both|newer|replace] [--dry-run] [PATH...]\n"
                          "       norvane-backup-cli [--data-dir DIR] history [UID] [--limit N] [--json]\n"
                          "       norvane-backup-cli [--data-dir DIR] history --entries RUN-ID [--json]\n"
                          "       norvane-backup-cli -h|--help|--version\n"
                          "--entries prints status<TAB>path per entry; in the path \\\\, \\t, \\n, \\r and \\xHH\n"
                          "stand for a backslash, control characters and bytes that are not UTF-8.\n"
                          "--confirm-deletions lets a sync run delete most of a storage folder, where it\n"
                          "would otherwise stop before changing anything and end with status 1.\n"
                          "--new-target lets a run use storage folders it does not recognise as the\n"
                          "backup's own (missing, without its marker, another profile's, on another\n"
                          "drive), making and marking them; without it such a run stops first.\n"
                          "--with-password puts an archive profile's password (scrambled) into the export;\n"
                          "without it the export only says that the profile has one.\n");
}

std::optional<TCliOptions> ParseCliOptions(const QStringList& args, QString& error) {
    TCliOptions options;
    // Asked for after a command too ("run --help"), where it cannot be a UID
    // or a file anyone means.
    if (args.mid(1).contains(QLatin1String("-h")) || args.mid(1).contains(QLatin1String("--help"))) {
        options.Help = true;
        return options;
    }
    // Options before the command start with "--", and args[0] is the program itself, so the scan
    // starts at 1. A single-dash word such as "-x" ends the scan and is then taken as the command,
    // which ends in "unknown command".
    int i = 1;
    while (i < args.size() && args[i].startsWith(QLatin1String("--"))) {
        // A "--data-dir" with no word after it fails this test and falls through to the
        // unknown-option branch. The word after it is taken as the folder even when it starts with
        // "--".
        if (args[i] == QLatin1String("--data-dir") && i + 1 < args.size()) {
            options.DataDir = args[i + 1];
            i += 2;
        } else if (args[i].startsWith(QLatin1String("--data-dir="))) {
            // 11 is the length of "--data-dir=", so "--data-dir=/srv/b" keeps "/srv/b" and a bare
            // "--data-dir=" keeps an empty folder.
            options.DataDir = args[i].mid(11);
            ++i;
        } else if (args[i] == QLatin1String("--version")) {
            // --version returns at once, so any command or options after it are not looked at.
            options.Version = true;
            return options;
        } else {
            error = QStringLiteral("unknown option: %1").arg(args[i]);
            return std::nullopt;
        }
    }
    if (i >= args.size()) {
        error = QStringLiteral("no command given");
        return std::nullopt;
    }
    // The data folder is checked only once a command is known, so "no command given" is reported
    // before a bad data folder.
    if (const auto fault = CommandLinePathFault(options.DataDir)) {
        error = QStringLiteral("--data-dir: %1").arg(*fault);
        return std::nullopt;
    }
    options.Command = args[i++];
    options.Arguments = args.mid(i);
    if (options.Command == QLatin1String("list")) {
        if (!options.Arguments.isEmpty()) {
            error = QStringLiteral("list takes no arguments");
            return std::nullopt;
        }
    } else if (options.Command == QLatin1String("export")) {
        // removeAll takes out every copy of the flag wherever it stands, so exactly one word must
        // remain, and a remaining word that starts with "--" is refused.
        options.WithPassword = options.Arguments.removeAll(QStringLiteral("--with-password")) > 0;
        if (options.Arguments.size() != 1 || options.Arguments.first().startsWith(QLatin1String("--"))) {
            error = QStringLiteral("export takes exactly one UID (and --with-password)");
            return std::nullopt;
        }
    } else if (options.Command == QLatin1String("import")) {
        if (options.Arguments.size() != 1) {
            error = QStringLiteral("import takes exactly one file (- for standard input)");
            return std::nullopt;
        }
        // The one argument is checked as a path even when it is "-".
        if (const auto fault = CommandLinePathFault(options.Arguments.first())) {
            error = QStringLiteral("import FILE: %1").arg(*fault);
            return std::nullopt;
        }
    } else if (options.Command == QLatin1String("delete")) {
        if (options.Arguments.isEmpty()) {
            error = QStringLiteral("delete takes at least one UID");
            return std::nullopt;
        }
    } else if (options.Command == QLatin1String("versions")) {
        if (options.Arguments.size() != 1) {
            error = QStringLiteral("versions takes exactly one UID");
            return std::nullopt;
        }
    } else if (options.Command == QLatin1String("find")) {
        // Only the counts are checked here; the UID and mask of find, like the UID of versions,
        // are not looked at.
        if (options.Arguments.size() != 2) {
            error = QStringLiteral("find takes a UID and a mask");
            return std::nullopt;
        }
    } else if (options.Command == QLatin1String("restore")) {
        // Checked whole by ParseRestoreArguments.
        auto restore = ParseRestoreArguments(options.Arguments, error);
        if (!restore)
            return std::nullopt;
        options.Restore = std::move(*restore);
    } else if (options.Command == QLatin1String("serve")) {
        if (!options.Arguments.isEmpty()) {
            error = QStringLiteral("serve takes no arguments");
            return std::nullopt;
        }
    } else if (options.Command == QLatin1String("analyse") || options.Command == QLatin1String("run")) {
        // analyse and run share this loop, but each accepts only its own flags. So "run --entries"
        // or "analyse --new-target" reach the unknown-option branch.
        const bool analyse = options.Command == QLatin1String("analyse");
        QStringList uids;
        for (const QString& argument : options.Arguments) {
            if (analyse && argument == QLatin1String("--entries")) {
                options.Entries = true;
            } else if (!analyse && argument == QLatin1String("--confirm-deletions")) {
                options.ConfirmDeletions = true;
            } else if (!analyse && argument == QLatin1String("--new-target")) {
                options.NewTarget = true;
            } else if (argument.startsWith(QLatin1String("--"))) {
                error = QStringLiteral("unknown option for %1: %2").arg(options.Command, argument);
                return std::nullopt;
            } else {
                // Flags and UIDs may be mixed in any order, and a UID given twice is kept twice.
                uids << argument;
            }
        }
        if (uids.isEmpty()) {
            error = QStringLiteral("%1 takes at least one UID").arg(options.Command);
            return std::nullopt;
        }
        // Arguments keeps only the UIDs, in the order they were given.
        options.Arguments = uids;
    } else if (options.Command == QLatin1String("history")) {
        QStringList uids;
        for (int k = 0; k < options.Arguments.size(); ++k) {
            const QString& argument = options.Arguments[k];
            // Both value options need a following word. The check comes before the branches, so a
            // trailing "--limit" or "--entries" fails with this message.
            const bool takesValue = argument == QLatin1String("--limit") || argument == QLatin1String("--entries");
            if (takesValue && k + 1 >= options.Arguments.size()) {
                error = QStringLiteral("%1 needs a number").arg(argument);
                return std::nullopt;
            }
            if (argument == QLatin1String("--json")) {
                options.Json = true;
            } else if (argument == QLatin1String("--limit")) {
                bool ok = false;
                // ++k consumes the value word so that it is not read as a UID. toInt fails on text
                // such as "ten", and zero or a negative number is refused, which keeps 0 meaning
                // every run is kept.
                options.HistoryLimit = options.Arguments[++k].toInt(&ok);
                if (!ok || options.HistoryLimit <= 0) {
                    error = QStringLiteral("--limit needs a positive number: %1").arg(options.Arguments[k]);
                    return std::nullopt;
                }
            } else if (argument == QLatin1String("--entries")) {
                bool ok = false;
                // The run ID is read as a 64-bit number. Only positive IDs are accepted, because 0
                // means no run's entries were asked for.
                options.EntriesOfRun = options.Arguments[++k].toLongLong(&ok);
                if (!ok || options.EntriesOfRun <= 0) {
                    error = QStringLiteral("--entries needs a run ID: %1").arg(options.Arguments[k]);
                    return std::nullopt;
                }
            } else if (argument.startsWith(QLatin1String("--"))) {
                error = QStringLiteral("unknown option for history: %1").arg(argument);
                return std::nullopt;
            } else {
                uids << argument;
            }
        }
        // "history A B" fails because it has two UIDs, and "history --entries 7 A" and "history
        // --entries 7 --limit 3" fail because --entries must stand alone. "history A --limit 3
        // --json" passes, and --json is allowed with either form.
        if (uids.size() > 1 || (options.EntriesOfRun > 0 && (!uids.isEmpty() || options.HistoryLimit > 0))) {
            error = QStringLiteral("history takes at most one UID, or --entries RUN-ID alone");
            return std::nullopt;
        }
        options.Arguments = uids;
    } else {
        error = QStringLiteral("unknown command: %1").arg(options.Command);
        return std::nullopt;
    }
    return options;
}
