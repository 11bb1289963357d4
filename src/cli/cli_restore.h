#pragma once

#include "app/restore_commands.h"

#include <QStringList>
#include <QTextStream>

#include <atomic>
#include <optional>

class TAppContext;

// The arguments of "restore": UID [--version V] [--to FOLDER] [--existing
// RULE] [--dry-run] [--] [PATH...]; empty with error set when they are not valid.
std::optional<TRestoreCommandArgs> ParseRestoreArguments(const QStringList& arguments, QString& error);

int CommandVersions(TAppContext& context, const QString& uid, QTextStream& out, QTextStream& err);
int CommandFind(TAppContext& context, const QString& uid, const QString& mask, QTextStream& out, QTextStream& err);
// The restore where the tool holds the data folder, with its progress line on a terminal.
int CommandRestore(TAppContext& context, const TRestoreCommandArgs& args, const std::atomic<bool>& stopRequested,
                   QTextStream& out, QTextStream& err);
// The same handed to the running instance that holds the data folder.
int ForwardRestore(const QString& dataFolder, const TRestoreCommandArgs& args,
                   const std::atomic<bool>& stopRequested, QTextStream& out, QTextStream& err);
