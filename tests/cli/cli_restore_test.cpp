// Restore round trips through the command-line tool, one per kind of
// version: what comes back equals what went in by diff -r, with the modes of
// files and folders, the times of files and names that are not UTF-8 compared
// through GNU find.

#include "cli_sandbox.h"
#include "storage_marker_file.h"

#include "util/scramble.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Seconds since 1970 that an archive's two-second times keep exactly.
constexpr qint64 kEvenSecond = 1709649000;

// Default status -1 marks a tool that never ended or did not exit normally, so a check for status
// 0 fails instead of reading partial output.
struct Tool {
    int status = -1;
    QString out, err;
};

// Waits up to 180 seconds. A timeout or a crash gives the default Tool, with -1 and empty texts.
// Both output channels are decoded as UTF-8.
Tool RunTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Every entry below folder but a storage folder's marker: path, type, mode,
// and the time of files, by GNU find.
QString Listing(const QString& folder) {
    // -mindepth 1 leaves out the folder itself, so the two roots' own names and modes never
    // differ. The "! -name" test drops the marker at any depth.
    const QStringList unmarked{"-mindepth", "1", "!", "-name", kStorageMarkerFile};
    // %P is the path relative to folder, %y the entry's type letter, %m its octal mode, and %Y the
    // type with links followed.
    const Tool find = RunTool("find", QStringList{folder} + unmarked + QStringList{"-printf", "%P\t%y\t%m\t%Y\n"});
    QStringList lines = find.out.split('\n', Qt::SkipEmptyParts);
    // Only regular files get a %T@ line (modification time in seconds since 1970), so folders'
    // times are never compared.
    const Tool times =
        RunTool("find", QStringList{folder} + unmarked + QStringList{"-type", "f", "-printf", "%P\t%T@\n"});
    lines += times.out.split('\n', Qt::SkipEmptyParts);
    // Sorting drops find's walking order, which follows the folder's order on disk. It also puts
    // each file's "path\ttime" line next to its "path\ttype" line.
    lines.sort();
    return lines.join('\n');
}

// diff -r finds the same content, and the listings the same modes and times.
void ExpectSameTree(const QString& expected, const QString& restored) {
    // --no-dereference compares links as links, not the files they point to. -x leaves the marker
    // out of the content check, as Listing does.
    const Tool diff = RunTool("diff", {"-r", "--no-dereference", "-x", kStorageMarkerFile, expected, restored});
    EXPECT_EQ(diff.status, 0) << diff.out.toStdString() << diff.err.toStdString();
    EXPECT_EQ(Listing(restored), Listing(expected));
}

class CliRestore : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp also skips the test body, so no case runs without the external tools
        // it shells out to.
        for (const char* tool : {"find", "diff", "cp"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        sandbox.writeFile("src/a.txt", "one");
        sandbox.writeFile("src/sub/b.sh", "#!/bin/sh\n");
        sandbox.writeFile("src/sub/deep/c.bin", RandomBytes(20000));
        // A name that is not UTF-8, written by its bytes.
        const QByteArray odd = QFile::encodeName(sandbox.file("src/sub/")) + "caf\xe9.txt";
        // Opened by its bytes through POSIX, since a QString path would pass through the name
        // encoding.
        const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "latin", 5), 5);
        ::close(fd);
        // Modes other than the usual ones (a private file, an executable script, a closed folder),
        // so a restore that drops modes shows in Listing.
        SetMode("src/a.txt", 0640);
        SetMode("src/sub/b.sh", 0755);
        SetMode("src/sub/deep", 0750);
        // Touched after every write, so each file's modification time is exactly kEvenSecond.
        TouchAll("src");
    }

    static QByteArray RandomBytes(int size) {
        QByteArray bytes(size, '\0');
        // Fills size/4 whole quint32 words, so for a size not divisible by 4 the last bytes stay
        // zero. For 20000 that is 5000 words, the whole buffer.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
        return bytes;
    }

    void SetMode(const QString& relative, mode_t mode) const { ::SetMode(sandbox.file(relative), mode); }

    // Gives every file an even whole second, which an archive keeps exactly.
    void TouchAll(const QString& relative, qint64 seconds = kEvenSecond) const {
        // touch -h sets a link's own time rather than its target's. "+" hands many files to one
        // touch. The exit status is not checked.
        RunTool("find", {sandbox.file(relative), "-type", "f", "-exec", "touch", "-h", "-d",
                     "@" + QString::number(seconds), "{}", "+"});
    }

    void Snapshot(const QString& from, const QString& to) const {
        // cp -a keeps modes, times and links, so the copy is the tree a restore must give back. A
        // missing `to` becomes the copy itself.
        ASSERT_EQ(RunTool("cp", {"-a", sandbox.file(from), sandbox.file(to)}).status, 0);
    }

    void WriteZipIni(const QByteArray& extra) const {
        // The extra lines go into the _st section after Folder. The archive is out/Backup.zip, and
        // the [uid] section names src/ as its one folder.
        const QByteArray ini = QByteArray("\xEF\xBB\xBF[ZipList]\r\n") + kZipUid + "=Docs\r\n[" + kZipUid +
                               "_st]\r\nFilename=Backup.zip\r\nFolder=" + sandbox.file("out/").toUtf8() + "\r\n" +
                               extra + "[" + kZipUid + "]\r\nf_1=" + sandbox.file("src/").toUtf8() + "\r\ni_1=1\r\n";
        sandbox.writeFile("data/Backup.ini", ini);
    }

    Tool Cli(const QStringList& command) const {
        const CliOutcome outcome = RunCliApart(sandbox, command);
        return {outcome.status, QString::fromUtf8(outcome.out), QString::fromUtf8(outcome.err)};
    }

    static constexpr const char* kZipUid = "ZIP202403051430001111";
    static constexpr const char* kSyncUid = "SNK202403051430001111";
    static constexpr const char* kFolderZipUid = "FZP202403051430001111";
    TestSandbox sandbox;
};

TEST_F(CliRestore, TheSecondOldestOfThreeVersionsComesBackWhole) {
    // Three runs leave three versions.
    WriteZipIni("FVType=1\r\nFVValue=5\r\n");
    ASSERT_EQ(Cli({"run", kZipUid}).status, 0);
    sandbox.writeFile("src/a.txt", "two");
    sandbox.writeFile("src/new.txt", "new in two");
    // An hour later, still an even second, so the second version's files differ from the first's
    // by time as well as content.
    TouchAll("src", kEvenSecond + 3600);
    ASSERT_EQ(Cli({"run", kZipUid}).status, 0);
    // Taken between the second and third runs: the state version 2 must bring back.
    Snapshot("src", "expected");
    sandbox.writeFile("src/a.txt", "three");
    ASSERT_EQ(Cli({"run", kZipUid}).status, 0);

    const Tool versions = Cli({"versions", kZipUid});
    ASSERT_EQ(versions.status, 0) << versions.err.toStdString();
    const QStringList lines = versions.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << versions.out.toStdString();
    // Versions count from the newest. The sizes in the find check below trace this: version 1
    // holds "three" (5 bytes), versions 2 and 3 hold "two" and "one" (3 bytes each).
    EXPECT_TRUE(lines[1].startsWith("2\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("Backup[1].zip")) << lines[1].toStdString();

    const Tool restore = Cli({"restore", kZipUid, "--version", "2", "--to", sandbox.file("back")});
    ASSERT_EQ(restore.status, 0) << restore.out.toStdString() << restore.err.toStdString();
    ExpectSameTree(sandbox.file("expected"), sandbox.file("back"));

    // find names each version that holds the path and whether it changed there.
    const Tool find = Cli({"find", kZipUid, "a.txt"});
    ASSERT_EQ(find.status, 0);
    // The path comes first. Then comes one tab-led line per version: its number, the second field
    // of that version's line in the listing, the file's size, and "changed".
    EXPECT_EQ(find.out.split('\n', Qt::SkipEmptyParts),
              QStringList({"a.txt", QString("\t1\t") + lines[0].section('\t', 1, 1) + "\t5\tchanged",
                           QString("\t2\t") + lines[1].section('\t', 1, 1) + "\t3\tchanged",
                           QString("\t3\t") + lines[2].section('\t', 1, 1) + "\t3\tchanged"}))
        << find.out.toStdString();

    // To the original place: only what is missing comes back, the rest is kept.
    ASSERT_TRUE(QFile::remove(sandbox.file("src/sub/b.sh")));
    // Without --to, "sub" goes back under src. Existing files are skipped, so only the removed
    // b.sh is created.
    const Tool original = Cli({"restore", kZipUid, "sub"});
    ASSERT_EQ(original.status, 0) << original.err.toStdString();
    EXPECT_TRUE(original.out.contains("created\t" + sandbox.file("src/sub/b.sh") + "\n")) << original.out.toStdString();
    EXPECT_TRUE(original.out.contains("skipped\t" + sandbox.file("src/sub/deep/c.bin") + "\n"));
    EXPECT_EQ(sandbox.readFile("src/sub/b.sh"), "#!/bin/sh\n");
}

TEST_F(CliRestore, ASplitSetIsReadFromItsSegments) {
    // Random bytes barely compress, and Compression=0 stores them as they are. The run must
    // therefore split the set, which the Backup.z01 check proves.
    sandbox.writeFile("src/big.bin", RandomBytes(11 * 1024 * 1024));
    // Again, because big.bin was just written with the current time.
    TouchAll("src");
    WriteZipIni("Compression=0\r\nSpanningEnabled=1\r\nSpanningSizeValue=10\r\n");
    ASSERT_EQ(Cli({"run", kZipUid}).status, 0);
    ASSERT_TRUE(QFile::exists(sandbox.file("out/Backup.z01")));
    const Tool restore = Cli({"restore", kZipUid, "--to", sandbox.file("back")});
    ASSERT_EQ(restore.status, 0) << restore.err.toStdString();
    ExpectSameTree(sandbox.file("src"), sandbox.file("back"));
}

TEST_F(CliRestore, AnEncryptedArchiveIsReadWithTheProfilesPassword) {
    const QByteArray stored = ScrambleText(QStringLiteral("secret")).toUtf8().toHex();
    const struct {
        const char* method;
        QByteArray keys;
        bool infoZipReads; // Info-ZIP's unzip knows the traditional method only
    } cases[] = {
        {"traditional", "PasswordHex=" + stored + "\r\n", true},
        {"AES-256", "PasswordHex=" + stored + "\r\nEncryptionMethod=1\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // rm, as Qt cannot name the restored file whose name is not UTF-8.
        ASSERT_EQ(RunTool("rm", {"-rf", sandbox.file("out"), sandbox.file("back"), sandbox.file("data")}).status, 0);
        WriteZipIni(c.keys);
        ASSERT_EQ(Cli({"run", kZipUid}).status, 0);
        const Tool restore = Cli({"restore", kZipUid, "--to", sandbox.file("back")});
        ASSERT_EQ(restore.status, 0) << restore.err.toStdString();
        ExpectSameTree(sandbox.file("src"), sandbox.file("back"));
        // The archive is encrypted indeed: 7-Zip refuses it with another password.
        if (!QStandardPaths::findExecutable("7zz").isEmpty())
            EXPECT_NE(RunTool("7zz", {"t", "-pwrong", sandbox.file("out/Backup.zip")}).status, 0);
        // unzip passes the right password only on the traditional method. Its failure on the AES
        // case shows the other method was used.
        if (!QStandardPaths::findExecutable("unzip").isEmpty())
            EXPECT_EQ(RunTool("unzip", {"-P", "secret", "-t", sandbox.file("out/Backup.zip")}).status == 0,
                      c.infoZipReads);
    }
}

TEST_F(CliRestore, EachSubfolderArchiveOfAFolderArchivingProfileComesBack) {
    sandbox.writeFile("tree/Alpha/a.txt", "alpha");
    sandbox.writeFile("tree/Beta/sub/b.txt", "beta");
    // A mode other than the default, so the folder archives' modes are checked too.
    SetMode("tree/Beta/sub/b.txt", 0600);
    TouchAll("tree");
    const QByteArray ini = QByteArray("\xEF\xBB\xBF[ZipFolderList]\r\n") + kFolderZipUid + "=Projects\r\n[" +
                           kFolderZipUid + "_st]\r\nFolderZip=" + sandbox.file("tree/").toUtf8() +
                           "\r\nSaveTo=" + sandbox.file("out/").toUtf8() + "\r\n";
    sandbox.writeFile("data/Backup.ini", ini);
    ASSERT_EQ(Cli({"run", kFolderZipUid}).status, 0);
    const Tool versions = Cli({"versions", kFolderZipUid});
    // One version per subfolder, Alpha and Beta. Restoring both into back rebuilds the tree's
    // shape.
    ASSERT_EQ(versions.out.count('\n'), 2) << versions.out.toStdString();
    for (const char* number : {"1", "2"})
        ASSERT_EQ(Cli({"restore", kFolderZipUid, "--version", number, "--to", sandbox.file("back")}).status, 0);
    ExpectSameTree(sandbox.file("tree"), sandbox.file("back"));
}

// A sync profile from src to dst. DelToRecycle=1 moves files a run deletes into the trash instead
// of removing them.
class CliRestoreSync : public CliRestore {
protected:
    void WriteSyncIni() const {
        QByteArray ini = "\xEF\xBB\xBF[SyncList]\r\n";
        ini += QByteArray(kSyncUid) + "=Docs\r\n[" + kSyncUid +
               "_st]\r\nDelToRecycle=1\r\nSkipHiddenSystem=0\r\nAutoMode=0\r\n[" + kSyncUid + "]\r\nf1_1=" +
               sandbox.file("src/").toUtf8() + "\r\nf2_1=" + sandbox.file("dst/").toUtf8() + "\r\n";
        sandbox.writeFile("data/Backup.ini", ini);
    }
};

TEST_F(CliRestoreSync, AStorageFolderComesBackWithItsLinks) {
    // A relative link inside src. The sync must carry it as a link for the diffs below to pass.
    ASSERT_EQ(::symlink("a.txt", QFile::encodeName(sandbox.file("src/link")).constData()), 0);
    WriteSyncIni();
    ASSERT_EQ(Cli({"run", kSyncUid}).status, 0);
    const Tool restore = Cli({"restore", kSyncUid, "--to", sandbox.file("back")});
    ASSERT_EQ(restore.status, 0) << restore.err.toStdString();
    // What the storage folder holds comes back as it is there; its content is the source's.
    ExpectSameTree(sandbox.file("dst"), sandbox.file("back"));
    // Compares links as links, so back must hold the link itself, not a copy of a.txt.
    EXPECT_EQ(RunTool("diff", {"-r", "--no-dereference", sandbox.file("src"), sandbox.file("back")}).status, 0);
    // The storage folder's own marker stays there: the restored tree is no storage folder.
    EXPECT_FALSE(QFileInfo::exists(sandbox.file("back/") + kStorageMarkerFile));
}

TEST_F(CliRestoreSync, AFileARunMovedToTheTrashIsFoundAndComesBack) {
    sandbox.writeFile("src/gone.txt", "remember me");
    SetMode("src/gone.txt", 0604);
    TouchAll("src");
    // A copy kept beside the sandbox with its mode and time, before the run ever deletes it.
    Snapshot("src/gone.txt", "gone.txt");
    WriteSyncIni();
    ASSERT_EQ(Cli({"run", kSyncUid}).status, 0);
    ASSERT_TRUE(QFile::remove(sandbox.file("src/gone.txt")));
    // The second run deletes gone.txt from dst, into the trash.
    ASSERT_EQ(Cli({"run", kSyncUid}).status, 0);
    ASSERT_FALSE(QFile::exists(sandbox.file("dst/gone.txt")));

    const Tool find = Cli({"find", kSyncUid, "gone*"});
    ASSERT_EQ(find.status, 0) << find.err.toStdString();
    const QStringList lines = find.out.split('\n', Qt::SkipEmptyParts);
    // The path line, then exactly one version line: the trash copy.
    ASSERT_EQ(lines.size(), 2) << find.out.toStdString();
    EXPECT_EQ(lines[0], "gone.txt");
    // The version number is the second tab field, after the leading tab, as in the find output
    // checked above.
    const QString number = lines[1].section('\t', 1, 1);

    // No --to, so the file returns to the source folder.
    const Tool restore = Cli({"restore", kSyncUid, "--version", number, "gone.txt"});
    ASSERT_EQ(restore.status, 0) << restore.out.toStdString() << restore.err.toStdString();
    // Back in its original place, the source folder, as it was.
    QDir().mkpath(sandbox.file("expected"));
    QDir().mkpath(sandbox.file("back"));
    // Each file alone in its own folder, so ExpectSameTree compares just the one file's content,
    // mode and time.
    ASSERT_TRUE(QFile::rename(sandbox.file("gone.txt"), sandbox.file("expected/gone.txt")));
    ASSERT_TRUE(QFile::rename(sandbox.file("src/gone.txt"), sandbox.file("back/gone.txt")));
    ExpectSameTree(sandbox.file("expected"), sandbox.file("back"));
}

TEST_F(CliRestore, BadArgumentsAreUsageErrorsAndNothingIsRestored) {
    // One run, so one version. Version 9 and the long number match none.
    WriteZipIni("FVType=1\r\n");
    ASSERT_EQ(Cli({"run", kZipUid}).status, 0);
    const struct {
        QStringList args;
        int status;
    } cases[] = {
        {{"restore"}, 2},
        {{"restore", kZipUid, "--existing", "sometimes"}, 2},
        {{"restore", kZipUid, "--version", "9"}, 2},
        {{"restore", kZipUid, "--version", "19990101000000"}, 2},
        {{"restore", "ZIP000000000000000000"}, 2},
        {{"versions"}, 2},
        {{"find", kZipUid}, 2},
        {{"restore", kZipUid, "--to", sandbox.file("back"), "no/such/file"}, 1},
    };
    // Status 2 is a usage error. Status 1 is the last case: valid arguments, but a path the
    // version does not hold. No case may leave back/a.txt behind.
    for (const auto& c : cases) {
        const Tool tool = Cli(c.args);
        EXPECT_EQ(tool.status, c.status) << c.args.join(' ').toStdString() << ": " << tool.err.toStdString();
        EXPECT_FALSE(QFile::exists(sandbox.file("back/a.txt")));
    }
}

TEST_F(CliRestore, ThePreviewChangesNothing) {
    WriteZipIni("FVType=1\r\n");
    ASSERT_EQ(Cli({"run", kZipUid}).status, 0);
    sandbox.writeFile("src/a.txt", "changed since");
    ASSERT_TRUE(QFile::remove(sandbox.file("src/sub/b.sh")));
    // out is listed too, so the dry run must not touch the archive either, times included.
    const QString before = TreeListingWithTimes(sandbox.file("src")) + TreeListingWithTimes(sandbox.file("out"));
    const Tool preview = Cli({"restore", kZipUid, "--existing", "replace", "--dry-run"});
    ASSERT_EQ(preview.status, 0) << preview.err.toStdString();
    EXPECT_EQ(TreeListingWithTimes(sandbox.file("src")) + TreeListingWithTimes(sandbox.file("out")), before);
    // The preview still reports what replace would do: a.txt replaced, the removed b.sh created.
    EXPECT_TRUE(preview.out.contains("replaced\t" + sandbox.file("src/a.txt") + "\n")) << preview.out.toStdString();
    EXPECT_TRUE(preview.out.contains("created\t" + sandbox.file("src/sub/b.sh") + "\n"));
    EXPECT_TRUE(preview.out.contains("preview, nothing changed")) << preview.out.toStdString();
}

} // namespace
