// Hostile archives are read without harm: each bad entry is reported by its
// name, nothing is written outside the restore folder (the parent's listing
// stays the same), the plain entry beside it is still restored, and the
// restore ends as a failure.

#include "restore_fixtures.h"
#include "test_env.h"
#include "tmpfs_mount.h"

#include "restore/restore_run.h"
#include "restore/version_tree.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// One hostile archive, the entry the restore must name as failed, and text its problem must
// contain; an empty problem, as for damaged.zip, matches any message.
struct HostileCase {
    const char* archive;
    const char* entry;   // the entry the failure line names
    const char* problem; // a part of its message
};

// Each archive comes from the fixture script run in SetUp and also holds good.txt, which must
// still be restored. Entries are refused whether they climb out with "..", are absolute, carry a
// drive letter or backslash, are links pointing outside, go through a link, repeat a name, or
// state a size smaller than their data.
const HostileCase kCases[] = {
    {"dotdot.zip", "../evil.txt", "climbs out"},
    {"dotdot_deep.zip", "a/../../evil.txt", "climbs out"},
    {"absolute.zip", "/tmp/norvane-evil.txt", "absolute"},
    {"drive.zip", "C:/evil.txt", "drive letter"},
    {"backslash.zip", "..\\evil.txt", "backslash"},
    {"link_out.zip", "up", "leaves the restore folder"},
    {"link_abs.zip", "etc", "absolute path"},
    {"link_climb.zip", "far", "climbs"},
    {"through_link.zip", "sub/evil.txt", "link"},
    // The link is refused, so its name becomes a real folder inside.
    {"through_link_out.zip", "sub", "leaves the restore folder"},
    {"duplicate.zip", "dup.txt", "more than once"},
    {"lying_stored.zip", "lie.txt", "more data than its stated 3 bytes"},
    {"lying_deflated.zip", "lie.txt", "more data than its stated 10 bytes"},
    {"damaged.zip", "bad.txt", ""},
};

class RestoreHostile : public ::testing::TestWithParam<HostileCase> {
protected:
    // Every test, the parametrised ones and the plain TEST_F cases, gets the same set of archives,
    // an empty restore folder p/r and a file beside it in p that must stay untouched.
    void SetUp() override {
        if (!HaveTool("python3"))
            GTEST_SKIP() << "python3 is not installed";
        ASSERT_EQ(RunTool("python3", {NORVANE_RESTORE_FIXTURES, sandbox.file("zips")}), 0);
        QDir().mkpath(sandbox.file("p/r"));
        sandbox.writeFile("p/beside.txt", "stays");
    }

    // The parent of the restore folder, everything but the restore folder itself.
    QString ParentListing() const {
        // Lines starting with "r\t" or "r/" are the restore folder itself and what lies under it,
        // which a restore is allowed to change.
        QStringList lines = TreeListingWithTimes(sandbox.file("p")).split('\n');
        lines.removeIf([](const QString& line) { return line.startsWith("r\t") || line.startsWith("r/"); });
        return lines.join('\n');
    }

    TestSandbox sandbox;
};

TEST_P(RestoreHostile, TheBadEntryIsNamedNothingLeavesTheFolderAndTheRestStillComes) {
    const HostileCase& hostile = GetParam();
    // Taken before the restore, so any file written or changed beside the restore folder shows up
    // as a difference.
    const QString before = ParentListing();
    TRestoreRequest request;
    request.Version = ArchiveVersion(sandbox.file("zips/") + hostile.archive);
    request.ToFolder = QFile::encodeName(sandbox.file("p/r")).toStdString();
    TVersionTreeCache cache;
    const TRestoreReport report = RunRestore(request, cache);

    EXPECT_EQ(ParentListing(), before);
    // The absolute entry names this path; it must not be created there even though the check above
    // covers only p.
    EXPECT_FALSE(QFile::exists("/tmp/norvane-evil.txt"));
    EXPECT_FALSE(report.Ok());
    // An empty Problem means the restore as a whole ran and its failures are per entry, on the
    // report's lines.
    ASSERT_TRUE(report.Problem.isEmpty()) << report.Problem.toStdString();
    bool named = false;
    for (const TRestoreLine& line : report.Lines)
        if (line.Action == TRestoreAction::Failed && line.Path == QString::fromUtf8(hostile.entry) &&
            line.Problem.contains(QString::fromUtf8(hostile.problem)))
            named = true;
    EXPECT_TRUE(named) << "no failure names " << hostile.entry;
    // The plain entry beside the bad one still comes, so one bad entry does not stop the rest.
    EXPECT_EQ(sandbox.readFile("p/r/good.txt"), "good");
    // Nothing half-written stays behind.
    for (const QString& name : QDir(sandbox.file("p/r")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
        EXPECT_FALSE(name.startsWith(".norvane-restore-")) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Archives, RestoreHostile, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param.archive);
                             // Drops ".zip", so dotdot.zip runs as
                             // Archives/RestoreHostile.TheBadEntry.../dotdot.
                             name.chop(4);
                             return name.toStdString();
                         });

// Of the two dup.txt entries the one holding "first" wins; the later one is the one reported as
// failed.
TEST_F(RestoreHostile, TheFirstOfTwoEntriesOfOneNameIsTheOneRestored) {
    TRestoreRequest request;
    request.Version = ArchiveVersion(sandbox.file("zips/duplicate.zip"));
    request.ToFolder = QFile::encodeName(sandbox.file("p/r")).toStdString();
    TVersionTreeCache cache;
    RunRestore(request, cache);
    EXPECT_EQ(sandbox.readFile("p/r/dup.txt"), "first");
}

TEST_F(RestoreHostile, ASizeBeyondTheFreeSpaceIsRefusedBeforeAnythingIsWritten) {
    // A one-megabyte tmpfs over the restore folder; without permission to mount, the test is
    // skipped with the reason.
    TmpfsMount small(sandbox.file("p/r"), "size=1m");
    if (!small.mounted())
        GTEST_SKIP() << small.why().toStdString();
    TRestoreRequest request;
    request.Version = ArchiveVersion(sandbox.file("zips/huge.zip"));
    request.ToFolder = QFile::encodeName(sandbox.file("p/r")).toStdString();
    TVersionTreeCache cache;
    const TRestoreReport report = RunRestore(request, cache);
    // Only huge.txt fails, and it is the first line, so the free-space check comes before any data
    // is written.
    ASSERT_EQ(report.Failed, 1);
    EXPECT_EQ(report.Lines.front().Path, "huge.txt");
    EXPECT_TRUE(report.Lines.front().Problem.contains("not enough free space")) << report.Lines.front().Problem.toStdString();
    // No partial huge.txt is left, yet good.txt still fits and is restored.
    EXPECT_FALSE(QFile::exists(sandbox.file("p/r/huge.txt")));
    EXPECT_EQ(sandbox.readFile("p/r/good.txt"), "good");
}

TEST_F(RestoreHostile, AWrongPasswordNamesTheEntryAndThePlainOneStillComes) {
    if (!HaveTool("7zz"))
        GTEST_SKIP() << "7zz is not installed";
    sandbox.writeFile("in/secret.txt", "secret");
    sandbox.writeFile("in/good.txt", "good");
    // 7-Zip encrypts what it packs; zipfile then adds a plain entry.
    ASSERT_EQ(RunTool("7zz", {"a", "-tzip", "-pright", "-mem=ZipCrypto", sandbox.file("zips/enc.zip"), "secret.txt"},
                      nullptr, sandbox.file("in")),
              0);
    ASSERT_EQ(RunTool("python3", {"-c",
                                  "import sys, zipfile\n"
                                  "zipfile.ZipFile(sys.argv[1], 'a').write(sys.argv[2], 'good.txt')\n",
                                  sandbox.file("zips/enc.zip"), sandbox.file("in/good.txt")}),
              0);
    // The wrong password first, then the right one; the folder is emptied each pass so the second
    // run cannot find secret.txt left from the first.
    for (const auto& [password, secretComes] : {std::pair{std::string("wrong"), false}, {std::string("right"), true}}) {
        QDir(sandbox.file("p/r")).removeRecursively();
        TRestoreRequest request;
        request.Version = ArchiveVersion(sandbox.file("zips/enc.zip"), password);
        request.ToFolder = QFile::encodeName(sandbox.file("p/r")).toStdString();
        TVersionTreeCache cache;
        const TRestoreReport report = RunRestore(request, cache);
        EXPECT_EQ(sandbox.readFile("p/r/good.txt"), "good");
        EXPECT_EQ(QFile::exists(sandbox.file("p/r/secret.txt")), secretComes) << password;
        if (secretComes) {
            EXPECT_TRUE(report.Ok());
            EXPECT_EQ(sandbox.readFile("p/r/secret.txt"), "secret");
        } else {
            // With the wrong password only secret.txt fails, and its line must mention the
            // password.
            ASSERT_EQ(report.Failed, 1);
            bool named = false;
            for (const TRestoreLine& line : report.Lines)
                named = named || (line.Path == "secret.txt" && line.Problem.contains("password"));
            EXPECT_TRUE(named);
        }
    }
}

} // namespace
