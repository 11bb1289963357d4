#pragma once

#include "history/run_record.h"

#include <QString>

#include <vector>

struct sqlite3;

// How much history the writer keeps of each profile: its last kKeptRuns runs,
// or, when KeepDays is set, the runs of its last KeepDays days.
struct THistoryRetention {
    static constexpr int kKeptRuns = 1000;
    int KeepDays = 0;
};

// A history file that was set aside: its new name and why it was.
struct THistorySetAside {
    QString NewPath;
    QString Cause;
    bool Happened() const { return !NewPath.isEmpty(); }
};

// A run's changed entries as the history has them.
struct THistoryChanges {
    std::vector<TRunChange> Changes;
    qint64 NotKept = 0;
    bool Found = false;
};

// The run history file ("History.sqlite" beside Backup.ini). One connection;
// used by one thread at a time. The writer opens it with OpenForWriting and
// is the only one that changes it; readers open it with OpenForReading and
// never change or move it.
class THistoryStore {
public:
    static QString FileName() { return QStringLiteral("History.sqlite"); }
    // The schema this program writes (PRAGMA user_version) and the mark that
    // the file is this program's (PRAGMA application_id, "NVBH").
    static constexpr int kSchemaVersion = 1;
    static constexpr int kApplicationId = 0x4E564248;

    explicit THistoryStore(QString path);
    ~THistoryStore();
    THistoryStore(const THistoryStore&) = delete;
    THistoryStore& operator=(const THistoryStore&) = delete;

    // Opens the file for writing, making it when missing. A file that cannot
    // be opened or read, is damaged or has a schema this program does not
    // know is set aside under a new name (setAside tells where and why) and
    // a new one is made. False, with error, when no file can be written.
    bool OpenForWriting(THistorySetAside& setAside, QString& error);
    // Opens an existing file for reading; false with error when there is
    // none or it cannot be read as a history.
    bool OpenForReading(QString& error);
    bool IsOpen() const { return fDb != nullptr; }
    void Close();

    // Stores the run (its Id is set) and drops what the retention no longer
    // keeps of its profile; now is the moment the retention counts days back
    // from. A file found damaged while writing is set aside as at opening and
    // the run stored in a new one. False with error when it could not be stored.
    bool Add(TRunRecord& run, const THistoryRetention& retention, const QDateTime& now, THistorySetAside& setAside,
             QString& error);

    // The runs, newest first, without their changed entries: all of them or
    // one profile's (profileUID not empty), at most limit (0: no limit).
    std::vector<TRunRecord> Runs(const QString& profileUID, int limit, QString& error) const;
    // One run, without its changed entries; false when there is none with the id.
    bool Run(qint64 id, TRunRecord& run, QString& error) const;
    THistoryChanges Changes(qint64 runId, QString& error) const;
    // Whether an earlier unattended run of the run's profile, since its last
    // success, ended with the same result (so the user was alerted of it already).
    bool SameCauseSinceSuccess(const TRunRecord& run, QString& error) const;
    // When the profile's last successful run (not an analysis) ended; invalid when none is kept.
    QDateTime LastSuccess(const QString& profileUID, QString& error) const;

    const QString& Path() const { return fPath; }

private:
    enum class TOpened { Ok, Unusable, Failed };
    TOpened OpenChecked(bool create, QString& why);
    bool CreateSchema(QString& why);
    // Moves the file (and its journal files) out of the way.
    bool SetAside(const QString& why, THistorySetAside& setAside, QString& error);
    bool Insert(TRunRecord& run, const THistoryRetention& retention, const QDateTime& now, int& code,
                QString& why);

    QString fPath;
    sqlite3* fDb = nullptr;
};
