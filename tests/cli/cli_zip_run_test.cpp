// An archive backup run through the command-line tool: the archive is
// written, the versions rotate and the version list lands in Backup.ini; what
// a run cannot do or leaves out ends it with an error that says so.

#include "cli_sandbox.h"
#include "unreachable_sources.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <cstring>

namespace {

const char* const kUid = "ZIP202403051430001111";

// The stored names of an archive, read back with Python's zipfile (every
// entry's CRC checked); nullopt when python3 is missing or the archive is bad.
std::optional<QStringList> ZipNames(const QString& path) {
    if (QStandardPaths::findExecutable("python3").isEmpty())
        return std::nullopt;
    QProcess python;
    python.start("python3", {"-c",
                             "import sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1])\n"
                             "assert z.testzip() is None\n"
                             "print('\\n'.join(z.namelist()))\n",
                             path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

class CliZipRun : public ::testing::Test {
protected:
    CliZipRun() {
        sandbox.writeFile("src/a.txt", "hello");
        sandbox.writeFile("src/sub/b.txt", "x");
        QDir().mkpath(sandbox.file("out"));
        WriteIni("Backup.zip");
    }

    void WriteIni(const QByteArray& fileTemplate, const QString& source = {}) const {
        const QString src = source.isEmpty() ? sandbox.file("src/") : source;
        const QByteArray ini = QByteArray("\xEF\xBB\xBF[ZipList]\r\n") + kUid + "=Docs\r\n[" + kUid +
                               "_st]\r\nFilename=" + fileTemplate + "\r\nFolder=" + sandbox.file("out/").toUtf8() +
                               "\r\nFVType=1\r\nFVValue=2\r\n[" + kUid + "]\r\nf_1=" + src.toUtf8() +
                               "\r\ni_1=1\r\n";
        sandbox.writeFile("data/Backup.ini", ini);
    }

    int Run(QString* output = nullptr, bool asNobody = false) const {
        return RunCliIn(sandbox, {"run", kUid}, output, asNobody);
    }

    QStringList OutNames() const { return FileNamesIn(sandbox.file("out")); }

    TestSandbox sandbox;
};

TEST_F(CliZipRun, RunsRotateTheArchivesAndStoreTheVersions) {
    QString output;
    ASSERT_EQ(Run(&output), 0) << output.toStdString();
    EXPECT_TRUE(output.startsWith("Docs\n")) << output.toStdString();
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(OutNames(), QStringList({"Backup[1].zip", "Backup[2].zip"}));
    const QString ini = QString::fromUtf8(sandbox.readFile("data/Backup.ini"));
    EXPECT_TRUE(ini.contains("Name_0=" + sandbox.file("out/Backup[1].zip"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains("Name_1=" + sandbox.file("out/Backup[2].zip"))) << ini.toStdString();
    EXPECT_FALSE(ini.contains("Name_2="));
    EXPECT_TRUE(ini.contains("FVLastIndex=2"));
    if (QStandardPaths::findExecutable("unzip").isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    QProcess unzip;
    unzip.start("unzip", {"-t", "-qq", sandbox.file("out/Backup[2].zip")});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0);
}

TEST_F(CliZipRun, FailedRunEndsWithStatusOne) {
    // A file holds the name of the target folder.
    QDir(sandbox.file("out")).removeRecursively();
    sandbox.writeFile("out", "not a folder");
    QString output;
    EXPECT_EQ(Run(&output), 1) << output.toStdString();
    EXPECT_EQ(sandbox.readFile("out"), "not a folder");
}

TEST_F(CliZipRun, AFolderThatCannotBeListedIsAnErrorThatNamesIt) {
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    sandbox.writeFile("src/locked/secret.txt", "s");
    GiveSandboxToNobody(sandbox);
    SetMode(sandbox.file("src/locked"), 0);
    QString output;
    const int status = Run(&output, true);
    SetMode(sandbox.file("src/locked"), 0755);
    EXPECT_EQ(status, 1) << output.toStdString();
    EXPECT_TRUE(output.contains(sandbox.file("src/locked"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QString::fromUtf8(std::strerror(EACCES)))) << output.toStdString();
    // The archive is still written with everything else.
    const std::optional<QStringList> names = ZipNames(sandbox.file("out/Backup.zip"));
    ASSERT_TRUE(names);
    EXPECT_TRUE(names->contains("a.txt"));
    EXPECT_TRUE(names->contains("sub/b.txt"));
    // The folder is left out, not stored as an empty folder it never was.
    EXPECT_FALSE(names->contains("locked/")) << names->join(' ').toStdString();
}

TEST_F(CliZipRun, AWriterFailureKeepsItsCauseInTheErrorText) {
    GiveSandboxToNobody(sandbox);
    // The target folder exists but the user may not create files in it.
    SetMode(sandbox.file("out"), 0555);
    QString output;
    const int status = Run(&output, true);
    SetMode(sandbox.file("out"), 0755);
    EXPECT_EQ(status, 1) << output.toStdString();
    EXPECT_TRUE(output.contains("Error creating archive.")) << output.toStdString();
    EXPECT_TRUE(output.contains(sandbox.file("out/"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QString::fromUtf8(std::strerror(EACCES)))) << output.toStdString();
    EXPECT_TRUE(OutNames().isEmpty());
}

TEST_F(CliZipRun, AnArchiveFolderThatCannotBeMadeIsNamedWithItsReason) {
    ASSERT_NO_FATAL_FAILURE(GiveSandboxToNobody(sandbox));
    WriteIni("new/Backup.zip");
    SetMode(sandbox.file("out"), 0555);
    QString output;
    const int status = Run(&output, true);
    SetMode(sandbox.file("out"), 0755);
    EXPECT_EQ(status, 1) << output.toStdString();
    EXPECT_TRUE(output.contains(sandbox.file("out/new/: ") + QString::fromUtf8(std::strerror(EACCES))))
        << output.toStdString();
    EXPECT_FALSE(QFile::exists(sandbox.file("out/new")));
}

TEST_F(CliZipRun, ASourceThatCannotBeReachedIsNamedWithItsReason) {
    const UnreachableSources unreachable(sandbox);
    ASSERT_FALSE(::testing::Test::HasFailure());
    for (const UnreachableSources::Case& c : unreachable.Cases()) {
        SCOPED_TRACE(c.source.toStdString());
        WriteIni("Backup.zip", c.source);
        QString output;
        EXPECT_EQ(Run(&output, true), 1) << output.toStdString();
        EXPECT_TRUE(output.contains(c.expected)) << output.toStdString();
    }
    EXPECT_TRUE(OutNames().isEmpty());
}

TEST_F(CliZipRun, NameTemplatesStayInsideTheTargetFolder) {
    for (const char* fileTemplate : {"../escaped.zip", "/../../escaped.zip", "sub/../../escaped.zip"}) {
        WriteIni(fileTemplate);
        QString output;
        EXPECT_EQ(Run(&output), 0) << fileTemplate << output.toStdString();
        EXPECT_FALSE(QFile::exists(sandbox.file("escaped.zip"))) << fileTemplate;
        EXPECT_FALSE(QFile::exists(sandbox.path() + "/../escaped.zip")) << fileTemplate;
        QFile::remove(sandbox.path() + "/../escaped.zip");
    }
    EXPECT_TRUE(QFile::exists(sandbox.file("out/escaped.zip")));
}

TEST_F(CliZipRun, ANameLongerThanTheFileSystemAllowsIsSaidSo) {
    // 200 two-byte characters: within the template's character limit, beyond 255 bytes.
    WriteIni(QString(200, QChar(0x0416)).toUtf8() + ".zip");
    QString output;
    EXPECT_EQ(Run(&output), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("The archive name is longer than the file system allows.")) << output.toStdString();
    EXPECT_FALSE(output.contains("Error deleting destination file.")) << output.toStdString();
    EXPECT_TRUE(OutNames().isEmpty());
}

// What an ordinary home folder holds besides files and folders: a named
// pipe and a socket hold no data and are skipped (and counted), a link that
// leads nowhere is kept as the link, a name that is not UTF-8 keeps its
// bytes; only a file that cannot be read fails the run, named.
TEST_F(CliZipRun, ARealFolderIsArchivedWholeButForWhatCannotBeRead) {
    for (const char* tool : {"unzip", "python3"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    const QByteArray src = QFile::encodeName(sandbox.file("src/"));
    // Qt cannot remove names that are not UTF-8: the sandbox is emptied by bytes.
    struct TRemoveByBytes {
        std::string root;
        ~TRemoveByBytes() {
            std::error_code ignored;
            for (const char* folder : {"src", "unpacked", "unpacked7z"})
                std::filesystem::remove_all(root + folder, ignored);
        }
    } removeByBytes{QFile::encodeName(sandbox.file("")).toStdString()};
    ASSERT_EQ(::mkfifo(src + "pipe", 0644), 0);
    QProcess bind;
    bind.start("python3", {"-c", "import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])",
                           QFile::decodeName(src + "socket")});
    ASSERT_TRUE(bind.waitForFinished(30000));
    ASSERT_EQ(::symlink("gone/target.txt", src + "dangling"), 0);
    ASSERT_EQ(::mkdir(src + "d\xe9j\xe0", 0755), 0);
    // Written through the system's calls: a name of such bytes has no QString form.
    for (const QByteArray& name : {QByteArray("caf\xe9.txt"), QByteArray("d\xe9j\xe0/na\xefve.txt")}) {
        const int fd = ::open(src + name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << name.toStdString();
        const QByteArray content = "bytes of " + name;
        ASSERT_EQ(::write(fd, content.constData(), content.size()), content.size());
        ::close(fd);
    }
    sandbox.writeFile("src/locked.txt", "secret");
    ASSERT_NO_FATAL_FAILURE(GiveSandboxToNobody(sandbox));
    SetMode(sandbox.file("src/locked.txt"), 0);

    QString output;
    const int status = Run(&output, true);
    SetMode(sandbox.file("src/locked.txt"), 0644); // the sandbox must be removable
    EXPECT_EQ(status, 1) << output.toStdString();
    const QStringList lines = output.split('\n');
    ASSERT_GE(lines.size(), 3);
    // The error names the unreadable file and nothing else.
    EXPECT_TRUE(lines[1].contains(sandbox.file("src/locked.txt"))) << output.toStdString();
    for (const char* other : {"pipe", "socket", "dangling", "caf", "na"})
        EXPECT_FALSE(lines[1].contains(other)) << other << ": " << output.toStdString();
    EXPECT_TRUE(lines[2].contains("named pipes, sockets or devices skipped (they hold no data): 2")) << output.toStdString();

    // Unpacked, it is the folder but for what was skipped or unreadable.
    const QString unpacked = sandbox.file("unpacked");
    QProcess unzip;
    unzip.start("unzip", {"-q", sandbox.file("out/Backup.zip"), "-d", unpacked});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    ASSERT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().constData();
    for (const char* gone : {"pipe", "socket", "locked.txt"})
        ASSERT_TRUE(QFile::remove(sandbox.file(QString("src/") + gone)));
    QProcess diff;
    diff.start("diff", {"-r", "--no-dereference", sandbox.file("src"), unpacked});
    ASSERT_TRUE(diff.waitForFinished(60000));
    EXPECT_EQ(diff.exitCode(), 0) << diff.readAllStandardOutput().constData();
    // The link came back as the same link.
    char target[64] = {};
    ASSERT_GT(::readlink(QFile::encodeName(unpacked + "/dangling").constData(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "gone/target.txt");
    EXPECT_TRUE(ZipNames(sandbox.file("out/Backup.zip"))); // every entry's CRC checks out

    if (QStandardPaths::findExecutable("7zz").isEmpty())
        return;
    QProcess sevenZip;
    sevenZip.start("7zz", {"x", "-snl", "-y", "-o" + sandbox.file("unpacked7z"), sandbox.file("out/Backup.zip")});
    ASSERT_TRUE(sevenZip.waitForFinished(60000));
    EXPECT_EQ(sevenZip.exitCode(), 0) << sevenZip.readAllStandardOutput().constData();
    std::memset(target, 0, sizeof target);
    ASSERT_GT(::readlink(QFile::encodeName(sandbox.file("unpacked7z/dangling")).constData(), target,
                         sizeof target - 1),
              0);
    EXPECT_STREQ(target, "gone/target.txt");
}

} // namespace
