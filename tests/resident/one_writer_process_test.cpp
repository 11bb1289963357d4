// One writer of Backup.ini, also when the disk or another program lets it
// down: a lock file deleted or replaced under serve makes no second writer,
// a read error at start-up or in a save pass never shrinks the file, and the
// desktop program started while serve holds the folder says so.

#include "os/file_lock.h"
#include "resident_test_support.h"

#include <csignal>

namespace {

const QString kProfile = "SNK202401020304050041";

QString LockFile(const QString& dataFolder) { return dataFolder + "Backup.lock"; }

class OneWriter : public ResidentProcessTest {
protected:
    // Many profiles, so that the file is far longer than the part read
    // before the fault; the first is kProfile.
    static std::vector<Profile> ManyProfiles(int count) {
        std::vector<Profile> profiles{{kProfile, "Profile", {}}};
        for (int i = 1; i < count; ++i)
            profiles.push_back({QStringLiteral("SNK2024010203040%1").arg(i, 5, 10, QLatin1Char('0')),
                                QStringLiteral("Profile %1").arg(i), {}});
        return profiles;
    }
};

TEST_F(OneWriter, ALockFileDeletedUnderServeMakesNoSecondWriter) {
    WriteSettings({{kProfile, "Profile", {}}});
    QProcess& first = StartServe();
    ASSERT_TRUE(ChannelUp());
    ASSERT_TRUE(QFile::remove(LockFile(DataFolder())));
    // A second serve can lock a new file there, but the channel still answers.
    const Result second = Cli({"serve"});
    EXPECT_EQ(second.status, 3) << second.err.toStdString();
    EXPECT_TRUE(second.err.contains("another running instance answers")) << second.err.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    // The first goes on writing: it takes the lock file that is there now.
    const Result run = Cli({"run", kProfile});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(Settings().contains("[" + kProfile.toUtf8() + "_st]\r\nDelToRecycle=0\r\nAutoMode=0\r\nLastActive="));
    os::FileLock probe;
    std::string error;
    EXPECT_EQ(probe.TryLock(LockFile(DataFolder()).toStdString(), error), os::FileLock::Result::Held);
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(60000));
}

TEST_F(OneWriter, ALockFileReplacedAndHeldByAnotherProgramStopsServeWriting) {
    WriteSettings({{kProfile, "Profile", {}}});
    QProcess& serve = StartServe();
    ASSERT_TRUE(ChannelUp());
    const QByteArray before = Settings();
    ASSERT_TRUE(QFile::remove(LockFile(DataFolder())));
    os::FileLock other;
    std::string error;
    ASSERT_EQ(other.TryLock(LockFile(DataFolder()).toStdString(), error), os::FileLock::Result::Taken);

    const Result refused = Cli({"run", kProfile});
    EXPECT_EQ(refused.status, 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("lock file was replaced")) << refused.err.toStdString();
    EXPECT_EQ(Settings(), before);
    EXPECT_TRUE(WaitForError(serve, "lock file was replaced").contains("lock file was replaced"));

    // Once the other program lets go, serve takes the file there and writes again.
    other.Unlock();
    const Result run = Cli({"run", kProfile});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(Settings().contains("[" + kProfile.toUtf8() + "_st]\r\nDelToRecycle=0\r\nAutoMode=0\r\nLastActive="));
    ::kill(static_cast<pid_t>(serve.processId()), SIGTERM);
    ASSERT_TRUE(serve.waitForFinished(60000));
}

TEST_F(OneWriter, AReadErrorInServesSavePassWritesNothingAndSaysWhy) {
    WriteSettings(ManyProfiles(300));
    const QByteArray before = Settings();
    ASSERT_GT(before.size(), 4096 * 4);
    // Reads go well at start-up and fail once the marker is gone.
    const QString healthy = sandbox.file("disk-healthy");
    sandbox.writeFile("disk-healthy", "");
    QProcess& serve = StartServe(ReadFault(4096, healthy));
    ASSERT_TRUE(ChannelUp());
    ASSERT_TRUE(QFile::remove(healthy));

    const Result run = Cli({"run", kProfile});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("not saved")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(std::strerror(EIO)))) << run.err.toStdString();
    EXPECT_TRUE(Synced(kProfile)); // the run itself went through
    EXPECT_EQ(Settings(), before);
    const QString log = WaitForError(serve, QString::fromUtf8(std::strerror(EIO)));
    EXPECT_TRUE(log.contains(DataFolder() + "Backup.ini")) << log.toStdString();

    // The disk recovers: what waited is written with everything else kept.
    sandbox.writeFile("disk-healthy", "");
    EXPECT_EQ(Cli({"run", kProfile}).status, 0);
    ::kill(static_cast<pid_t>(serve.processId()), SIGTERM);
    ASSERT_TRUE(serve.waitForFinished(60000));
    const Result list = Cli({"list"});
    EXPECT_EQ(list.out.count('\n'), 300) << list.err.toStdString();
}

TEST_F(OneWriter, DesktopProgramThatCannotReadTheSettingsWholeOnlyShowsThem) {
    WriteSettings(ManyProfiles(300));
    const QByteArray before = Settings();
    QProcess& desktop = StartDesktop({"/AUTORUN"}, ReadFault(4096));
    const QString said = WaitForError(desktop, "nothing is run or saved");
    EXPECT_TRUE(said.contains(QString::fromUtf8(std::strerror(EIO)))) << said.toStdString();
    ASSERT_TRUE(ChannelUp());
    // Runs are refused with the reason, a local start of the tool as well.
    const Result forwarded = Cli({"run", kProfile});
    EXPECT_EQ(forwarded.status, 1) << forwarded.err.toStdString();
    EXPECT_TRUE(forwarded.err.contains("nothing was run")) << forwarded.err.toStdString();
    EXPECT_FALSE(Synced(kProfile));
    // Closed, it writes nothing of what it read.
    EXPECT_EQ(Desktop({"/CLOSE"}).status, 0);
    ASSERT_TRUE(desktop.waitForFinished(60000));
    EXPECT_EQ(Settings(), before);
}

TEST_F(OneWriter, DesktopProgramStartedWhileServeHoldsTheFolderAsksInsteadOfEndingSilently) {
    WriteSettings({{kProfile, "Profile", {}}});
    QProcess& serve = StartServe();
    ASSERT_TRUE(ChannelUp());
    // What serve answers a start that wants the window.
    const auto answer = SendToInstance(Channel(), TInstanceRecord{kInstanceShow, {}}, 10000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Kind, kInstanceNoWindow);
    // The desktop program waits in its question rather than ending.
    QProcess& desktop = StartDesktop();
    EXPECT_FALSE(desktop.waitForFinished(3000));
    EXPECT_EQ(desktop.state(), QProcess::Running);
    EXPECT_EQ(serve.state(), QProcess::Running);
    desktop.kill();
    desktop.waitForFinished(10000);
    // A start with a profile's switch is serve's to obey, as before.
    EXPECT_EQ(Desktop({"/" + kProfile}).status, 0);
    EXPECT_TRUE(WaitFor([&] { return Synced(kProfile); }));
    ::kill(static_cast<pid_t>(serve.processId()), SIGTERM);
    ASSERT_TRUE(serve.waitForFinished(60000));
}

} // namespace
