// The tool's history command: the runs the data folder's history holds, as
// lines and as JSON, and one run's entries; read without ever changing it.

#include "cli_sandbox.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The one profile of the data folder. The history filter and the JSON's profileUid are checked
// against it.
const char kUid[] = "SNK202401020304051234";

class CliHistoryTest : public ::testing::Test {
protected:
    // Writes a Backup.ini with a BOM and CRLF lines: one sync profile "Docs" from src/ to dst/.
    // dst is not created here.
    void SetUp() override {
        QDir().mkpath(sandbox.file("data"));
        QDir().mkpath(sandbox.file("src"));
        QByteArray ini = "\xEF\xBB\xBF[SyncList]\r\n";
        ini += QByteArray(kUid) + "=Docs\r\n[" + kUid + "_st]\r\nDelToRecycle=0\r\n[" + kUid + "]\r\nf1_1=" +
               sandbox.file("src/").toUtf8() + "\r\nf2_1=" + sandbox.file("dst/").toUtf8() + "\r\n";
        sandbox.writeFile("data/Backup.ini", ini);
    }
    TestSandbox sandbox;
};

TEST_F(CliHistoryTest, RunsAreListedNewestFirstWithTheirEntries) {
    // No run yet: nothing listed, and no file made by reading.
    CliOutcome none = RunCliApart(sandbox, {"history"});
    EXPECT_EQ(none.status, 0) << none.err.toStdString();
    EXPECT_TRUE(none.out.isEmpty());
    // Reading the history must not create its database.
    EXPECT_FALSE(QFile::exists(sandbox.file("data/History.sqlite")));

    sandbox.writeFile("src/a.txt", "alpha");
    sandbox.writeFile(QStringLiteral("src/tab\there.txt"), "b");
    // One analysis and one run give exactly two history rows. The run is listed first.
    ASSERT_EQ(RunCliApart(sandbox, {"analyse", kUid}).status, 0);
    ASSERT_EQ(RunCliApart(sandbox, {"run", kUid}).status, 0);

    const CliOutcome lines = RunCliApart(sandbox, {"history"});
    ASSERT_EQ(lines.status, 0) << lines.err.toStdString();
    const QList<QByteArray> rows = lines.out.trimmed().split('\n');
    ASSERT_EQ(rows.size(), 2);
    const QList<QByteArray> newest = rows[0].split('\t');
    // A row has 15 tab-separated fields. Only fields 3 to 10 are checked here.
    ASSERT_EQ(newest.size(), 15) << rows[0].toStdString();
    EXPECT_EQ(newest[3], "success");
    EXPECT_EQ(newest[4], "sync");
    EXPECT_EQ(newest[5], "command-line");
    EXPECT_EQ(newest[6], "run");
    EXPECT_EQ(newest[7], kUid);
    EXPECT_EQ(newest[8], "Docs");
    EXPECT_EQ(newest[9], "2"); // files copied
    // The bytes copied are "alpha" (5) plus "b" (1): 6.
    EXPECT_EQ(newest[10], "6"); // bytes copied
    // The older row is the analysis.
    EXPECT_EQ(rows[1].split('\t')[6], "analysis");

    // Filtered by UID and limited to one run, so only the newest, the real run, is left.
    const CliOutcome limited = RunCliApart(sandbox, {"history", kUid, "--limit", "1", "--json"});
    ASSERT_EQ(limited.status, 0) << limited.err.toStdString();
    const QJsonArray runs = QJsonDocument::fromJson(limited.out).array();
    ASSERT_EQ(runs.size(), 1);
    const QJsonObject run = runs[0].toObject();
    EXPECT_EQ(run["result"].toString(), "success");
    EXPECT_EQ(run["profileUid"].toString(), kUid);
    EXPECT_EQ(run["copiedFiles"].toInt(), 2);
    EXPECT_FALSE(run["analysisOnly"].toBool());
    // A UID with no runs gives an empty JSON array, not an error.
    EXPECT_TRUE(QJsonDocument::fromJson(RunCliApart(sandbox, {"history", "ZIP000", "--json"}).out).array().isEmpty());

    // The run's id from the JSON is what --entries takes.
    const QString id = QString::number(run["id"].toInteger());
    const CliOutcome entries = RunCliApart(sandbox, {"history", "--entries", id});
    ASSERT_EQ(entries.status, 0) << entries.err.toStdString();
    QList<QByteArray> entryLines = entries.out.trimmed().split('\n');
    // Sorted, because the order of a run's entries is not checked.
    std::sort(entryLines.begin(), entryLines.end());
    ASSERT_EQ(entryLines.size(), 2);
    EXPECT_EQ(entryLines[0], "new\tdone\t" + sandbox.file("src/a.txt").toUtf8());
    // A name with a tab stays on its line, escaped.
    EXPECT_EQ(entryLines[1], "new\tdone\t" + sandbox.file("src/tab\\there.txt").toUtf8());

    const CliOutcome json = RunCliApart(sandbox, {"history", "--entries", id, "--json"});
    const QJsonObject object = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(object["entries"].toArray().size(), 2);
    // entriesNotKept of 0 means every entry of the run was stored.
    EXPECT_EQ(object["entriesNotKept"].toInt(), 0);

    const CliOutcome unknown = RunCliApart(sandbox, {"history", "--entries", "999"});
    // A run id the history does not hold gives status 2 and is named in the error.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.contains("999"));
}

TEST_F(CliHistoryTest, BadArgumentsAndAnUnreadableHistoryAreRefused) {
    // Each bad use of history is refused with status 2 and a message: a zero limit, a limit
    // without a number, two UIDs, a non-numeric or extra argument after --entries, and an unknown
    // option.
    for (const QStringList& args : {QStringList{"history", "--limit", "0"}, QStringList{"history", "--limit"},
                                    QStringList{"history", "A", "B"}, QStringList{"history", "--entries", "x"},
                                    QStringList{"history", "--entries", "3", "SNK"}, QStringList{"history", "--bogus"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliOutcome outcome = RunCliApart(sandbox, args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_FALSE(outcome.err.isEmpty());
    }
    // 4096 bytes of 'z' are no SQLite database. Reading gives status 1 and names the file.
    sandbox.writeFile("data/History.sqlite", QByteArray(4096, 'z'));
    const CliOutcome damaged = RunCliApart(sandbox, {"history"});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_TRUE(damaged.err.contains("History.sqlite")) << damaged.err.toStdString();
    // Only the holder of the folder sets a file aside; a reader leaves it.
    EXPECT_EQ(sandbox.readFile("data/History.sqlite"), QByteArray(4096, 'z'));

    // The next run, which holds the folder, sets it aside and records itself.
    sandbox.writeFile("src/a.txt", "alpha");
    // A run gets status 0 even with a damaged history. Afterwards exactly one
    // History.sqlite.damaged-* file exists, and history lists a single line, this run.
    const CliOutcome run = RunCliApart(sandbox, {"run", kUid});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(QDir(sandbox.file("data")).entryList({"History.sqlite.damaged-*"}).size(), 1);
    EXPECT_EQ(RunCliApart(sandbox, {"history"}).out.count('\n'), 1);
}

} // namespace
