#pragma once

#include "history/run_record.h"

#include <QObject>
#include <QTextStream>

class TEngineEvents;

// serve's journal: one line on standard error when a run starts and one when
// it ends, each with the syslog priority prefix that systemd's journal reads
// ("<3>" errors and refused starts, "<4>" held back or drive missing, "<5>"
// stopped, "<6>" started and success), and the engine's notices as warnings.
class TServeJournal : public QObject {
    Q_OBJECT
public:
    TServeJournal(TEngineEvents& events, QTextStream& err);

    // The prefix a run's end line carries.
    static QString PriorityOf(TRunResult result);
    static QString StartLine(const TRunRecord& run);
    static QString EndLine(const TRunRecord& run);

private:
    void Write(const QString& line);
    QTextStream& fErr;
};
