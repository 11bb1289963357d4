// Archive passwords and the system keyring, through the command-line tool on
// a session bus of the test's own: with gnome-keyring-daemon serving the
// Secret Service the password goes there and Backup.ini keeps only a mark;
// without one it stays scrambled in Backup.ini as before; a marked password
// the keyring does not give stops the run before anything is written. The
// export leaves the password out unless asked, and the archives open with it
// in 7-Zip.

#include "cli_sandbox.h"
#include "private_keyring.h"

#include "util/scramble.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const char* const kUid = "ZIP202403051430001111";
const QString kPassword = QStringLiteral("s3cret pass");

class CliKeyring : public ::testing::Test {
protected:
    CliKeyring() {
        sandbox.writeFile("src/a.txt", "hello");
        sandbox.writeFile("src/sub/b.txt", QByteArray(100000, 'b'));
        QDir().mkpath(sandbox.file("out"));
    }

    // A profile whose password Backup.ini holds as the program stored it before the keyring.
    void WriteIni(const QByteArray& passwordLines) const {
        const QByteArray ini = QByteArray("\xEF\xBB\xBF[ZipList]\r\n") + kUid + "=Docs\r\n[" + kUid +
                               "_st]\r\nFilename=Backup.zip\r\nFolder=" + sandbox.file("out/").toUtf8() + "\r\n" +
                               passwordLines + "EncryptionMethod=1\r\n[" + kUid +
                               "]\r\nf_1=" + sandbox.file("src/").toUtf8() + "\r\ni_1=1\r\n";
        sandbox.writeFile("data/Backup.ini", ini);
    }

    static QByteArray ScrambledLine() { return "PasswordHex=" + ScrambleText(kPassword).toUtf8().toHex().toUpper() + "\r\n"; }

    CliOutcome Cli(const QStringList& command) const {
        QProcess process;
        process.setProcessEnvironment(keyring.Environment());
        process.start(NORVANE_CLI_PATH, QStringList{"--data-dir", sandbox.file("data")} + command);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return {};
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    QString Ini() const { return QString::fromUtf8(sandbox.readFile("data/Backup.ini")); }

    // 7-Zip tests the archive with the password.
    int SevenZipTest(const QString& password) const {
        QProcess seven;
        seven.start(QStringLiteral("7zz"), {"t", "-p" + password, sandbox.file("out/Backup.zip")});
        seven.waitForFinished(60000);
        return seven.exitCode();
    }

    TestSandbox sandbox;
    TPrivateKeyring keyring;
};

} // namespace

TEST_F(CliKeyring, APasswordGoesIntoTheKeyringAndBackupIniKeepsOnlyAMark) {
    if (!TPrivateKeyring::HaveKeyringDaemon() || QStandardPaths::findExecutable("7zz").isEmpty())
        GTEST_SKIP() << "gnome-keyring-daemon and 7zz are needed (scripts/install-deps.sh installs them)";
    ASSERT_TRUE(keyring.BusStarted());
    QString error;
    ASSERT_TRUE(keyring.StartKeyring(error)) << error.toStdString();
    WriteIni(ScrambledLine());

    // The first run moves the password into the keyring and writes with it.
    CliOutcome run = Cli({"run", kUid});
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(SevenZipTest(kPassword), 0);
    EXPECT_NE(SevenZipTest(QStringLiteral("wrong")), 0);
    QString ini = Ini();
    EXPECT_TRUE(ini.contains("PasswordInKeyring=1")) << ini.toStdString();
    EXPECT_FALSE(ini.contains("PasswordHex")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("\r\nPassword=\r\n")) << ini.toStdString();

    // Later runs take it from the keyring.
    QFile::remove(sandbox.file("out/Backup.zip"));
    run = Cli({"run", kUid});
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(SevenZipTest(kPassword), 0);

    // The export says only that there is a password, unless asked for it.
    const CliOutcome plain = Cli({"export", kUid});
    ASSERT_EQ(plain.status, 0) << plain.err.toStdString();
    EXPECT_TRUE(plain.out.contains("PasswordInKeyring=1")) << plain.out.toStdString();
    EXPECT_TRUE(plain.out.contains("\r\nPassword=\r\n")) << plain.out.toStdString();
    const CliOutcome with = Cli({"export", "--with-password", kUid});
    ASSERT_EQ(with.status, 0) << with.err.toStdString();
    EXPECT_FALSE(with.out.contains("PasswordInKeyring")) << with.out.toStdString();
    EXPECT_TRUE(with.out.contains(ScrambledLine()) || with.out.contains("Password=" + ScrambleText(kPassword).toUtf8()))
        << with.out.toStdString();

    // Deleting the profile takes its password out of the keyring: the same
    // profile brought back with only the mark has none to run with.
    ASSERT_EQ(Cli({"delete", kUid}).status, 0);
    WriteIni("Password=\r\nPasswordInKeyring=1\r\n");
    QFile::remove(sandbox.file("out/Backup.zip"));
    run = Cli({"run", kUid});
    EXPECT_EQ(run.status, 1) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("keyring")) << run.out.toStdString();
    EXPECT_FALSE(QFile::exists(sandbox.file("out/Backup.zip")));

    // Imported with the password, it goes back into the keyring.
    sandbox.writeFile("profile.ini", with.out);
    const CliOutcome imported = Cli({"import", sandbox.file("profile.ini")});
    ASSERT_EQ(imported.status, 0) << imported.out.toStdString() << imported.err.toStdString();
    EXPECT_FALSE(Ini().contains("PasswordHex")) << Ini().toStdString();
}

TEST_F(CliKeyring, WithoutAKeyringThePasswordStaysScrambledInBackupIni) {
    if (QStandardPaths::findExecutable("7zz").isEmpty())
        GTEST_SKIP() << "7zz is needed (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(keyring.BusStarted()); // a bus on which nobody serves the Secret Service
    WriteIni(ScrambledLine());
    const CliOutcome run = Cli({"run", kUid});
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(SevenZipTest(kPassword), 0);
    const QString ini = Ini();
    EXPECT_TRUE(ini.contains("\r\nPassword=" + ScrambleText(kPassword) + "\r\n")) << ini.toStdString();
    EXPECT_FALSE(ini.contains("PasswordInKeyring")) << ini.toStdString();
}

TEST_F(CliKeyring, AMarkedPasswordNoKeyringGivesStopsTheRunBeforeAnythingIsWritten) {
    ASSERT_TRUE(keyring.BusStarted());
    WriteIni("Password=\r\nPasswordInKeyring=1\r\n");
    const CliOutcome run = Cli({"run", kUid});
    EXPECT_EQ(run.status, 1) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("keyring")) << run.out.toStdString();
    EXPECT_TRUE(FileNamesIn(sandbox.file("out")).isEmpty());
    // The mark stays: the password is not lost because the keyring was away.
    EXPECT_TRUE(Ini().contains("PasswordInKeyring=1")) << Ini().toStdString();
}
