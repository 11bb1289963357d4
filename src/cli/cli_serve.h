#pragma once

#include <QStringList>
#include <QTextStream>

#include <atomic>
#include <functional>

class TAppContext;
struct TInstanceRecord;
class TTerminalLines;

// The engine resident without windows: holds the instance channel, arms the
// schedule, obeys forwarded command lines and the tool's runs, saves every
// 120 s, until SIGINT/SIGTERM (which stop the running task as Stop does) or
// "/CLOSE". The caller holds the data folder's lock and has loaded the
// settings. Returns the exit status.
int CommandServe(TAppContext& context, const std::atomic<bool>& stopRequested, QTextStream& err);

// A run or analysis handed to the running instance that holds the data
// folder: prints what a local run would and returns its exit status, or
// kExitFolderHeld with a message when no instance takes the runs.
int ForwardRuns(const QString& dataFolder, const QStringList& uids, bool onlyScan, bool entries, bool confirmDeletions,
                bool newTarget, const std::atomic<bool>& stopRequested, QTextStream& out, QTextStream& err);

// A request handed to the running instance that holds the data folder:
// prints its answer and returns the status it gave, or kExitFolderHeld with a
// message (the holder "does not take ...", refusal says what) when no
// instance answers. stopRequested, when set, is polled while waiting; the
// progress the holder sends meanwhile is drawn on progress when given.
int ForwardToHolder(const QString& dataFolder, const TInstanceRecord& request, const QString& refusal,
                    const std::function<bool()>& stopRequested, QTextStream& out, QTextStream& err,
                    TTerminalLines* progress = nullptr);
