// The run history file: what a run leaves in it, how it stays bounded, and
// what becomes of a file that is not a usable history.

#include "history/history_store.h"
#include "history/history_writer.h"

#include "qt_app.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fixed UTC start, so every timestamp below is an exact offset from it and compares equal after
// a round trip.
const QDateTime kStart = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);

// Each made run lasts 90 seconds with fixed counts; a result other than success also gets an error
// text, which the schema check reads back.
TRunRecord MakeRun(const QString& uid, const QDateTime& started, TRunResult result = TRunResult::rrSuccess) {
    TRunRecord run;
    run.ProfileUID = uid;
    run.Title = QStringLiteral("Profile ") + uid;
    run.Kind = QStringLiteral("sync");
    run.Starter = TRunStarter::rsSchedule;
    run.Started = started;
    run.Ended = started.addSecs(90);
    run.Result = result;
    run.Tally.CopiedFiles = 3;
    run.Tally.CopiedBytes = 3000;
    run.Tally.DeletedFiles = 1;
    run.Tally.DeletedBytes = 10;
    run.Tally.LeftOutFiles = 2;
    run.Tally.LeftOutBytes = 20;
    run.ErrorText = result == TRunResult::rrSuccess ? QString() : QStringLiteral("could not copy");
    return run;
}

// Runs sqlite3 (Debian's program) on the file; its standard output.
QString Sqlite3(const QString& file, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    // A failed start, a run longer than 20 seconds or a non-zero exit gives a marker string
    // holding sqlite3's error output, so the comparison in the test fails and shows why.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QStringLiteral("<sqlite3 failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class HistoryStoreTest : public ::testing::Test {
protected:
    HistoryStoreTest() { EnsureQtApp(); }
    QString File() const { return sandbox.file(THistoryStore::FileName()); }
    // Stores one run with run.Ended as the moment retention is counted from, so pruning depends
    // only on the made times; the set-aside report is kept in lastSetAside, and a failure prints
    // the store's error.
    bool Add(THistoryStore& store, TRunRecord run, THistoryRetention retention = {}) {
        THistorySetAside setAside;
        QString error;
        const bool stored = store.Add(run, retention, run.Ended, setAside, error);
        lastSetAside = setAside;
        EXPECT_TRUE(stored) << error.toStdString();
        return stored;
    }
    TestSandbox sandbox;
    THistorySetAside lastSetAside;
};

TEST_F(HistoryStoreTest, ARunReadsBackWithItsEntriesAndSqlite3OpensTheFile) {
    THistoryStore store(File());
    TRunRecord run = MakeRun(QStringLiteral("SNK1"), kStart, TRunResult::rrErrors);
    run.AnalysisOnly = true;
    // A Cyrillic title with quotes checks that text is stored and read back unchanged.
    run.Title = QStringLiteral("Фото \"дом\"");
    run.Tally.AddChange({TChangeKind::ckNew, TChangeOutcome::coDone, QByteArray("/src/a.txt")});
    // A path whose bytes are not UTF-8, and then an empty path, check that paths are kept as raw
    // bytes.
    run.Tally.AddChange({TChangeKind::ckDelete, TChangeOutcome::coFailed, QByteArray("/dst/\xff\xfe name")});
    run.Tally.AddChange({TChangeKind::ckModified, TChangeOutcome::coPlanned, QByteArray()});
    ASSERT_TRUE(Add(store, run));
    // Closed before a second store opens the same file to read it.
    store.Close();

    THistoryStore reader(File());
    QString error;
    ASSERT_TRUE(reader.OpenForReading(error)) << error.toStdString();
    const auto runs = reader.Runs({}, 0, error);
    ASSERT_EQ(runs.size(), 1u);
    const TRunRecord& back = runs[0];
    EXPECT_GT(back.Id, 0);
    EXPECT_EQ(back.ProfileUID, run.ProfileUID);
    EXPECT_EQ(back.Title, run.Title);
    EXPECT_EQ(back.Kind, run.Kind);
    EXPECT_EQ(back.Starter, run.Starter);
    EXPECT_EQ(back.Started, run.Started);
    EXPECT_EQ(back.Ended, run.Ended);
    EXPECT_TRUE(back.AnalysisOnly);
    EXPECT_EQ(back.Result, TRunResult::rrErrors);
    EXPECT_EQ(back.ErrorText, run.ErrorText);
    // Runs returns the counts without the change list, so the expected tally has its changes
    // cleared; the changes are read only through Changes with the run's id.
    TRunTally counts = run.Tally;
    counts.Changes.clear();
    EXPECT_EQ(back.Tally, counts);
    const THistoryChanges changes = reader.Changes(back.Id, error);
    EXPECT_TRUE(changes.Found);
    EXPECT_EQ(changes.Changes, run.Tally.Changes);
    // An id with no run behind it reports Found as false.
    EXPECT_FALSE(reader.Changes(back.Id + 1, error).Found);
    reader.Close();

    // Another program reads the same file: the schema the README gives, WAL mode, bytes kept.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/install-deps.sh installs it)";
    EXPECT_EQ(Sqlite3(File(), "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(Sqlite3(File(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Sqlite3(File(), "SELECT profile_uid, kind, starter, result, analysis_only, copied_files, "
                              "deleted_bytes, left_out_files, error_text FROM runs"),
              "SNK1|sync|schedule|errors|1|3|10|2|could not copy");
    // Paths are compared as hex, so the exact bytes are checked; the empty path gives an empty hex
    // field, hence the third row ending in a bar.
    EXPECT_EQ(Sqlite3(File(), "SELECT seq, status, outcome, hex(path) FROM entries ORDER BY seq"),
              QStringLiteral("1|new|done|%1\n2|delete|failed|%2\n3|modified|planned|")
                  .arg(QString::fromLatin1(QByteArray("/src/a.txt").toHex().toUpper()),
                       QString::fromLatin1(QByteArray("/dst/\xff\xfe name").toHex().toUpper())));
}

TEST_F(HistoryStoreTest, ARunKeepsTenThousandEntriesAndCountsTheRest) {
    TRunTally tally;
    for (int i = 0; i < TRunTally::kChangesKept + 25; ++i)
        tally.AddChange({TChangeKind::ckNew, TChangeOutcome::coDone, QByteArray::number(i)});
    ASSERT_EQ(tally.Changes.size(), static_cast<std::size_t>(TRunTally::kChangesKept));
    EXPECT_EQ(tally.ChangesNotKept, 25);
    // The last kept path is number kChangesKept - 1, so the first changes are kept and the 25
    // later ones are only counted.
    EXPECT_EQ(tally.Changes.back().Path, QByteArray::number(TRunTally::kChangesKept - 1));
}

TEST_F(HistoryStoreTest, EachProfileKeepsItsLastThousandRuns) {
    THistoryStore store(File());
    const int extra = 7;
    // kKeptRuns + 7 runs for SNK-A, one minute apart, each with one change, and three SNK-B runs
    // added during the first three rounds.
    for (int i = 0; i < THistoryRetention::kKeptRuns + extra; ++i) {
        TRunRecord run = MakeRun(QStringLiteral("SNK-A"), kStart.addSecs(i * 60));
        run.Tally.AddChange({TChangeKind::ckNew, TChangeOutcome::coDone, QByteArray::number(i)});
        ASSERT_TRUE(Add(store, run));
        if (i < 3)
            ASSERT_TRUE(Add(store, MakeRun(QStringLiteral("SNK-B"), kStart.addSecs(i * 60))));
    }
    QString error;
    const auto runs = store.Runs(QStringLiteral("SNK-A"), 0, error);
    ASSERT_EQ(runs.size(), static_cast<std::size_t>(THistoryRetention::kKeptRuns));
    // The oldest went, newest first remains; another profile's runs are its own.
    EXPECT_EQ(runs.back().Started, kStart.addSecs(extra * 60));
    EXPECT_EQ(runs.front().Started, kStart.addSecs((THistoryRetention::kKeptRuns + extra - 1) * 60));
    EXPECT_EQ(store.Runs(QStringLiteral("SNK-B"), 0, error).size(), 3u);
    // A limit of 5 with no profile gives five runs taken across all profiles.
    EXPECT_EQ(store.Runs({}, 5, error).size(), 5u);
    store.Close();
    // The entries of dropped runs went with them.
    if (!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        EXPECT_EQ(Sqlite3(File(), "SELECT count(*) FROM entries"), QString::number(THistoryRetention::kKeptRuns));
}

TEST_F(HistoryStoreTest, WithDaysSetAProfileKeepsTheRunsOfThoseDays) {
    THistoryStore store(File());
    THistoryRetention retention;
    retention.KeepDays = 10;
    // Thirty runs one day apart, each pruning against ten days as it is added.
    for (int day = 0; day < 30; ++day)
        ASSERT_TRUE(Add(store, MakeRun(QStringLiteral("SNK-A"), kStart.addDays(day)), retention));
    QString error;
    const auto runs = store.Runs(QStringLiteral("SNK-A"), 0, error);
    // Counted back from the last run's end: days 19 (90 s too old) to 29 remain.
    ASSERT_EQ(runs.size(), 10u);
    // The oldest run left started on day 20, so days 20 to 29 make the ten.
    EXPECT_EQ(runs.back().Started, kStart.addDays(20));
}

// A file that is not a usable history is moved aside, whole, and a new one
// takes the run.
TEST_F(HistoryStoreTest, AFileThatIsNoUsableHistoryIsSetAsideAndTheRunStored) {
    struct Case {
        const char* name;
        std::function<void(const QString& file)> spoil;
    };
    // 8192 bytes of 'x', with no database in them at all.
    const auto garbage = [](const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    };
    // Builds a real history of 200 runs with 20 changes of 100 bytes each, closes it, then applies
    // the damage; that size lets the truncation case require more than 16384 bytes before halving
    // the file.
    const auto validThen = [this](std::function<void(const QString&)> after) {
        return [this, after](const QString& file) {
            {
                THistoryStore store(file);
                for (int i = 0; i < 200; ++i) {
                    TRunRecord run = MakeRun(QStringLiteral("SNK-OLD"), kStart.addSecs(i));
                    for (int k = 0; k < 20; ++k)
                        run.Tally.AddChange({TChangeKind::ckNew, TChangeOutcome::coDone, QByteArray(100, 'p')});
                    Add(store, run);
                }
            }
            after(file);
        };
    };
    const std::vector<Case> cases{
        {"garbage", garbage},
        {"truncated", validThen([](const QString& file) {
             QFile f(file);
             ASSERT_GT(f.size(), 16384);
             ASSERT_TRUE(f.resize(f.size() / 2));
         })},
        {"header damaged", validThen([](const QString& file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(16); // the page size
             f.write("\x00\x03", 2);
         })},
        {"unknown schema", [](const QString& file) {
             // A database with a runs table but an unknown user_version; empty output means
             // sqlite3 succeeded.
             ASSERT_EQ(Sqlite3(file, "PRAGMA user_version=99; CREATE TABLE runs (x)"), "");
         }},
        {"another program's database", [](const QString& file) {
             ASSERT_EQ(Sqlite3(file, "CREATE TABLE notes (text)"), "");
         }},
        {"a folder in its place (unreadable as a file)", [](const QString& file) {
             // A folder at the file's path, with a child inside it.
             ASSERT_TRUE(QDir().mkpath(file + "/inside"));
         }},
        {"a link", [this](const QString& file) {
             // A symbolic link to a file in the fixture's sandbox that does not exist; 0 is
             // symlink's success return.
             ASSERT_EQ(::symlink(QFile::encodeName(sandbox.file("elsewhere.sqlite")).constData(),
                                 QFile::encodeName(file).constData()),
                       0);
         }},
    };
    const bool haveSqlite3 = !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The schema case and the other-program case need sqlite3 to build their file, so without
        // it they are skipped.
        if (!haveSqlite3 && (QByteArray(c.name).contains("schema") || QByteArray(c.name).contains("program")))
            continue;
        // Each case gets a sandbox of its own, so files set aside in one case never meet the next.
        TestSandbox own;
        const QString file = own.file(THistoryStore::FileName());
        c.spoil(file);
        // Listed after spoiling, so the spoiled entry itself counts as already there.
        const QStringList before = QDir(own.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

        THistoryStore store(file);
        ASSERT_TRUE(Add(store, MakeRun(QStringLiteral("SNK-NEW"), kStart)));
        ASSERT_TRUE(lastSetAside.Happened());
        EXPECT_FALSE(lastSetAside.Cause.isEmpty());
        EXPECT_TRUE(QFileInfo(lastSetAside.NewPath).fileName().startsWith("History.sqlite.damaged-"));
        // The set-aside path can be a dangling link, for which exists() is false, hence the
        // isSymLink check.
        EXPECT_TRUE(QFileInfo(lastSetAside.NewPath).exists() || QFileInfo(lastSetAside.NewPath).isSymLink());
        // Nothing was written through the link.
        EXPECT_FALSE(QFileInfo::exists(sandbox.file("elsewhere.sqlite")));
        QString error;
        const auto runs = store.Runs({}, 0, error);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].ProfileUID, "SNK-NEW");
        store.Close();
        // The old file is all there under its new name, the new one is a history.
        EXPECT_FALSE(QFileInfo(file).isSymLink());
        if (haveSqlite3) {
            EXPECT_EQ(Sqlite3(file, "SELECT profile_uid FROM runs"), "SNK-NEW");
        }
        // Only the new file and what was set aside (with its journal files) are there.
        const QStringList after = QDir(own.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        for (const QString& name : after)
            EXPECT_TRUE(before.contains(name) || name.startsWith("History.sqlite")) << name.toStdString();
    }
}

TEST_F(HistoryStoreTest, AReaderNeverMovesOrMakesAFile) {
    THistoryStore missing(File());
    QString error;
    // A missing file fails to open and is not created.
    EXPECT_FALSE(missing.OpenForReading(error));
    EXPECT_FALSE(QFileInfo::exists(File()));

    sandbox.writeFile(THistoryStore::FileName(), QByteArray(4096, 'x'));
    THistoryStore reader(File());
    // A file of 'x' bytes fails with a message, and its contents are left as they were.
    EXPECT_FALSE(reader.OpenForReading(error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(sandbox.readFile(THistoryStore::FileName()), QByteArray(4096, 'x'));
}

TEST_F(HistoryStoreTest, TheWriterStoresOffTheCallersThreadAndTellsOfASetAside) {
    // The existing file is garbage, so the writer's first store sets it aside.
    sandbox.writeFile(THistoryStore::FileName(), QByteArray(4096, 'x'));
    std::vector<THistorySetAside> setAside;
    std::mutex mutex;
    {
        THistoryWriter::THooks hooks;
        // The hook may be called off the test's thread, so the vector is guarded by the mutex.
        hooks.SetAside = [&](const THistorySetAside& news) {
            std::lock_guard lock(mutex);
            setAside.push_back(news);
        };
        THistoryWriter writer(File(), hooks);
        for (int i = 0; i < 5; ++i)
            writer.Add(std::make_shared<TRunRecord>(MakeRun(QStringLiteral("SNK-W"), kStart.addSecs(i))));
        // Flush, given 20000, must report true before the writer is destroyed at the end of the
        // block.
        EXPECT_TRUE(writer.Flush(20000));
    }
    // One set-aside for five runs: after the first, the file is a valid history.
    ASSERT_EQ(setAside.size(), 1u);
    THistoryStore reader(File());
    QString error;
    ASSERT_TRUE(reader.OpenForReading(error)) << error.toStdString();
    // All five runs are in the new file.
    EXPECT_EQ(reader.Runs({}, 0, error).size(), 5u);
}

} // namespace
