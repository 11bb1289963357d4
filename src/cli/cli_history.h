#pragma once

#include <QString>
#include <QTextStream>

struct TCliOptions;

// history [UID] [--limit N] [--json]: the runs the data folder's history
// holds, newest first; history --entries RUN-ID [--json]: one run's changed
// entries. Reads the file only: it never changes or moves it.
int CommandHistory(const QString& dataFolder, const TCliOptions& options, QTextStream& out, QTextStream& err);
