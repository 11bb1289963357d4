#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <memory>
#include <vector>

// Who started a run.
enum class TRunStarter { rsUser, rsSchedule, rsCommandLine, rsServe, rsInstance };

// How a run ended.
enum class TRunResult { rrSuccess, rrErrors, rrStopped, rrHeldBack, rrDriveMissing, rrRefused };

// What a run meant to do with one entry, and what became of it.
enum class TChangeKind { ckNew, ckModified, ckDelete };
enum class TChangeOutcome { coPlanned, coDone, coFailed };

struct TRunChange {
    TChangeKind Kind = TChangeKind::ckNew;
    TChangeOutcome Outcome = TChangeOutcome::coPlanned;
    QByteArray Path; // the entry's full path, its bytes as the file system has them

    bool operator==(const TRunChange&) const = default;
};

// What a worker counts of its run as it works: only the worker writes it,
// and it is read on the main thread once the worker has reached its end.
struct TRunTally {
    // A run keeps this many changed entries; the rest are only counted.
    static constexpr qsizetype kChangesKept = 10000;

    qint64 CopiedFiles = 0;
    qint64 CopiedBytes = 0;
    qint64 DeletedFiles = 0;
    qint64 DeletedBytes = 0;
    qint64 LeftOutFiles = 0;
    qint64 LeftOutBytes = 0;
    std::vector<TRunChange> Changes;
    qint64 ChangesNotKept = 0;

    // Keeps the change while fewer than kChangesKept are kept; counts it otherwise.
    void AddChange(TRunChange change) {
        if (static_cast<qsizetype>(Changes.size()) < kChangesKept)
            Changes.push_back(std::move(change));
        else
            ++ChangesNotKept;
    }
    bool operator==(const TRunTally&) const = default;
};

// One run as the history keeps it.
struct TRunRecord {
    qint64 Id = 0; // given by the history when stored
    QString ProfileUID;
    QString Title;
    QString Kind; // "sync", "zip" or "folderzip"
    TRunStarter Starter = TRunStarter::rsUser;
    QDateTime Started; // UTC
    QDateTime Ended;   // UTC
    bool AnalysisOnly = false;
    TRunResult Result = TRunResult::rrSuccess;
    QString ErrorText;
    TRunTally Tally;
};

using TRunRecordPtr = std::shared_ptr<const TRunRecord>;
Q_DECLARE_METATYPE(TRunRecordPtr)

// The words that name the values in the history file, the command line's
// output and the journal; stable, never translated.
QString StarterName(TRunStarter starter);
QString ResultName(TRunResult result);
QString ChangeKindName(TChangeKind kind);
QString ChangeOutcomeName(TChangeOutcome outcome);
// The value a word names; false for a word that names none.
bool StarterFromName(const QString& name, TRunStarter& starter);
bool ResultFromName(const QString& name, TRunResult& result);
bool ChangeKindFromName(const QString& name, TChangeKind& kind);
bool ChangeOutcomeFromName(const QString& name, TChangeOutcome& outcome);
// A result that should reach the user: errors, held back, drive missing, refused.
bool IsFailure(TRunResult result);
// A run nobody watched start: the schedule, serve, the command line, another instance.
bool IsUnattended(TRunStarter starter);
// A result an unattended run alerts the user of: errors, held back, drive missing.
bool IsAlerted(TRunResult result);
