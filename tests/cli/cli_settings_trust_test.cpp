// Backup.ini as the command-line tool reads and writes it when things go
// wrong: a read error part-way (a failing disk, injected with a preloaded
// library), a file that cannot be read at all, a data folder that cannot be
// written; and list and export, which only read, leaving the file's bytes,
// owner and mode as they were.

#include "cli_sandbox.h"
#include "ini/ini_values.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kFirst = "SNK202401011200000001";
const QByteArray kOrphanEntry = "CRN202401011200000009";

struct Outcome {
    int status = -1;
    QString out, err;
};

class CliSettingsTrust : public ::testing::Test {
protected:
    QString Ini() const { return sandbox.file("data/Backup.ini"); }
    QByteArray Bytes() const { return sandbox.readFile("data/Backup.ini"); }

    // count sync profiles, each syncing its own source folder; the first is kFirst.
    void WriteProfiles(int count, const QByteArray& extra = {}, const QStringList& firstBefore = {}) {
        QByteArray ini = "\xEF\xBB\xBF[Main]\r\nLanguage=Eng\r\n[SyncList]\r\n";
        QByteArray sections;
        for (int i = 0; i < count; ++i) {
            const QByteArray uid = i == 0 ? kFirst : "SNK2024010112000" + QByteArray::number(10000 + i);
            ini += uid + "=Profile " + QByteArray::number(i) + "\r\n";
            sections += "[" + uid + "_st]\r\nDelToRecycle=0\r\n";
            if (i == 0 && !firstBefore.isEmpty())
                sections += "ProfileScript_Before=" + PackList(firstBefore).toLatin1() + "\r\n";
            sections += "[" + uid + "]\r\nf1_1=" + sandbox.file("src/").toUtf8() + "\r\nf2_1=" +
                        sandbox.file("dst-" + QString::fromLatin1(uid) + "/").toUtf8() + "\r\n";
        }
        sandbox.writeFile("src/file.txt", "content");
        sandbox.writeFile("data/Backup.ini", ini + sections + extra);
    }

    // The tool with reads of Backup.ini failing from offset on (with unless,
    // only once that file is gone), or without faults for a negative offset.
    Outcome Cli(const QStringList& command, int faultAt = -1, const QString& unless = {}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (faultAt >= 0) {
            env.insert("LD_PRELOAD", NORVANE_READ_FAULT_PATH);
            env.insert("NORVANE_READ_FAULT_FILE", QFileInfo(Ini()).absoluteFilePath());
            env.insert("NORVANE_READ_FAULT_AFTER", QString::number(faultAt));
            if (!unless.isEmpty())
                env.insert("NORVANE_READ_FAULT_UNLESS", unless);
        }
        process.setProcessEnvironment(env);
        process.start(NORVANE_CLI_PATH, QStringList{"--data-dir", sandbox.file("data")} + command);
        if (!process.waitForFinished(120000))
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    TestSandbox sandbox;
};

TEST_F(CliSettingsTrust, AReadErrorPartWayIsNeverTakenForAShorterFile) {
    WriteProfiles(300);
    const QByteArray before = Bytes();
    ASSERT_GT(before.size(), 4 * 4096);
    // Whole, the file lists every profile.
    ASSERT_EQ(Cli({"list"}).out.count('\n'), 300);
    for (const QStringList& command : {QStringList{"list"}, QStringList{"export", kFirst}, QStringList{"run", kFirst},
                                       QStringList{"analyse", kFirst}, QStringList{"serve"}}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const Outcome o = Cli(command, 4096);
        EXPECT_EQ(o.status, 1) << o.err.toStdString();
        EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
        EXPECT_TRUE(o.err.contains(Ini())) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(std::strerror(EIO)))) << o.err.toStdString();
        EXPECT_EQ(Bytes(), before);
    }
    EXPECT_FALSE(QFile::exists(sandbox.file("dst-" + QString::fromLatin1(kFirst) + "/file.txt")));
}

TEST_F(CliSettingsTrust, AFileThatCannotBeReadIsReportedNotTakenForNoProfiles) {
    WriteProfiles(2);
    const QByteArray before = Bytes();
    // No right to read it, for the user the tool runs as.
    ASSERT_NO_FATAL_FAILURE(GiveSandboxToNobody(sandbox));
    SetMode(Ini(), 0);
    QString output;
    EXPECT_EQ(RunCliIn(sandbox, {"list"}, &output, true), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(Ini())) << output.toStdString();
    EXPECT_EQ(RunCliIn(sandbox, {"run", kFirst}, &output, true), 1) << output.toStdString();
    SetMode(Ini(), 0644);
    EXPECT_EQ(Bytes(), before);

    // A folder in its place.
    ASSERT_TRUE(QFile::remove(Ini()));
    ASSERT_TRUE(QDir().mkpath(Ini()));
    const Outcome o = Cli({"list"});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.contains("a folder has the name of the settings file")) << o.err.toStdString();
    EXPECT_TRUE(QFileInfo(Ini()).isDir());
}

TEST_F(CliSettingsTrust, AReadErrorInTheSavePassOfARunWritesNothingAndFailsTheRun) {
    // The run's own before-script takes the marker away: the load at start
    // reads well, the save pass at the end meets the failing disk.
    const QString healthy = sandbox.file("disk-healthy");
    sandbox.writeFile("disk-healthy", "");
    WriteProfiles(300, {}, {"[taDeleteFile]", "File=" + healthy, "ToRecycle=0"});
    const QByteArray before = Bytes();
    const Outcome o = Cli({"run", kFirst}, 4096, healthy);
    EXPECT_EQ(o.status, 1) << o.err.toStdString();
    EXPECT_TRUE(o.out.startsWith("Profile 0\n")) << o.out.toStdString();
    EXPECT_TRUE(o.err.contains("not saved")) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains(QString::fromUtf8(std::strerror(EIO)))) << o.err.toStdString();
    EXPECT_FALSE(QFile::exists(healthy));
    EXPECT_TRUE(QFile::exists(sandbox.file("dst-" + QString::fromLatin1(kFirst) + "/file.txt")));
    EXPECT_EQ(Bytes(), before);
}

TEST_F(CliSettingsTrust, ARunWhoseResultsCannotBeSavedEndsWithOneAndTheReason) {
    WriteProfiles(1);
    const QByteArray before = Bytes();
    ASSERT_NO_FATAL_FAILURE(GiveSandboxToNobody(sandbox));
    // The data folder and the file stay root's: the user may read, not write.
    ASSERT_EQ(::chown(QFile::encodeName(sandbox.file("data")).constData(), 0, 0), 0);
    ASSERT_EQ(::chown(QFile::encodeName(Ini()).constData(), 0, 0), 0);
    QString output;
    EXPECT_EQ(RunCliIn(sandbox, {"run", kFirst}, &output, true), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("not saved")) << output.toStdString();
    EXPECT_TRUE(output.contains(QString::fromUtf8(std::strerror(EACCES)))) << output.toStdString();
    EXPECT_TRUE(QFile::exists(sandbox.file("dst-" + QString::fromLatin1(kFirst) + "/file.txt")));
    EXPECT_EQ(Bytes(), before);
}

TEST_F(CliSettingsTrust, ListAndExportLeaveTheFileAsItWas) {
    // A schedule entry of a profile that is gone: only a writer cleans it up.
    WriteProfiles(1, "[CronList]\r\n" + kOrphanEntry + "=SNK209901011200000000\r\n[" + kOrphanEntry +
                         "]\r\nRepeat=1\r\nIntervalValue=5\r\n");
    const QByteArray before = Bytes();
    ASSERT_NO_FATAL_FAILURE(GiveSandboxToNobody(sandbox));
    SetMode(Ini(), 0640);
    struct stat was {};
    ASSERT_EQ(::stat(QFile::encodeName(Ini()).constData(), &was), 0);
    // Run by root on the user's folder, as an administrator would.
    EXPECT_EQ(Cli({"list"}).status, 0);
    EXPECT_EQ(Cli({"export", kFirst}).status, 0);
    struct stat now {};
    ASSERT_EQ(::stat(QFile::encodeName(Ini()).constData(), &now), 0);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(now.st_uid, was.st_uid);
    EXPECT_EQ(now.st_mode, was.st_mode);
    EXPECT_EQ(now.st_ino, was.st_ino);

    // A writer's save pass drops the entry, and keeps owner and mode.
    const Outcome run = Cli({"run", kFirst});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    ASSERT_EQ(::stat(QFile::encodeName(Ini()).constData(), &now), 0);
    EXPECT_FALSE(Bytes().contains(kOrphanEntry));
    EXPECT_TRUE(Bytes().contains("LastActive="));
    EXPECT_EQ(now.st_uid, was.st_uid);
    EXPECT_EQ(now.st_gid, was.st_gid);
    EXPECT_EQ(now.st_mode, was.st_mode);
}

} // namespace
