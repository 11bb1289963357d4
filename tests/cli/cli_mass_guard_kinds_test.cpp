// The mass-deletion guard on real runs, beside plain deletions: a pair is
// judged on its own part of its storage folder (a nested pair's folder is
// that pair's), emptied files count as deletions, and a run that would
// replace most files at once (as a program that encrypts them would) is held
// back too. Held back, the storage listing (names, sizes, times) is
// unchanged; analyse says so with status 1; --confirm-deletions goes on.

#include "cli_sandbox.h"
#include "tree_check.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QByteArray kUid = "SNK202502030405061234";

struct TPair {
    QString source, storage; // relative to the sandbox
};

class CliMassGuardKinds : public ::testing::Test {
protected:
    void WriteSettings(const std::vector<TPair>& pairs, const QByteArray& extraKeys) {
        QByteArray ini = "\xEF\xBB\xBF[SyncList]\r\n" + kUid + "=Docs\r\n[" + kUid +
                         "_st]\r\nDelToRecycle=0\r\nAutoMode=0\r\n" + extraKeys + "[" + kUid + "]\r\n";
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const QByteArray n = QByteArray::number(static_cast<int>(i + 1));
            ini += "f1_" + n + "=" + sandbox.file(pairs[i].source + "/").toUtf8() + "\r\nf2_" + n + "=" +
                   sandbox.file(pairs[i].storage + "/").toUtf8() + "\r\n";
        }
        sandbox.writeFile("data/Backup.ini", ini);
    }
    void MakeFiles(const QString& folder, int count) {
        for (int i = 0; i < count; ++i)
            sandbox.writeFile(QStringLiteral("%1/f%2.txt").arg(folder).arg(i), "content of file " + QByteArray::number(i));
    }
    CliOutcome Cli(const QStringList& command) const { return RunCliApart(sandbox, command); }
    // The storage is an exact copy of the source (diff -r, a tool nobody here wrote).
    bool SameTree(const QString& source, const QString& storage) const {
        return TreeDifference(sandbox.file(source), sandbox.file(storage)).isEmpty();
    }

    TestSandbox sandbox;
};

TEST_F(CliMassGuardKinds, ReplacementsAndEmptiedFilesAreHeldBackAboveTheirLimits) {
    using TChange = std::function<void(const TestSandbox&, int files)>;
    const TChange empty = [](const TestSandbox& box, int files) {
        for (int i = 0; i < files; ++i)
            box.writeFile(QStringLiteral("src/f%1.txt").arg(i), {});
    };
    const TChange garble = [](const TestSandbox& box, int files) {
        for (int i = 0; i < files; ++i)
            box.writeFile(QStringLiteral("src/f%1.txt").arg(i), QByteArray(97 + i, char(0x5a ^ i)));
    };
    const struct {
        const char* name;
        int files;          // in the source, all synchronised first
        int changed;        // how many of them the change reaches
        TChange change;
        QByteArray keys;    // of the profile's settings section
        QString held;       // the guard's words when it holds the run back, empty when it lets it go
    } cases[] = {
        {"every file emptied", 30, 30, empty, {}, "would empty 30 of 30 files in "},
        {"most files emptied", 30, 21, empty, {}, "would empty 21 of 30 files in "},
        {"half emptied: not over the share", 40, 20, empty, {}, {}},
        {"emptied, fewer than the minimum", 10, 10, empty, {}, {}},
        {"emptied, deletion share off: still replaced", 30, 30, empty, "MassDeletePercent=0\r\n",
         "would replace 30 of 30 files in "},
        {"emptied, both shares off", 30, 30, empty, "MassDeletePercent=0\r\nMassReplacePercent=0\r\n", {}},
        {"every file garbled", 30, 30, garble, {}, "would replace 30 of 30 files in "},
        {"garbled over a lower share", 60, 21, garble, "MassReplacePercent=30\r\n", "would replace 21 of 60 files in "},
        {"garbled under the share", 60, 21, garble, {}, {}},
        {"garbled, fewer than a higher minimum", 30, 30, garble, "MassDeleteMinimum=31\r\n", {}},
        {"garbled, replacement share off", 30, 30, garble, "MassReplacePercent=0\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* folder : {"src", "dst", "data"})
            ASSERT_TRUE(QDir(sandbox.file(folder)).removeRecursively());
        MakeFiles("src", c.files);
        WriteSettings({{"src", "dst"}}, c.keys);
        ASSERT_EQ(Cli({"run", kUid}).status, 0);
        ASSERT_TRUE(SameTree("src", "dst"));
        c.change(sandbox, c.changed);
        const QString before = TreeListingWithTimes(sandbox.file("dst"));
        const CliOutcome analysed = Cli({"analyse", kUid});
        const CliOutcome run = Cli({"run", kUid});
        if (c.held.isEmpty()) {
            EXPECT_EQ(analysed.status, 0) << analysed.out.toStdString();
            EXPECT_EQ(run.status, 0) << run.out.toStdString();
            EXPECT_TRUE(SameTree("src", "dst"));
            continue;
        }
        const QString words = c.held + sandbox.file("dst/");
        EXPECT_EQ(analysed.status, 1) << analysed.out.toStdString();
        EXPECT_TRUE(QString::fromUtf8(analysed.out).contains(words)) << analysed.out.toStdString();
        EXPECT_EQ(run.status, 1) << run.out.toStdString();
        EXPECT_TRUE(QString::fromUtf8(run.out).contains(words)) << run.out.toStdString();
        EXPECT_EQ(TreeListingWithTimes(sandbox.file("dst")), before);
        const CliOutcome confirmed = Cli({"run", "--confirm-deletions", kUid});
        EXPECT_EQ(confirmed.status, 0) << confirmed.out.toStdString();
        EXPECT_TRUE(SameTree("src", "dst"));
    }
}

// Pair A keeps its copies in b/, pair B in b/nested/: A's source emptied would
// delete all of A's part, though that is a fifth of what b/ holds.
TEST_F(CliMassGuardKinds, ANestedPairsFolderIsNotPartOfTheOuterPairsShare) {
    MakeFiles("srcA", 25);
    MakeFiles("srcB", 100);
    WriteSettings({{"srcA", "b"}, {"srcB", "b/nested"}}, {});
    ASSERT_EQ(Cli({"run", kUid}).status, 0);
    ASSERT_TRUE(QDir(sandbox.file("srcA")).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(sandbox.file("srcA")));
    const QString before = TreeListingWithTimes(sandbox.file("b"));
    const QString words = "would delete 25 of 25 items in " + sandbox.file("b/");
    const CliOutcome analysed = Cli({"analyse", kUid});
    EXPECT_EQ(analysed.status, 1);
    EXPECT_TRUE(QString::fromUtf8(analysed.out).contains(words)) << analysed.out.toStdString();
    const CliOutcome run = Cli({"run", kUid});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(QString::fromUtf8(run.out).contains(words)) << run.out.toStdString();
    EXPECT_EQ(TreeListingWithTimes(sandbox.file("b")), before);
    const CliOutcome confirmed = Cli({"run", "--confirm-deletions", kUid});
    EXPECT_EQ(confirmed.status, 0) << confirmed.out.toStdString();
    EXPECT_EQ(QDir(sandbox.file("b")).entryList(QDir::Files).size(), 0);
    EXPECT_TRUE(SameTree("srcB", "b/nested"));
}

} // namespace
