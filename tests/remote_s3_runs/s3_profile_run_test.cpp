// Archive backups into an s3:// place of the Ceph gateway the suite started,
// run by the command-line tool from a Backup.ini that holds the place's
// endpoint, region and access key, with the secret key in the keyring of a
// session bus of the test's own: a secret the file held scrambled goes into
// the keyring at the first run and Backup.ini keeps only its mark; later runs
// take it from there; a marked secret the keyring does not give stops the run
// before anything reaches the server. What arrives on the server is fetched
// with curl and tested with unzip and 7-Zip.

#include "private_keyring.h"
#include "s3_test_server.h"
#include "test_env.h"

#include "util/scramble.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const char* const kUid = "ZIP202403051430002222";

// The exit status of an outside tool (-1 when it did not end).
int Tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

class S3ProfileRun : public ::testing::Test {
protected:
    void SetUp() override {
        QString reason;
        if (!fServer.Load(reason))
            GTEST_SKIP() << reason.toStdString();
        if (!TPrivateKeyring::HaveKeyringDaemon() || QStandardPaths::findExecutable("7zz").isEmpty())
            GTEST_SKIP() << "gnome-keyring-daemon and 7zz are needed (scripts/install-deps.sh installs them)";
        ASSERT_TRUE(fKeyring.BusStarted());
        ASSERT_TRUE(fKeyring.StartKeyring(reason)) << reason.toStdString();
        fBucket = fServer.MakeBucket();
        ASSERT_FALSE(fBucket.isEmpty());
        fSandbox.writeFile("src/a.txt", "hello");
        fSandbox.writeFile("src/sub/b.txt", QByteArray(200000, 'b'));
    }

    // The profile as a person leaves it in Backup.ini; secretLines are the
    // secret's keys.
    void WriteIni(const QByteArray& secretLines) const {
        const QByteArray uid(kUid);
        const QByteArray ini = "\xEF\xBB\xBF[ZipList]\r\n" + uid + "=Off-site\r\n[" + uid +
                               "_st]\r\nFilename=Docs.zip\r\nFolder=s3://" + fBucket.toUtf8() +
                               "/nightly/\r\nS3Endpoint=" + fServer.Endpoint.toUtf8() + "\r\nS3Region=" +
                               fServer.Region.toUtf8() + "\r\nS3AccessKey=" + fServer.AccessKey.toUtf8() + "\r\n" +
                               secretLines + "[" + uid + "]\r\nf_1=" + fSandbox.file("src/").toUtf8() + "\r\ni_1=1\r\n";
        fSandbox.writeFile("data/Backup.ini", ini);
    }

    int Cli(const QStringList& command, QString* output) const {
        QProcess process;
        process.setProcessEnvironment(fKeyring.Environment());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(NORVANE_CLI_PATH, QStringList{"--data-dir", fSandbox.file("data")} + command);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        *output = QString::fromUtf8(process.readAll());
        return process.exitCode();
    }

    QString Ini() const { return QString::fromUtf8(fSandbox.readFile("data/Backup.ini")); }

    // The archive as the server gives it to curl, tested by unzip and 7-Zip.
    void ExpectIntactOnServer(const QString& key) const {
        QByteArray body;
        ASSERT_EQ(fServer.Curl({fServer.Endpoint + "/" + fBucket + "/" + key}, &body), 200);
        const QString copy = fSandbox.file("back.zip");
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(body);
        file.close();
        EXPECT_EQ(Tool(QStringLiteral("unzip"), {"-tq", copy}), 0);
        EXPECT_EQ(Tool(QStringLiteral("7zz"), {"t", copy}), 0);
    }

    TS3TestServer fServer;
    TPrivateKeyring fKeyring;
    TestSandbox fSandbox;
    QString fBucket;
};

} // namespace

TEST_F(S3ProfileRun, TheSecretMovesIntoTheKeyringAndRunsTakeItFromThere) {
    WriteIni("S3Secret=" + ScrambleText(fServer.Secret).toUtf8() + "\r\n");

    QString output;
    ASSERT_EQ(Cli({"run", kUid}, &output), 0) << output.toStdString();
    EXPECT_EQ(fServer.ObjectKeys(fBucket), QStringList{"nightly/Docs.zip"});
    ExpectIntactOnServer(QStringLiteral("nightly/Docs.zip"));
    QString ini = Ini();
    EXPECT_TRUE(ini.contains("S3SecretInKeyring=1")) << ini.toStdString();
    EXPECT_FALSE(ini.contains("S3Secret=")) << ini.toStdString();
    EXPECT_FALSE(ini.contains(fServer.Secret)) << ini.toStdString();
    EXPECT_TRUE(ini.contains("S3AccessKey=" + fServer.AccessKey)) << ini.toStdString();
    EXPECT_FALSE(ini.contains("PasswordInKeyring")) << "a profile without a password keeps none";

    // The next run finds the secret in the keyring only.
    ASSERT_EQ(fServer.Curl({"-X", "DELETE", fServer.Endpoint + "/" + fBucket + "/nightly/Docs.zip"}), 204);
    ASSERT_EQ(Cli({"run", kUid}, &output), 0) << output.toStdString();
    ExpectIntactOnServer(QStringLiteral("nightly/Docs.zip"));

    // The export names only the mark, unless asked for the secret.
    ASSERT_EQ(Cli({"export", kUid}, &output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("S3SecretInKeyring=1")) << output.toStdString();
    EXPECT_FALSE(output.contains("S3Secret=")) << output.toStdString();
    ASSERT_EQ(Cli({"export", "--with-password", kUid}, &output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("S3Secret=" + ScrambleText(fServer.Secret))) << output.toStdString();
    EXPECT_FALSE(output.contains("S3SecretInKeyring")) << output.toStdString();

    // Deleting the profile takes the secret out of the keyring: brought back
    // with the mark alone, it cannot reach the server and sends nothing.
    ASSERT_EQ(Cli({"delete", kUid}, &output), 0) << output.toStdString();
    WriteIni("S3SecretInKeyring=1\r\n");
    ASSERT_EQ(fServer.Curl({"-X", "DELETE", fServer.Endpoint + "/" + fBucket + "/nightly/Docs.zip"}), 204);
    EXPECT_EQ(Cli({"run", kUid}, &output), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("S3 secret key is kept in the system keyring")) << output.toStdString();
    EXPECT_TRUE(fServer.ObjectKeys(fBucket).isEmpty());
    EXPECT_TRUE(Ini().contains("S3SecretInKeyring=1")) << "the mark stays while the keyring is away";
}

TEST_F(S3ProfileRun, AWrongSecretIsRefusedByTheServerAndNothingIsLeftThere) {
    WriteIni("S3Secret=" + ScrambleText(QStringLiteral("not-the-secret")).toUtf8() + "\r\n");
    QString output;
    EXPECT_EQ(Cli({"run", kUid}, &output), 1) << output.toStdString();
    EXPECT_TRUE(fServer.ObjectKeys(fBucket).isEmpty());
    EXPECT_TRUE(fServer.UploadKeys(fBucket).isEmpty());
}
