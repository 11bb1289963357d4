// The command-line tool is nobody at a window: a sync that would empty its
// storage folder stops after the analysis, changes nothing, exits 1 and says
// the numbers; --confirm-deletions runs it anyway.

#include "cli_sandbox.h"
#include "test_env.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const char kUid[] = "SNK202405060708091234";

class CliMassDeletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Deleting for good, automatic mode on: a held-back run is not retried either.
        sandbox.writeFile("data/Backup.ini", QByteArray("\xEF\xBB\xBF[SyncList]\r\n") + kUid + "=Docs\r\n[" + kUid +
                                                 "_st]\r\nDelToRecycle=0\r\nSkipHiddenSystem=0\r\nAutoMode=1\r\n[" +
                                                 kUid + "]\r\nf1_1=" + sandbox.file("src/").toUtf8() +
                                                 "\r\nf2_1=" + sandbox.file("dst/").toUtf8() + "\r\n");
        for (int folder = 0; folder < 3; ++folder)
            for (int i = 0; i < 20; ++i)
                sandbox.writeFile(QStringLiteral("src/d%1/f%2.txt").arg(folder).arg(i), "content");
        QString output;
        ASSERT_EQ(RunCliIn(sandbox, {"run", kUid}, &output), 0) << output.toStdString();
        // Three folders of 20 files each plus the three folders themselves give 63 listing lines,
        // the baseline every later count is measured against.
        ASSERT_EQ(TreeListingWithTimes(sandbox.file("dst")).count('\n') + 1, 63);
    }

    void RemoveSourceFiles(int count) {
        // Files go in order, 20 per folder: n = 36 picks d1/f16, so removing 36 empties d0 and
        // takes 16 from d1.
        for (int n = 0; n < count; ++n)
            ASSERT_TRUE(QFile::remove(sandbox.file(QStringLiteral("src/d%1/f%2.txt").arg(n / 20).arg(n % 20))));
    }

    TestSandbox sandbox;
};

TEST_F(CliMassDeletionTest, ARunThatWouldEmptyTheStorageStopsWithStatus1AndChangesNothing) {
    struct Case {
        const char* name;
        int removed; // -1 empties the source
        QString numbers;
    };
    // The cases run in order on the same sandbox: the emptied-source case still expects 63 of 63
    // only because the held-back run of the first case left the storage untouched.
    for (const Case& c : {Case{"60 % gone", 36, "36 of 63 items in "}, Case{"source emptied", -1, "63 of 63 items in "}}) {
        SCOPED_TRACE(c.name);
        if (c.removed < 0) {
            // The source folder is recreated empty so that the pair still has a source to compare
            // against.
            ASSERT_TRUE(QDir(sandbox.file("src")).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(sandbox.file("src")));
        } else {
            RemoveSourceFiles(c.removed);
        }
        // The listing includes times, so a held-back run that only touched timestamps would still
        // fail the comparison.
        const QString before = TreeListingWithTimes(sandbox.file("dst"));
        QString output;
        EXPECT_EQ(RunCliIn(sandbox, {"run", kUid}, &output), 1) << output.toStdString();
        EXPECT_TRUE(output.contains(c.numbers + sandbox.file("dst/"))) << output.toStdString();
        EXPECT_TRUE(output.contains("Nothing was changed")) << output.toStdString();
        EXPECT_EQ(TreeListingWithTimes(sandbox.file("dst")), before);
        // The analysis says what a run would do: held back, status 1.
        EXPECT_EQ(RunCliIn(sandbox, {"analyse", kUid}, &output), 1) << output.toStdString();
        EXPECT_TRUE(output.contains("A run would stop to ask first: it would delete " + c.numbers)) << output.toStdString();
        EXPECT_EQ(TreeListingWithTimes(sandbox.file("dst")), before);
    }
    QString output;
    // Confirmed, the run deletes all 63 items, so the storage listing ends up empty.
    EXPECT_EQ(RunCliIn(sandbox, {"run", "--confirm-deletions", kUid}, &output), 0) << output.toStdString();
    EXPECT_TRUE(TreeListingWithTimes(sandbox.file("dst")).isEmpty());
}

TEST_F(CliMassDeletionTest, BelowTheShareTheRunDeletesAndTheOptionBelongsToRunOnly) {
    RemoveSourceFiles(24); // 24 of 63: under half
    QString output;
    EXPECT_EQ(RunCliIn(sandbox, {"run", kUid}, &output), 0) << output.toStdString();
    // 63 − 24 = 39: the emptied d0 folder stays because its source folder still exists.
    EXPECT_EQ(TreeListingWithTimes(sandbox.file("dst")).count('\n') + 1, 39);
    // Status 2 is what the tool returns for an unknown option, unlike the status 1 of a held-back
    // run.
    EXPECT_EQ(RunCliIn(sandbox, {"analyse", "--confirm-deletions", kUid}, &output), 2);
    EXPECT_TRUE(output.contains("unknown option for analyse: --confirm-deletions")) << output.toStdString();
}

} // namespace
