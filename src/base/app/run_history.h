#pragma once

#include "history/history_store.h"
#include "history/run_record.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class TEngineEvents;
class THistoryWriter;

// The run history of a data folder, kept by the program that holds the
// folder's lock: every run the engine reports as ended goes to the writer,
// which stores it off the main thread. Main thread.
class TRunHistory : public QObject {
    Q_OBJECT
public:
    // Subscribes to events; the file is dataFolder + "History.sqlite".
    TRunHistory(TEngineEvents& events, const QString& dataFolder, int keepDays);
    // Stores what was handed over (waiting a few seconds at most).
    ~TRunHistory() override;

    QString Path() const { return fPath; }
    void SetKeepDays(int keepDays);
    // Waits until every run ended so far is stored or waitMs has passed.
    bool Flush(int waitMs);

    // When the profile's last successful run ended, as the history knows it
    // (invalid when it knows none); read once from the file, then kept up
    // to date as runs are stored.
    QDateTime LastSuccess(const QString& profileUID);

signals:
    // The history was set aside or a run could not be stored: the text for
    // the user, also sent as the engine's notice.
    void Problem(const QString& text);
    // A run was stored (or could not be); sameCauseBefore: an earlier
    // unattended run of its profile since its last success ended the same way.
    void RunStored(const TRunRecordPtr& run, bool sameCauseBefore);

private:
    void Tell(const QString& text);
    TEngineEvents& fEvents;
    QString fPath;
    std::unique_ptr<THistoryWriter> fWriter;
    QHash<QString, QDateTime> fLastSuccess;
    bool fLastSuccessRead = false;
};
