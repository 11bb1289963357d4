#pragma once

#include "app/restore_commands.h"

#include <QString>
#include <QStringList>

#include <optional>

// The parsed command line of norvane-backup-cli.
struct TCliOptions {
    QString DataDir;      // empty: the desktop program's rule
    QString Command;      // list, export, analyse, run, import, delete, serve
    QStringList Arguments;
    bool Entries = false; // analyse --entries
    // -h/--help or --version: answered on standard output, nothing else is done.
    bool Help = false;
    bool Version = false;
    // run --confirm-deletions: the runs go on where the mass-deletion guard would stop them.
    bool ConfirmDeletions = false;
    // restore: its arguments.
    TRestoreCommandArgs Restore;
    // history [UID] [--limit N] [--json] / history --entries RUN-ID [--json]
    int HistoryLimit = 0; // 0: every run kept
    bool Json = false;
    qint64 EntriesOfRun = 0; // > 0: the entries of this run
    // run --new-target: storage folders the runs do not recognise (missing,
    // unmarked, another profile's, on another drive) are taken as their new place.
    bool NewTarget = false;
    // export --with-password: the archive password goes into the export too.
    bool WithPassword = false;
};

// Empty with error set when the command line is not valid.
std::optional<TCliOptions> ParseCliOptions(const QStringList& args, QString& error);

QString CliUsage();
