/*
 * Keeps a history of runs in an SQLite file: one row per run in runs, and that run's changed
 * entries in entries, numbered by seq. OpenChecked decides whether a file can be used. An empty
 * file is given the schema. A file with this program's mark and schema version is used as it is.
 * Any other file is Unusable, and the writer renames it, with its journal files, out of the way
 * and starts a new one. Add writes a run, its entries and the retention cleanup in a single
 * transaction. Readers use Runs, Run, Changes, SameCauseSinceSuccess and LastSuccess, which return
 * nothing while no file is open.
 */
#include "history/history_store.h"

#include <QDateTime>
#include <QFileInfo>

#include "os/file_ops.h"
#include "util/native_path.h"

#include <sqlite3.h>

#include <limits>

namespace {

// Tables: one row per run, and the changed entries of each run.
const char* const kSchema = R"sql(
CREATE TABLE runs (
    id INTEGER PRIMARY KEY,
    profile_uid TEXT NOT NULL,
    title TEXT NOT NULL,
    kind TEXT NOT NULL,
    starter TEXT NOT NULL,
    started INTEGER NOT NULL,
    ended INTEGER NOT NULL,
    analysis_only INTEGER NOT NULL,
    result TEXT NOT NULL,
    copied_files INTEGER NOT NULL,
    copied_bytes INTEGER NOT NULL,
    deleted_files INTEGER NOT NULL,
    deleted_bytes INTEGER NOT NULL,
    left_out_files INTEGER NOT NULL,
    left_out_bytes INTEGER NOT NULL,
    error_text TEXT NOT NULL,
    entries_not_kept INTEGER NOT NULL
);
CREATE INDEX runs_by_profile ON runs (profile_uid, id);
CREATE TABLE entries (
    run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
    seq INTEGER NOT NULL,
    status TEXT NOT NULL,
    outcome TEXT NOT NULL,
    path BLOB NOT NULL,
    PRIMARY KEY (run_id, seq)
) WITHOUT ROWID;
)sql";

// The order here is the column order ReadRun reads by position (0 to 16), so the two must change
// together.
const char* const kRunColumns =
    "id, profile_uid, title, kind, starter, started, ended, analysis_only, result, copied_files, copied_bytes, "
    "deleted_files, deleted_bytes, left_out_files, left_out_bytes, error_text, entries_not_kept";

// With a connection, this is its last message; when open failed before one existed, it is the
// generic text for the code.
QString SqlError(sqlite3* db, int code) {
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

// The codes that say the file is not a usable history, as opposed to a
// passing condition (busy, out of memory, a full disk).
bool FileIsUnusable(int code) {
    // Extended result codes are on (OpenChecked turns them on), so the low byte carries the
    // primary code. SQLITE_IOERR_NOMEM also has SQLITE_IOERR as its low byte, but it is a memory
    // shortage, so it is excluded.
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_CANTOPEN ||
           primary == SQLITE_PERM || primary == SQLITE_AUTH || primary == SQLITE_READONLY ||
           (primary == SQLITE_IOERR && code != SQLITE_IOERR_NOMEM);
}

// Owns one prepared statement and finalizes it on destruction, so it cannot be copied. It keeps
// the first error from preparing, binding or stepping. Once it has failed, Step returns that error
// instead of running, so a caller only needs to check the step result.
class TStatement {
public:
    TStatement(sqlite3* db, const char* sql) : fDb(db) { fCode = sqlite3_prepare_v2(db, sql, -1, &fStmt, nullptr); }
    ~TStatement() { sqlite3_finalize(fStmt); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    // ROW and DONE also count as healthy. Only a failure ever replaces fCode.
    bool Ok() const { return fCode == SQLITE_OK || fCode == SQLITE_ROW || fCode == SQLITE_DONE; }
    int Code() const { return fCode; }
    void Bind(int i, qint64 value) { Keep(sqlite3_bind_int64(fStmt, i, value)); }
    void Bind(int i, const QString& text) {
        const QByteArray bytes = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, because bytes is destroyed when this method
        // returns.
        Keep(sqlite3_bind_text(fStmt, i, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
    }
    // The path column is NOT NULL, so binding a null pointer would bind NULL and make the entry
    // insert fail.
    void BindBlob(int i, const QByteArray& bytes) {
        // An empty blob is still a blob, not NULL.
        Keep(sqlite3_bind_blob(fStmt, i, bytes.isEmpty() ? "" : bytes.constData(), static_cast<int>(bytes.size()),
                               SQLITE_TRANSIENT));
    }
    // SQLITE_ROW, SQLITE_DONE or an error code (kept).
    int Step() {
        // A statement that failed to prepare (fStmt null) or to bind is never stepped.
        if (!Ok())
            return fCode;
        const int code = sqlite3_step(fStmt);
        if (code != SQLITE_ROW && code != SQLITE_DONE)
            fCode = code;
        return code;
    }
    // Lets the entries insert be reused row after row. fCode is not cleared, so an earlier failure
    // still stands.
    void Reset() {
        sqlite3_reset(fStmt);
        sqlite3_clear_bindings(fStmt);
    }
    // Column indexes are 0-based, while Bind positions are 1-based.
    qint64 Int(int column) const { return sqlite3_column_int64(fStmt, column); }
    QString Text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(fStmt, column)),
                                 sqlite3_column_bytes(fStmt, column));
    }
    QByteArray Blob(int column) const {
        // An empty or NULL blob gives a null pointer and 0 bytes, so the result is an empty
        // QByteArray.
        const void* data = sqlite3_column_blob(fStmt, column);
        return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(fStmt, column));
    }
    QString Error() const { return SqlError(fDb, fCode); }

private:
    // Only the first failure is kept, so the error reported is the earliest cause.
    void Keep(int code) {
        if (code != SQLITE_OK && Ok())
            fCode = code;
    }
    sqlite3* fDb;
    sqlite3_stmt* fStmt = nullptr;
    int fCode = SQLITE_OK;
};

// Runs every statement in sql. why is set only on failure; the message SQLite allocated is always
// freed.
int Exec(sqlite3* db, const char* sql, QString& why) {
    char* message = nullptr;
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK)
        why = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(code));
    sqlite3_free(message);
    return code;
}

// The first column of the first row of sql; code set on failure.
qint64 QueryInt(sqlite3* db, const char* sql, int& code, QString& why) {
    TStatement statement(db, sql);
    // A query that gives no row yields 0 with code SQLITE_OK.
    const int step = statement.Step();
    if (step == SQLITE_ROW) {
        code = SQLITE_OK;
        return statement.Int(0);
    }
    code = step == SQLITE_DONE ? SQLITE_OK : step;
    if (code != SQLITE_OK)
        why = statement.Error();
    return 0;
}

// Times are stored as milliseconds since the epoch and read back as UTC.
TRunRecord ReadRun(const TStatement& row) {
    TRunRecord run;
    run.Id = row.Int(0);
    run.ProfileUID = row.Text(1);
    run.Title = row.Text(2);
    run.Kind = row.Text(3);
    // An unknown starter name leaves Starter at its value in a fresh record.
    StarterFromName(row.Text(4), run.Starter);
    run.Started = QDateTime::fromMSecsSinceEpoch(row.Int(5), Qt::UTC);
    run.Ended = QDateTime::fromMSecsSinceEpoch(row.Int(6), Qt::UTC);
    run.AnalysisOnly = row.Int(7) != 0;
    if (!ResultFromName(row.Text(8), run.Result))
        run.Result = TRunResult::rrErrors; // a word of a later version: not shown as a success
    run.Tally.CopiedFiles = row.Int(9);
    run.Tally.CopiedBytes = row.Int(10);
    run.Tally.DeletedFiles = row.Int(11);
    run.Tally.DeletedBytes = row.Int(12);
    run.Tally.LeftOutFiles = row.Int(13);
    run.Tally.LeftOutBytes = row.Int(14);
    run.ErrorText = row.Text(15);
    run.Tally.ChangesNotKept = row.Int(16);
    return run;
}

// Anything at the path, a link included; a path that cannot be examined counts as taken.
bool Exists(const QString& path) { return os::StatusOf(PathToNative(path)).kind != os::PathKind::Missing; }

} // namespace

THistoryStore::THistoryStore(QString path) : fPath(std::move(path)) {}

THistoryStore::~THistoryStore() { Close(); }

void THistoryStore::Close() {
    if (!fDb)
        return;
    sqlite3_close_v2(fDb);
    fDb = nullptr;
}

// Ok means usable. Unusable means the file is not a history this program can use, so the writer
// may set it aside. Failed covers passing conditions and a reader meeting an empty file; these
// never lead to renaming.
THistoryStore::TOpened THistoryStore::OpenChecked(bool create, QString& why) {
    Close();
    // Readers open read-only, so they can never create or change the file. NOFOLLOW refuses a path
    // that is a symbolic link. NOMUTEX relies on one thread at a time using the store.
    const int flags = (create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    // SQLite can hand back a handle even when open fails. SqlError reads its message, and Close
    // then frees it.
    int code = sqlite3_open_v2(PathToNative(fPath).c_str(), &fDb, flags, nullptr);
    if (code != SQLITE_OK) {
        why = SqlError(fDb, code);
        Close();
        return FileIsUnusable(code) ? TOpened::Unusable : TOpened::Failed;
    }
    // FileIsUnusable needs extended codes to set SQLITE_IOERR_NOMEM apart from real I/O errors.
    sqlite3_extended_result_codes(fDb, 1);
    // A reader may hold the file for a moment; the writer waits that long, never longer.
    sqlite3_busy_timeout(fDb, 2000);
    // SQLite opens files lazily, so this first read is where a file that is not a database fails,
    // for example with SQLITE_NOTADB.
    const qint64 tables = QueryInt(fDb, "SELECT count(*) FROM sqlite_master", code, why);
    if (code != SQLITE_OK) {
        Close();
        return FileIsUnusable(code) ? TOpened::Unusable : TOpened::Failed;
    }
    const qint64 application = QueryInt(fDb, "PRAGMA application_id", code, why);
    const qint64 version = code == SQLITE_OK ? QueryInt(fDb, "PRAGMA user_version", code, why) : 0;
    if (code != SQLITE_OK) {
        Close();
        return FileIsUnusable(code) ? TOpened::Unusable : TOpened::Failed;
    }
    // No tables, no mark and version 0 is what a newly made, empty file looks like.
    if (tables == 0 && application == 0 && version == 0) {
        if (!create) {
            why = QStringLiteral("the file holds no history");
            Close();
            return TOpened::Failed;
        }
        if (!CreateSchema(why)) {
            Close();
            return TOpened::Failed;
        }
        return TOpened::Ok;
    }
    // For example, a file with user_version 2 when kSchemaVersion is 1 is Unusable. The writer
    // then sets it aside rather than reading it with the wrong schema.
    if (application != kApplicationId || version != kSchemaVersion) {
        why = application != kApplicationId ? QStringLiteral("the file is not a history of this program")
                                            : QStringLiteral("the history has schema version %1, this program knows %2")
                                                  .arg(version)
                                                  .arg(kSchemaVersion);
        Close();
        return TOpened::Unusable;
    }
    if (!create)
        return TOpened::Ok; // a reader meets damage where it reads, and says so
    // The writer finds damage anywhere in the file now, once, rather than
    // half-way through storing a run.
    TStatement check(fDb, "PRAGMA quick_check(1)");
    // quick_check(1) returns the single row "ok", or stops at the first problem it finds and
    // returns that.
    if (check.Step() != SQLITE_ROW || check.Text(0) != QLatin1String("ok")) {
        why = check.Ok() ? QStringLiteral("the file is damaged: %1").arg(check.Text(0)) : check.Error();
        Close();
        return TOpened::Unusable;
    }
    QString ignored;
    // foreign_keys is a per-connection setting. It must be on for ON DELETE CASCADE to remove the
    // entries of runs that retention drops. Failures here do not stop the open.
    Exec(fDb, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", ignored);
    return TOpened::Ok;
}

// auto_vacuum takes effect only if it is set before the first table is created, which is why it
// comes before the schema script.
bool THistoryStore::CreateSchema(QString& why) {
    // Incremental vacuum lets the writer give back the pages that dropped runs freed.
    if (Exec(fDb, "PRAGMA auto_vacuum=INCREMENTAL", why) != SQLITE_OK ||
        Exec(fDb, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", why) != SQLITE_OK)
        return false;
    // The schema and the mark are written in one transaction. If it fails, the file still has no
    // tables and zero ids, so the next open treats it as new again.
    const QByteArray script = QByteArray("BEGIN;") + kSchema +
                              QStringLiteral("PRAGMA application_id=%1; PRAGMA user_version=%2; COMMIT;")
                                  .arg(kApplicationId)
                                  .arg(kSchemaVersion)
                                  .toLatin1();
    if (Exec(fDb, script.constData(), why) != SQLITE_OK) {
        QString ignored;
        Exec(fDb, "ROLLBACK", ignored);
        return false;
    }
    return true;
}

bool THistoryStore::SetAside(const QString& why, THistorySetAside& setAside, QString& error) {
    Close();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    // For example, if History.sqlite.damaged-<stamp> is taken, the loop tries
    // History.sqlite.damaged-<stamp>-2, then -3, and so on, until it finds a free name.
    QString target = fPath + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; Exists(target); ++n)
        target = fPath + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    // The link itself is moved when the name is one; nothing is followed.
    std::string failure;
    // A missing file has nothing to move and still counts as set aside. RenameNoReplace never
    // overwrites an existing target.
    if (Exists(fPath) &&
        os::RenameNoReplace(PathToNative(fPath), PathToNative(target), failure) != os::RenameResult::Ok) {
        error = QStringLiteral("%1 could not be set aside: %2").arg(fPath, QString::fromStdString(failure));
        return false;
    }
    // Journal files belong to the file they came with.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString from = fPath + QLatin1String(suffix);
        if (Exists(from))
            os::RenameNoReplace(PathToNative(from), PathToNative(target + QLatin1String(suffix)), failure);
    }
    // setAside is filled in only on success, which is what Happened() checks.
    setAside.NewPath = target;
    setAside.Cause = why;
    return true;
}

// A Failed open is reported without touching the file. Only an Unusable file is set aside, and the
// open is then tried exactly once more.
bool THistoryStore::OpenForWriting(THistorySetAside& setAside, QString& error) {
    QString why;
    switch (OpenChecked(true, why)) {
    case TOpened::Ok: return true;
    case TOpened::Failed: error = QStringLiteral("%1: %2").arg(fPath, why); return false;
    case TOpened::Unusable: break;
    }
    if (!SetAside(why, setAside, error))
        return false;
    QString again;
    if (OpenChecked(true, again) != TOpened::Ok) {
        error = QStringLiteral("%1: %2").arg(fPath, again);
        Close();
        return false;
    }
    return true;
}

bool THistoryStore::OpenForReading(QString& error) {
    // A missing file gets a plain message here, before the read-only open would fail with an
    // SQLite error.
    if (!QFileInfo::exists(fPath)) {
        error = QStringLiteral("%1: no run has been recorded").arg(fPath);
        return false;
    }
    QString why;
    if (OpenChecked(false, why) != TOpened::Ok) {
        error = QStringLiteral("%1: %2").arg(fPath, why);
        return false;
    }
    return true;
}

// BEGIN IMMEDIATE takes the write lock at the start, so waiting for it happens before anything is
// written. Any later failure rolls back everything, so a run is never stored without its entries
// or its cleanup. code returns the SQLite code so Add can classify the failure.
bool THistoryStore::Insert(TRunRecord& run, const THistoryRetention& retention, const QDateTime& now, int& code,
                           QString& why) {
    code = Exec(fDb, "BEGIN IMMEDIATE", why);
    if (code != SQLITE_OK)
        return false;
    // Returns false so that each failure path can simply return fail(...).
    auto fail = [&](int failed, const QString& text) {
        code = failed;
        why = text;
        QString ignored;
        Exec(fDb, "ROLLBACK", ignored);
        return false;
    };
    {
        TStatement insert(fDb, "INSERT INTO runs (profile_uid, title, kind, starter, started, ended, analysis_only, "
                               "result, copied_files, copied_bytes, deleted_files, deleted_bytes, left_out_files, "
                               "left_out_bytes, error_text, entries_not_kept) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
        const TRunTally& tally = run.Tally;
        insert.Bind(1, run.ProfileUID);
        insert.Bind(2, run.Title);
        insert.Bind(3, run.Kind);
        insert.Bind(4, StarterName(run.Starter));
        insert.Bind(5, run.Started.toMSecsSinceEpoch());
        insert.Bind(6, run.Ended.toMSecsSinceEpoch());
        insert.Bind(7, run.AnalysisOnly ? 1 : 0);
        insert.Bind(8, ResultName(run.Result));
        insert.Bind(9, tally.CopiedFiles);
        insert.Bind(10, tally.CopiedBytes);
        insert.Bind(11, tally.DeletedFiles);
        insert.Bind(12, tally.DeletedBytes);
        insert.Bind(13, tally.LeftOutFiles);
        insert.Bind(14, tally.LeftOutBytes);
        insert.Bind(15, run.ErrorText);
        insert.Bind(16, tally.ChangesNotKept);
        if (insert.Step() != SQLITE_DONE)
            return fail(insert.Code(), insert.Error());
    }
    // id is INTEGER PRIMARY KEY, so the rowid is the run's id. Both the entries and the caller
    // need it.
    run.Id = sqlite3_last_insert_rowid(fDb);
    {
        TStatement entry(fDb, "INSERT INTO entries (run_id, seq, status, outcome, path) VALUES (?1, ?2, ?3, ?4, ?5)");
        // These arrays are indexed by the enum value, so their order must match the declaration
        // order of TChangeKind and TChangeOutcome.
        const QString kinds[] = {ChangeKindName(TChangeKind::ckNew), ChangeKindName(TChangeKind::ckModified),
                                 ChangeKindName(TChangeKind::ckDelete)};
        const QString outcomes[] = {ChangeOutcomeName(TChangeOutcome::coPlanned),
                                    ChangeOutcomeName(TChangeOutcome::coDone),
                                    ChangeOutcomeName(TChangeOutcome::coFailed)};
        qint64 seq = 0;
        for (const TRunChange& change : run.Tally.Changes) {
            entry.Bind(1, run.Id);
            // seq starts at 1 and follows the order of Changes, which Changes() restores with
            // ORDER BY seq.
            entry.Bind(2, ++seq);
            entry.Bind(3, kinds[static_cast<int>(change.Kind)]);
            entry.Bind(4, outcomes[static_cast<int>(change.Outcome)]);
            entry.BindBlob(5, change.Path);
            if (entry.Step() != SQLITE_DONE)
                return fail(entry.Code(), entry.Error());
            entry.Reset();
        }
    }
    bool dropped = false;
    {
        // The profile's oldest runs beyond what the retention keeps.
        TStatement drop(fDb, retention.KeepDays > 0
                                 ? "DELETE FROM runs WHERE profile_uid = ?1 AND started < ?2"
                                 : "DELETE FROM runs WHERE profile_uid = ?1 AND id <= (SELECT id FROM runs WHERE "
                                   "profile_uid = ?1 ORDER BY id DESC LIMIT 1 OFFSET ?2)");
        drop.Bind(1, run.ProfileUID);
        if (retention.KeepDays > 0)
            drop.Bind(2, now.addDays(-retention.KeepDays).toMSecsSinceEpoch());
        else
            drop.Bind(2, THistoryRetention::kKeptRuns);
        if (drop.Step() != SQLITE_DONE)
            return fail(drop.Code(), drop.Error());
        // Rows removed by the cascade are not counted; any run removed is enough to start a
        // vacuum.
        dropped = sqlite3_changes(fDb) > 0;
    }
    code = Exec(fDb, "COMMIT", why);
    if (code != SQLITE_OK)
        return fail(code, why);
    // Pages freed by dropped runs go back to the file system.
    QString ignored;
    // This runs after the commit and outside the transaction; its failure does not undo the stored
    // run.
    if (dropped)
        Exec(fDb, "PRAGMA incremental_vacuum", ignored);
    return true;
}

// Opens the file on first use. A passing failure such as busy or a full disk is reported and
// leaves the file in place. A failure that shows the file is unusable sets it aside and retries
// exactly once on a new file. The retry's open writes into none, so setAside keeps the first move.
bool THistoryStore::Add(TRunRecord& run, const THistoryRetention& retention, const QDateTime& now,
                        THistorySetAside& setAside, QString& error) {
    if (!fDb && !OpenForWriting(setAside, error))
        return false;
    int code = SQLITE_OK;
    QString why;
    if (Insert(run, retention, now, code, why))
        return true;
    if (!FileIsUnusable(code)) {
        error = QStringLiteral("%1: %2").arg(fPath, why);
        return false;
    }
    // Damage found while writing: the file goes aside and the run starts a new one.
    if (!SetAside(why, setAside, error))
        return false;
    THistorySetAside none;
    if (!OpenForWriting(none, error))
        return false;
    if (!Insert(run, retention, now, code, why)) {
        error = QStringLiteral("%1: %2").arg(fPath, why);
        return false;
    }
    return true;
}

// Returns an empty list, with error untouched, while no file is open. In SQLite, LIMIT -1 means no
// limit, which is what a limit of 0 becomes.
std::vector<TRunRecord> THistoryStore::Runs(const QString& profileUID, int limit, QString& error) const {
    std::vector<TRunRecord> runs;
    if (!fDb)
        return runs;
    const QByteArray sql = QByteArray("SELECT ") + kRunColumns + " FROM runs" +
                           (profileUID.isEmpty() ? "" : " WHERE profile_uid = ?1") + " ORDER BY id DESC LIMIT ?2";
    TStatement query(fDb, sql.constData());
    if (!profileUID.isEmpty())
        query.Bind(1, profileUID);
    query.Bind(2, limit > 0 ? limit : -1);
    int code;
    while ((code = query.Step()) == SQLITE_ROW)
        runs.push_back(ReadRun(query));
    if (code != SQLITE_DONE)
        error = query.Error();
    return runs;
}

// False with an empty error means there is no run with that id; false with an error means the
// query failed.
bool THistoryStore::Run(qint64 id, TRunRecord& run, QString& error) const {
    if (!fDb)
        return false;
    const QByteArray sql = QByteArray("SELECT ") + kRunColumns + " FROM runs WHERE id = ?1";
    TStatement query(fDb, sql.constData());
    query.Bind(1, id);
    const int code = query.Step();
    if (code == SQLITE_ROW) {
        run = ReadRun(query);
        return true;
    }
    if (code != SQLITE_DONE)
        error = query.Error();
    return false;
}

// Found is set only when the run's row exists. Unknown status or outcome names leave the defaults
// of a fresh TRunChange.
THistoryChanges THistoryStore::Changes(qint64 runId, QString& error) const {
    THistoryChanges result;
    TRunRecord run;
    if (!Run(runId, run, error))
        return result;
    result.Found = true;
    result.NotKept = run.Tally.ChangesNotKept;
    TStatement query(fDb, "SELECT status, outcome, path FROM entries WHERE run_id = ?1 ORDER BY seq");
    query.Bind(1, runId);
    int code;
    while ((code = query.Step()) == SQLITE_ROW) {
        TRunChange change;
        ChangeKindFromName(query.Text(0), change.Kind);
        ChangeOutcomeFromName(query.Text(1), change.Outcome);
        change.Path = query.Blob(2);
        result.Changes.push_back(std::move(change));
    }
    if (code != SQLITE_DONE)
        error = query.Error();
    return result;
}

// Walks the profile's earlier runs that were not analyses, newest first, up to kKeptRuns of them.
// It answers false at the first success it meets, and true at the first run with the same result
// whose starter IsUnattended accepts. Example, newest first: same result by an unattended starter,
// then a success gives true. A success first gives false.
bool THistoryStore::SameCauseSinceSuccess(const TRunRecord& run, QString& error) const {
    if (!fDb)
        return false;
    TStatement query(fDb, "SELECT result, starter FROM runs WHERE profile_uid = ?1 AND id < ?2 AND analysis_only = 0 "
                          "ORDER BY id DESC LIMIT ?3");
    query.Bind(1, run.ProfileUID);
    // A run not yet stored (Id 0) is compared with every kept run.
    query.Bind(2, run.Id > 0 ? run.Id : std::numeric_limits<qint64>::max());
    query.Bind(3, THistoryRetention::kKeptRuns);
    const QString cause = ResultName(run.Result);
    const QString success = ResultName(TRunResult::rrSuccess);
    int code;
    while ((code = query.Step()) == SQLITE_ROW) {
        const QString result = query.Text(0);
        if (result == success)
            return false;
        TRunStarter starter = TRunStarter::rsUser;
        if (result == cause && StarterFromName(query.Text(1), starter) && IsUnattended(starter))
            return true;
    }
    if (code != SQLITE_DONE)
        error = query.Error();
    return false;
}

// Picks the newest successful run by id rather than by end time. Returns an invalid QDateTime when
// no file is open or there is no such run.
QDateTime THistoryStore::LastSuccess(const QString& profileUID, QString& error) const {
    if (!fDb)
        return {};
    TStatement query(fDb, "SELECT ended FROM runs WHERE profile_uid = ?1 AND result = ?2 AND analysis_only = 0 "
                          "ORDER BY id DESC LIMIT 1");
    query.Bind(1, profileUID);
    query.Bind(2, ResultName(TRunResult::rrSuccess));
    const int code = query.Step();
    if (code == SQLITE_ROW)
        return QDateTime::fromMSecsSinceEpoch(query.Int(0), Qt::UTC);
    if (code != SQLITE_DONE)
        error = query.Error();
    return {};
}
