// The command-line tool run as a program against a hand-written Backup.ini
// and real folders; the result is compared with diff -r.

#include "cli_sandbox.h"
#include "deep_tree.h"
#include "test_env.h"
#include "unreachable_sources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Profile key: it heads the profile's entries under [SyncList] and its "_st", "_Ex" and plain
// sections, and each test passes it to the tool to pick that profile.
const char kUid[] = "SNK202401020304051234";

// Each test gets its own TestSandbox, so the ini, source and storage folders start empty. The
// storage folder "dst" is only created by SetUp overrides, writeFile calls or explicit mkdir.
class CliSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        // "data" is the folder handed to the tool through --data-dir, so the tool reads and writes
        // this sandbox's Backup.ini.
        QDir().mkpath(sandbox.file("data"));
        // The source exists even in tests that put nothing in it.
        QDir().mkpath(sandbox.file("src"));
    }

    // Writes one profile named Docs with a byte order mark and CRLF line ends. deleteToTrash
    // becomes DelToRecycle=1 or 0, and "*.tmp" is the only exclusion. f1_1 is the source, which
    // defaults to "src/" with its trailing slash, and f2_1 is "dst/". Each call overwrites the
    // previous file, so loops can switch the source per case.
    void WriteIni(bool deleteToTrash = false, const QString& source = {}) {
        const QString src = source.isEmpty() ? sandbox.file("src/") : source;
        QByteArray ini = "\xEF\xBB\xBF[SyncList]\r\n";
        ini += QByteArray(kUid) + "=Docs\r\n[" + kUid + "_st]\r\nDelToRecycle=" + (deleteToTrash ? "1" : "0") +
               "\r\nSkipHiddenSystem=0\r\nAutoMode=0\r\n[" + kUid + "_Ex]\r\nv0=*.tmp\r\n[" + kUid + "]\r\nf1_1=" +
               src.toUtf8() + "\r\nf2_1=" + sandbox.file("dst/").toUtf8() + "\r\n";
        sandbox.writeFile("data/Backup.ini", ini);
    }

    // status stays -1 when the tool did not end by a normal exit, so a crash never looks like
    // success or a usage error.
    struct Result {
        int status = -1;
        QString out, err;
    };

    // Every run gets --data-dir before the test's own arguments. With asNobody the tool runs
    // through setpriv as nobody/nogroup with no supplementary groups, so the mode bits the tests
    // set apply to it. Output is decoded as UTF-8 after a wait of up to 60 s.
    Result Cli(const QStringList& args, bool asNobody = false) const {
        QProcess process;
        const QStringList cliArgs = QStringList{"--data-dir", sandbox.file("data")} + args;
        if (asNobody)
            process.start("setpriv", QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                                 NORVANE_CLI_PATH} + cliArgs);
        else
            process.start(NORVANE_CLI_PATH, cliArgs);
        process.waitForFinished(60000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }


    // The output of diff -r between the folders, or nullopt when diff is missing.
    std::optional<QString> Diff() const {
        // Tests skip their diff checks when no diff is on the PATH.
        const QString diff = QStandardPaths::findExecutable("diff");
        if (diff.isEmpty())
            return std::nullopt;
        QProcess process;
        // The kStorageMarkerFile name is excluded, so that file in the storage is not reported as
        // "Only in". Only stdout is kept: an empty string means the trees match.
        process.start(diff, {"-r", "-x", kStorageMarkerFile, sandbox.file("src"), sandbox.file("dst")});
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The source holds a.txt (5 bytes), sub/deeper/b.txt (4 bytes) and skip.tmp, which the ini
    // excludes. The storage holds a stale a.txt, old.txt (9 bytes) and oldfolder/c.txt (9 bytes).
    void MakeTree() {
        sandbox.writeFile("src/a.txt", "alpha");
        sandbox.writeFile("src/sub/deeper/b.txt", "beta");
        sandbox.writeFile("src/skip.tmp", "excluded");
        sandbox.writeFile("dst/old.txt", "to remove");
        sandbox.writeFile("dst/a.txt", "old");
        sandbox.writeFile("dst/oldfolder/c.txt", "to remove");
    }

    TestSandbox sandbox;
};

TEST_F(CliSyncTest, AnalyseListsEntriesAndChangesNothing) {
    MakeTree();
    WriteIni();
    const Result r = Cli({"analyse", "--entries", kUid});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0].toStdString(), "Docs");
    // From MakeTree: a.txt, sub, sub/deeper and sub/deeper/b.txt give 4 updates, of 5+4 = 9 bytes.
    // old.txt, oldfolder and oldfolder/c.txt give 3 removals, of 9+9 = 18 bytes.
    EXPECT_EQ(lines[2].toStdString(), "Analysis: Update - 4 [9 b]  |  To remove - 3 [18 b]");
    QStringList entries = lines.mid(3);
    // Sorted because the tool's order is not part of what is checked.
    entries.sort();
    const QStringList expected{"Modified\ta.txt",       "New\tsub",           "New\tsub/deeper",
                               "New\tsub/deeper/b.txt", "To delete\told.txt", "To delete\toldfolder",
                               "To delete\toldfolder/c.txt"};
    EXPECT_EQ(entries.join('|').toStdString(), expected.join('|').toStdString());
    // Analysis only reports: the stale file stays and nothing new is created.
    EXPECT_TRUE(QFile::exists(sandbox.file("dst/old.txt")));
    EXPECT_FALSE(QFile::exists(sandbox.file("dst/sub")));
}

TEST_F(CliSyncTest, RunMakesStorageEqualAndASecondAnalyseFindsNothing) {
    MakeTree();
    WriteIni();
    const Result run = Cli({"run", kUid});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The third output line of a run reports the sync time.
    EXPECT_TRUE(run.out.split('\n')[2].startsWith("Last sync: ")) << run.out.toStdString();
    const auto diff = Diff();
    if (!diff)
        GTEST_SKIP() << "diff is not installed";
    // Only the excluded skip.tmp may differ, so old.txt and oldfolder are gone and a.txt is
    // overwritten.
    EXPECT_EQ(diff->toStdString(), ("Only in " + sandbox.file("src") + ": skip.tmp\n").toStdString());
    const QByteArray ini = sandbox.readFile("data/Backup.ini");
    // A run writes its state back into Backup.ini.
    EXPECT_TRUE(ini.contains("LastActive=2")) << ini.constData();

    const Result again = Cli({"analyse", "--entries", kUid});
    EXPECT_EQ(again.status, 0);
    // Only the three header lines remain, so no entry is left to sync.
    EXPECT_EQ(again.out.split('\n', Qt::SkipEmptyParts).size(), 3) << again.out.toStdString();
    EXPECT_TRUE(again.out.contains("Analysis: Update - 0 [0 b]  |  To remove - 0 [0 b]"));
}

// A first run copies its small files on helper threads: a file that cannot
// be read there must fail alone, stay listed with its error and be named,
// while every other file, among many, is copied whole and no temporary file stays.
TEST_F(CliSyncTest, AFirstRunOfManySmallFilesCopiesAllButTheUnreadableOnes) {
    QStringList locked;
    // The 600 files spread over 13×5 folders, with contents from 1 to 50 repeats of their number.
    // Example: i=5 gives src/d5/e0/f5.txt with "5" once.
    for (int i = 0; i < 600; ++i) {
        const QString path = QStringLiteral("src/d%1/e%2/f%3.txt").arg(i % 13).arg(i % 5).arg(i);
        sandbox.writeFile(path, QByteArray::number(i).repeated(1 + i % 50));
        // i%97==5 locks i = 5, 102, 199, 296, 393, 490 and 587, which is 7 files with mode 0. They
        // are stored without "src/", e.g. "d5/e0/f5.txt".
        if (i % 97 == 5) {
            ASSERT_EQ(::chmod(QFile::encodeName(sandbox.file(path)).constData(), 0), 0);
            locked << path.mid(4);
        }
    }
    WriteIni();
    ASSERT_NO_FATAL_FAILURE(GiveSandboxToNobody(sandbox));
    // The tool runs as nobody, since mode 0 only stops a reader that is subject to mode bits.
    const Result r = Cli({"run", kUid}, true);
    // Status 1 marks a run that ended with errors; 0 is a clean run and 2 a usage error.
    EXPECT_EQ(r.status, 1) << r.out.toStdString() << r.err.toStdString();
    const Result after = Cli({"analyse", "--entries", kUid}, true);
    // A second analysis must list exactly the locked files as still new.
    QStringList left = after.out.split('\n', Qt::SkipEmptyParts).mid(3);
    left.sort();
    QStringList expected;
    for (const QString& path : locked)
        expected << "New\t" + path;
    expected.sort();
    EXPECT_EQ(left.join('|').toStdString(), expected.join('|').toStdString());
    for (const QString& path : locked)
        EXPECT_TRUE(r.out.contains(sandbox.file("src/" + path) + ": Permission denied")) << path.toStdString();
    const auto diff = Diff();
    if (!diff)
        GTEST_SKIP() << "diff is not installed";
    QStringList differences = diff->split('\n', Qt::SkipEmptyParts);
    differences.sort();
    QStringList onlyLocked;
    for (const QString& path : locked)
        onlyLocked << "Only in " + sandbox.file("src/" + path.section('/', 0, -2)) + ": " + path.section('/', -1);
    onlyLocked.sort();
    EXPECT_EQ(differences.join('|').toStdString(), onlyLocked.join('|').toStdString());
    // No ".nvsync-" temporary file may remain anywhere in the storage, including hidden ones.
    QDirIterator it(sandbox.file("dst"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_FALSE(it.next().contains(".nvsync-")) << it.filePath().toStdString();
}

TEST_F(CliSyncTest, UsageErrorsAndUnknownProfilesRunNothing) {
    MakeTree();
    WriteIni();
    // Cases: no profile, --entries given to run, an unknown option, and a known profile followed
    // by an unknown one.
    for (const QStringList& args : {QStringList{"run"}, QStringList{"run", "--entries", kUid},
                                    QStringList{"analyse", "--bogus", kUid}, QStringList{"run", kUid, "SNKnope"}}) {
        const Result r = Cli(args);
        // Status 2 with text on stderr and nothing on stdout.
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_TRUE(r.out.isEmpty());
    }
    // dst/sub stays absent, so even the valid profile in the last case was not run.
    EXPECT_FALSE(QFile::exists(sandbox.file("dst/sub")));
}

TEST_F(CliSyncTest, MissingSourceFolderEndsWithStatusOneAndTheErrorText) {
    // The source points into a folder that does not exist.
    WriteIni(false, sandbox.file("absent/"));
    const Result r = Cli({"run", kUid});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.contains("Sync completed with errors")) << r.out.toStdString();
}

TEST_F(CliSyncTest, ASourceFolderThatCannotBeReachedIsNamedWithItsReason) {
    sandbox.writeFile("dst/kept.txt", "stays");
    // The cases come from the UnreachableSources helper, built inside the sandbox.
    const UnreachableSources unreachable(sandbox);
    // Stops when building the cases already recorded a failure.
    ASSERT_FALSE(::testing::Test::HasFailure());
    for (const UnreachableSources::Case& c : unreachable.Cases()) {
        SCOPED_TRACE(c.source.toStdString());
        // Each case rewrites the ini with its own source, and the run goes as nobody.
        WriteIni(false, c.source);
        const Result r = Cli({"run", kUid}, true);
        EXPECT_EQ(r.status, 1) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(c.expected)) << r.out.toStdString();
    }
    // A failed source must not lead to deleting what the storage already holds.
    EXPECT_EQ(sandbox.readFile("dst/kept.txt"), "stays");
}

TEST_F(CliSyncTest, TermSignalStopsTheRunWithStatus130AndKeepsThePreviousCopy) {
    sandbox.writeFile("dst/big.bin", "previous copy");
    {
        QFile big(sandbox.file("src/big.bin"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // 1024 blocks of 1 MiB make a 1 GiB source, large enough that the copy should still be
        // running when the signal comes.
        const QByteArray block(1 << 20, 'b');
        for (int i = 0; i < 1024; ++i)
            big.write(block);
    }
    WriteIni();
    QProcess process;
    process.start(NORVANE_CLI_PATH, {"--data-dir", sandbox.file("data"), "run", kUid});
    ASSERT_TRUE(process.waitForStarted());
    // Wait until the copy is under way: its temporary file appears beside the target.
    bool copying = false;
    // Polls at 1 ms for up to 20000 rounds and stops early when the tool exits. A second entry in
    // dst means the temporary file now sits beside big.bin.
    for (int i = 0; i < 20000 && !copying && process.state() == QProcess::Running; ++i) {
        copying = QDir(sandbox.file("dst")).entryList(QDir::Files | QDir::Hidden).size() > 1;
        if (!copying)
            QThread::msleep(1);
    }
    // If the copy finished first, nothing could be interrupted and the test is skipped rather than
    // failed.
    if (!copying) {
        process.waitForFinished();
        GTEST_SKIP() << "the copy ended before it could be interrupted";
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(30000));
    // 130 is the status the tool is expected to end with after SIGTERM.
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_EQ(sandbox.readFile("dst/big.bin"), "previous copy");
    // The temporary file is removed and only the old target remains.
    EXPECT_EQ(QDir(sandbox.file("dst")).entryList(QDir::Files | QDir::Hidden), QStringList{"big.bin"});
}

// Writes a file whose path is given as raw bytes below the sandbox.
void WriteRaw(const QByteArray& path, const QByteArray& bytes) {
    // Raw open() takes the bytes as they are. A failed ASSERT here only returns from WriteRaw, and
    // the caller goes on.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    // A short write counts as a failure.
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    ::close(fd);
}

TEST_F(CliSyncTest, NamesThatAreNotUtf8AreSynchronizedByteForByte) {
    // The folder paths are kept as bytes so that names which are not UTF-8 can be appended.
    const QByteArray src = QFile::encodeName(sandbox.file("src/"));
    const QByteArray dst = QFile::encodeName(sandbox.file("dst/"));
    // dst must be created here: SetUp does not make it, and WriteRaw needs it.
    ASSERT_EQ(::mkdir(dst.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((src + "d\xe9j\xe0").constData(), 0755), 0);
    WriteRaw(src + "caf\xe9.txt", "latin one");
    WriteRaw(src + "d\xe9j\xe0/na\xefve.txt", "inside");
    WriteRaw(dst + "old\xff.txt", "stale");
    WriteIni();
    const Result run = Cli({"run", kUid});
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    struct stat st {};
    // lstat failing shows the stale name is gone from the disk, not just from the tool's view.
    EXPECT_NE(::lstat((dst + "old\xff.txt").constData(), &st), 0) << "the stale file is really deleted";
    const auto diff = Diff();
    if (!diff)
        GTEST_SKIP() << "diff is not installed";
    EXPECT_EQ(diff->toStdString(), "");
    const Result again = Cli({"analyse", "--entries", kUid});
    // A second analysis finds nothing, so the byte names compare equal on both sides.
    EXPECT_TRUE(again.out.contains("Analysis: Update - 0 [0 b]  |  To remove - 0 [0 b]")) << again.out.toStdString();
}

TEST_F(CliSyncTest, EntriesPrintOneLinePerEntryWithControlCharactersEscaped) {
    // Newline, tab and backslash inside names, plus a byte that is not UTF-8.
    sandbox.writeFile("src/two\nlines.txt", "x");
    sandbox.writeFile("src/tab\there\\.txt", "x");
    WriteRaw(QFile::encodeName(sandbox.file("src/")) + "byte\xe9.txt", "x");
    WriteIni();
    const Result r = Cli({"analyse", "--entries", kUid});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QStringList entries = r.out.split('\n', Qt::SkipEmptyParts).mid(3);
    entries.sort();
    // Control characters become \n and \t, a backslash is doubled and a stray byte becomes \xNN.
    // Only the separator after the kind stays a real tab, so each entry keeps to one line.
    EXPECT_EQ(entries, QStringList({"New\tbyte\\xe9.txt", "New\ttab\\there\\\\.txt", "New\ttwo\\nlines.txt"}));
}

TEST_F(CliSyncTest, FoldersThatCannotBeListedKeepTheirCounterpartsAndAreNamedInTheError) {
    sandbox.writeFile("src/open/a.txt", "alpha");
    sandbox.writeFile("src/locked/x.txt", "x");
    sandbox.writeFile("src/shut/n.txt", "new");
    sandbox.writeFile("dst/locked/x.txt", "old x");
    sandbox.writeFile("dst/locked/y.txt", "only here");
    sandbox.writeFile("dst/shut/kept.txt", "unknown to the run");
    sandbox.writeFile("dst/stale.txt", "to remove");
    WriteIni();
    ASSERT_NO_FATAL_FAILURE(GiveSandboxToNobody(sandbox));
    // Mode 0 on a source folder means the run cannot list it.
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.file("src/locked")).constData(), 0), 0);
    // Mode 0 on a storage folder means the run cannot list or write into it.
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.file("dst/shut")).constData(), 0), 0);
    const Result r = Cli({"run", kUid}, true);
    ::chmod(QFile::encodeName(sandbox.file("src/locked")).constData(), 0755);
    ::chmod(QFile::encodeName(sandbox.file("dst/shut")).constData(), 0755);
    EXPECT_EQ(r.status, 1) << r.out.toStdString() << r.err.toStdString();
    // Each error names the unlistable folder by its full path with a trailing slash.
    EXPECT_TRUE(r.out.contains(sandbox.file("src/locked/"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(sandbox.file("dst/shut/"))) << r.out.toStdString();
    // An unlistable source leaves its storage counterpart untouched: x.txt is not updated and
    // y.txt is not deleted.
    EXPECT_EQ(sandbox.readFile("dst/locked/x.txt"), "old x");
    EXPECT_EQ(sandbox.readFile("dst/locked/y.txt"), "only here");
    EXPECT_EQ(sandbox.readFile("dst/shut/kept.txt"), "unknown to the run");
    // Nothing new is written into the storage folder that could not be listed.
    EXPECT_FALSE(QFile::exists(sandbox.file("dst/shut/n.txt")));
    // The rest of the tree is still synced: open is copied and stale.txt removed.
    EXPECT_EQ(sandbox.readFile("dst/open/a.txt"), "alpha");
    EXPECT_FALSE(QFile::exists(sandbox.file("dst/stale.txt")));
}

// Read-only folders in the storage, with deletion into the trash and for good
// (the parameter): a read-only folder that goes, one inside a folder that
// goes, and a read-only folder that stays while entries in it go.
class CliReadOnlyDeletionTest : public CliSyncTest, public ::testing::WithParamInterface<bool> {
protected:
    // Returns the permission bits including setuid, setgid and sticky, or 0 when lstat fails.
    static mode_t ModeOf(const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

TEST_P(CliReadOnlyDeletionTest, ReadOnlyFoldersAndParentsDoNotBlockTheDeletion) {
    const bool toTrash = GetParam();
    sandbox.writeFile("src/a.txt", "alpha");
    sandbox.writeFile("src/keep/ro/kept.txt", "kept");
    sandbox.writeFile("dst/a.txt", "alpha");
    sandbox.writeFile("dst/keep/ro/kept.txt", "kept");
    sandbox.writeFile("dst/keep/ro/stale.txt", "goes, its folder stays");
    sandbox.writeFile("dst/keep/ro/oldsub/h.txt", "goes with a read-only folder in a read-only folder");
    sandbox.writeFile("dst/rogone/g.txt", "goes with its read-only folder");
    sandbox.writeFile("dst/gone/inner/f.txt", "goes, in a read-only folder of a folder that goes");
    WriteIni(toTrash);
    ASSERT_NO_FATAL_FAILURE(GiveSandboxToNobody(sandbox));
    // 0555 leaves these folders without write permission, so their entries cannot be removed until
    // the tool changes that.
    for (const char* folder : {"src/keep/ro", "dst/keep/ro/oldsub", "dst/keep/ro", "dst/rogone", "dst/gone/inner"})
        SetMode(sandbox.file(folder), 0555);

    const Result r = Cli({"run", kUid}, true);
    EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    // A clean run must not mention any error.
    EXPECT_FALSE(r.out.contains("error")) << r.out.toStdString();
    // The folder that stays keeps its mode.
    EXPECT_EQ(ModeOf(sandbox.file("dst/keep/ro")), 0555u);
    // The trash is looked for under the sandbox's home folder.
    const QString trashFiles = sandbox.file("home/.local/share/Trash/files");
    QStringList trashed = QDir(trashFiles).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    trashed.sort();
    // Only the topmost removed entries land in the trash: gone, oldsub, rogone and stale.txt.
    // Deleting for good leaves the trash empty.
    EXPECT_EQ(trashed.join('|').toStdString(), toTrash ? "gone|oldsub|rogone|stale.txt" : "");
    if (toTrash) {
        // A folder moved to the trash keeps its read-only inner folder and content.
        EXPECT_EQ(sandbox.readFile("home/.local/share/Trash/files/gone/inner/f.txt"),
                  "goes, in a read-only folder of a folder that goes");
    }
    const auto diff = Diff();
    if (!diff)
        GTEST_SKIP() << "diff is not installed";
    // After the deletions the storage matches the source.
    EXPECT_EQ(diff->toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(DeletionModes, CliReadOnlyDeletionTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the two instances after the deletion mode.
                             return std::string(info.param ? "IntoTheTrash" : "ForGood");
                         });

} // namespace

namespace {

// A source tree 40 folders deep with 120-byte names: its lower part lies past
// the longest path the system takes in one call.
class CliDeepSyncTest : public CliSyncTest {
protected:
    // Depth of the nested chain of 120-byte names.
    static constexpr int kDepth = 40;

    void SetUp() override {
        CliSyncTest::SetUp();
        QDir().mkpath(sandbox.file("dst"));
        QDir().mkpath(sandbox.file("outside"));
        // chain is the path below the root that the tests append names to. It must not be empty,
        // since every deep path starts with it.
        chain = MakeDeepChain(sandbox.file("src"), std::string(120, 'p'), kDepth).toStdString();
        ASSERT_FALSE(chain.empty());
        // Four levels up from the bottom, still past the limit.
        upper = chain.substr(0, chain.size() - 4 * 121);
        // Even the shorter path, behind the storage prefix, exceeds PATH_MAX, so both depths lie
        // past the limit.
        ASSERT_GT(QFile::encodeName(sandbox.file("dst/")).size() + upper.size(), PATH_MAX);
    }

    // Path of an entry in the bottom folder of the chain.
    std::string At(const std::string& name) const { return chain + "/" + name; }

    std::string chain, upper;
};

TEST_F(CliDeepSyncTest, TreesPastThePathLimitAreCopiedUpdatedAndPruned) {
    ASSERT_TRUE(WriteDeepFile(sandbox.file("src"), upper + "/upper.txt", "four levels up"));
    ASSERT_TRUE(WriteDeepFile(sandbox.file("src"), At("end.txt"), "the bottom"));
    ASSERT_TRUE(WriteDeepFile(sandbox.file("src"), At("change.txt"), "first"));
    ASSERT_TRUE(WriteDeepFile(sandbox.file("src"), At("drop.txt"), "dropped later"));
    // A relative link at the bottom, pointing at its neighbour end.txt.
    ASSERT_TRUE(MakeDeepLink(sandbox.file("src"), At("link"), "end.txt"));
    ASSERT_TRUE(MakeDeepFolder(sandbox.file("src"), At("gone")));
    ASSERT_TRUE(MakeDeepFolder(sandbox.file("src"), At("gone/inner")));
    ASSERT_TRUE(WriteDeepFile(sandbox.file("src"), At("gone/inner/x.txt"), "x"));
    ASSERT_TRUE(MakeDeepFolder(sandbox.file("src"), At("sub")));
    ASSERT_TRUE(WriteDeepFile(sandbox.file("src"), At("sub/s.txt"), "s"));
    // The storage already holds the chain, with a stale file, a temporary
    // file of a killed run and a link where the source has a folder.
    ASSERT_FALSE(MakeDeepChain(sandbox.file("dst"), std::string(120, 'p'), kDepth).isEmpty());
    ASSERT_TRUE(WriteDeepFile(sandbox.file("dst"), At("stale.txt"), "stale"));
    ASSERT_TRUE(WriteDeepFile(sandbox.file("dst"), At(".nvsync-00000000deadbeef"), "partial"));
    // In the storage, sub is a link to "outside" while the source has a folder there. Writing
    // through it would put files in outside.
    ASSERT_TRUE(MakeDeepLink(sandbox.file("dst"), At("sub"), sandbox.file("outside").toStdString()));
    WriteIni();

    const Result first = Cli({"run", kUid});
    EXPECT_EQ(first.status, 0) << first.out.toStdString() << first.err.toStdString();
    // Any mention of an error, in any case, fails the first run.
    EXPECT_FALSE(first.out.contains("error", Qt::CaseInsensitive)) << first.out.toStdString();
    EXPECT_TRUE(first.out.split('\n').value(2).startsWith("Last sync: ")) << first.out.toStdString();
    const auto source = DeepListing(sandbox.file("src"));
    // Confirms the listing really reached the deepest files, so the equality below means
    // something.
    ASSERT_EQ(source.count(At("gone/inner/x.txt")), 1u);
    EXPECT_EQ(DeepListing(sandbox.file("dst")), source);
    // outside staying empty shows the link was replaced rather than followed.
    EXPECT_TRUE(DeepListing(sandbox.file("outside")).empty()) << "nothing is written through the link";

    // A changed file, a deleted file and a deleted folder with content.
    ASSERT_TRUE(WriteDeepFile(sandbox.file("src"), At("change.txt"), "second, longer"));
    // Removes one file and, on the next line, a folder with nested content, both at the bottom of
    // the chain.
    ASSERT_TRUE(RemoveDeepEntry(sandbox.file("src"), At("drop.txt")));
    ASSERT_TRUE(RemoveDeepEntry(sandbox.file("src"), At("gone")));
    const Result second = Cli({"run", kUid});
    EXPECT_EQ(second.status, 0) << second.out.toStdString() << second.err.toStdString();
    EXPECT_FALSE(second.out.contains("error", Qt::CaseInsensitive)) << second.out.toStdString();
    const auto changed = DeepListing(sandbox.file("dst"));
    EXPECT_EQ(changed, DeepListing(sandbox.file("src")));
    EXPECT_EQ(changed.count(At("drop.txt")), 0u);
    EXPECT_EQ(changed.count(At("gone")), 0u);
    // The listing's value for the file ends with its new content.
    EXPECT_TRUE(changed.count(At("change.txt")) && changed.at(At("change.txt")).ends_with(" second, longer"));

    const Result again = Cli({"analyse", "--entries", kUid});
    EXPECT_EQ(again.status, 0);
    // After both runs a fresh analysis finds nothing to do.
    EXPECT_TRUE(again.out.contains("Analysis: Update - 0 [0 b]  |  To remove - 0 [0 b]")) << again.out.toStdString();
}

TEST_F(CliDeepSyncTest, AnUnreadableFilePastThePathLimitFailsTheRunAndNothingElse) {
    ASSERT_TRUE(WriteDeepFile(sandbox.file("src"), At("open.txt"), "readable"));
    // The last argument gives the file mode 0.
    ASSERT_TRUE(WriteDeepFile(sandbox.file("src"), At("locked.txt"), "secret", 0));
    WriteIni();
    // The ownership change and the nobody run let mode 0 stop the read.
    ASSERT_NO_FATAL_FAILURE(GiveSandboxToNobody(sandbox));
    const Result r = Cli({"run", kUid}, true);
    EXPECT_EQ(r.status, 1) << r.out.toStdString() << r.err.toStdString();
    // The unreadable file alone makes the run end with errors.
    EXPECT_TRUE(r.out.contains("Sync completed with errors")) << r.out.toStdString();
    const auto stored = DeepListing(sandbox.file("dst"));
    // The readable file in the same bottom folder is still copied.
    ASSERT_EQ(stored.count(At("open.txt")), 1u) << "the readable neighbour is copied";
    EXPECT_TRUE(stored.at(At("open.txt")).ends_with(" readable"));
    for (const auto& [path, kind] : stored)
        EXPECT_TRUE(path.starts_with(chain.substr(0, 120)) && path.find("locked") == std::string::npos &&
                    path.find(".nvsync-") == std::string::npos)
            << path;
}

} // namespace
