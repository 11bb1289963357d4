// import and delete against a data folder held by serve or the desktop
// program: the holder carries them out and saves before the tool returns;
// without a holder that answers, nothing changes.

#include "app/instance_record.h"
#include "ini/ini_document.h"
#include "os/file_lock.h"
#include "resident_test_support.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <csignal>

namespace {

const QString kKept = "SNK202401020304050021";
const QString kMoved = "SNK202401020304050022";
const QStringList kLongPause{"[taPause]", "Pause=600"};

using ProfileChanges = ResidentProcessTest;

// Every value of before is in after, unchanged, except the stored row order.
void ExpectNothingLost(const QByteArray& before, const QByteArray& after) {
    const IniDocument old = IniDocument::FromBytes(before);
    const IniDocument now = IniDocument::FromBytes(after);
    for (const QString& section : old.SectionNames())
        for (const auto& [key, value] : old.Values(section)) {
            if (section == "Main" && key == "Positions")
                continue;
            EXPECT_TRUE(now.HasKey(section, key)) << section.toStdString() << "/" << key.toStdString();
            EXPECT_EQ(now.Value(section, key), value) << section.toStdString() << "/" << key.toStdString();
        }
}

void Terminate(QProcess& process) {
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 130);
}

TEST_F(ProfileChanges, DeleteAndImportAreCarriedOutByServeAndSavedAtOnce) {
    WriteSettings({{kKept, "Kept", {}}, {kMoved, "Moved", {}}}, "[Unknown]\r\nkept=as it is\r\n");
    const QByteArray original = Settings();
    const Result exported = Cli({"export", kMoved});
    ASSERT_EQ(exported.status, 0);
    sandbox.writeFile("moved.ini", exported.out.toUtf8());

    QProcess& serve = StartServe();
    ASSERT_TRUE(ChannelUp());
    const Result deleted = Cli({"delete", kMoved});
    EXPECT_EQ(deleted.status, 0) << deleted.err.toStdString();
    // In the file when the tool returns, not only at serve's next pass.
    EXPECT_FALSE(Settings().contains(kMoved.toUtf8())) << Settings().toStdString();
    EXPECT_EQ(Cli({"list"}).out, kKept + "\tsync\tKept\n");

    const Result imported = Cli({"import", sandbox.file("moved.ini")});
    EXPECT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, kMoved + "\n");
    EXPECT_EQ(Cli({"list"}).out, kKept + "\tsync\tKept\n" + kMoved + "\tsync\tMoved\n");
    EXPECT_EQ(Cli({"export", kMoved}).out, exported.out);

    // serve has the profile too: it runs it.
    const Result run = Cli({"run", kMoved});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(Synced(kMoved));
    // A refused file and an unknown UID are answered as without serve.
    sandbox.writeFile("bad.ini", "[SyncList]\r\nSNK202501010000009999=Bad\r\n");
    const Result refused = Cli({"import", sandbox.file("bad.ini")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains("Add items for sync.")) << refused.err.toStdString();
    EXPECT_EQ(Cli({"delete", "SNK000"}).status, 2);

    Terminate(serve);
    ExpectNothingLost(original, Settings());
}

// A restore asked while serve holds the folder is carried out by serve, and
// the tool reports its outcome as when it restores alone.
TEST_F(ProfileChanges, ARestoreIsCarriedOutByServe) {
    WriteSettings({{kKept, "Kept", {}}});
    ASSERT_EQ(Cli({"run", kKept}).status, 0);
    ASSERT_TRUE(Synced(kKept));

    QProcess& serve = StartServe();
    ASSERT_TRUE(ChannelUp());
    const QString back = sandbox.file("back/");
    const Result preview = Cli({"restore", kKept, "--to", back, "--dry-run"});
    EXPECT_EQ(preview.status, 0) << preview.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(back)) << "a preview writes nothing";
    const Result restored = Cli({"restore", kKept, "--to", back});
    EXPECT_EQ(restored.status, 0) << restored.err.toStdString();
    QFile file(back + "file.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kKept.toUtf8());
    // The same restore again finds the file there and keeps it (skip).
    const Result again = Cli({"restore", kKept, "--to", back});
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_EQ(Cli({"restore", "SNK000", "--to", back}).status, 2);
    // It is serve that restores: stopped, it leaves the tool waiting until its
    // bound, and nothing is written.
    const pid_t pid = static_cast<pid_t>(serve.processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const Result unanswered = Cli({"restore", kKept, "--to", sandbox.file("back2/")});
    ::kill(pid, SIGCONT);
    EXPECT_EQ(unanswered.status, 3) << unanswered.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(sandbox.file("back2/")));
    Terminate(serve);
    EXPECT_FALSE(QFileInfo::exists(sandbox.file("back2/"))) << "the abandoned request was dropped";
}

TEST_F(ProfileChanges, DeleteOfAQueuedOrRunningProfileIsRefused) {
    WriteSettings({{kMoved, "Paused", kLongPause}, {kKept, "Waiting", {}}});
    QProcess& serve = StartServe();
    ASSERT_TRUE(ChannelUp());
    // The first profile sits in its pause, the second waits in the queue behind it.
    QProcess& tool = Start(NORVANE_CLI_PATH, {"--data-dir", DataFolder(), "run", kMoved, kKept});
    QThread::msleep(1000);
    ASSERT_EQ(tool.state(), QProcess::Running);

    const Result refused = Cli({"delete", kMoved, kKept});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(kMoved + " is queued or running; it was not deleted")) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(kKept + " is queued or running; it was not deleted")) << refused.err.toStdString();
    EXPECT_EQ(Cli({"list"}).out, kMoved + "\tsync\tPaused\n" + kKept + "\tsync\tWaiting\n");

    ::kill(static_cast<pid_t>(tool.processId()), SIGINT);
    ASSERT_TRUE(tool.waitForFinished(30000));
    // Idle again, it goes.
    const Result deleted = Cli({"delete", kMoved});
    EXPECT_EQ(deleted.status, 0) << deleted.err.toStdString();
    EXPECT_EQ(Cli({"list"}).out, kKept + "\tsync\tWaiting\n");
    Terminate(serve);
}

TEST_F(ProfileChanges, ImportAndDeleteAreCarriedOutByTheDesktopProgram) {
    WriteSettings({{kKept, "Kept", {}}});
    const QByteArray original = Settings();
    QProcess& desktop = StartDesktop({"/AUTORUN"});
    ASSERT_TRUE(ChannelUp());
    sandbox.writeFile("new.ini", "[SyncList]\r\n" + kMoved.toUtf8() + "=Imported\r\n[" + kMoved.toUtf8() +
                                     "]\r\nf1_1=" + Src(kMoved).toUtf8() + "\r\nf2_1=" + Dst(kMoved).toUtf8() + "\r\n");
    sandbox.writeFile("src-" + kMoved + "/file.txt", "moved");
    const Result imported = Cli({"import", sandbox.file("new.ini")});
    EXPECT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, kMoved + "\n");
    EXPECT_EQ(Cli({"list"}).out, kKept + "\tsync\tKept\n" + kMoved + "\tsync\tImported\n");
    // The desktop program runs it like any of its own.
    const Result run = Cli({"run", kMoved});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(Synced(kMoved));

    const Result deleted = Cli({"delete", kMoved});
    EXPECT_EQ(deleted.status, 0) << deleted.err.toStdString();
    EXPECT_EQ(Cli({"list"}).out, kKept + "\tsync\tKept\n");

    EXPECT_EQ(Desktop({"/CLOSE"}).status, 0);
    ASSERT_TRUE(desktop.waitForFinished(60000));
    EXPECT_EQ(desktop.exitCode(), 0);
    EXPECT_EQ(Cli({"list"}).out, kKept + "\tsync\tKept\n");
    ExpectNothingLost(original, Settings());
}

TEST_F(ProfileChanges, AForwardedRequestThatCannotBeReadIsRefusedAndChangesNothing) {
    WriteSettings({{kKept, "Kept", {}}});
    const QByteArray before = Settings();
    QProcess& serve = StartServe();
    ASSERT_TRUE(ChannelUp());
    const struct {
        std::uint32_t kind;
        QByteArray text;
    } requests[] = {
        {kInstanceCliDelete, "not json"},
        {kInstanceCliDelete, "{}"},
        {kInstanceCliDelete, "{\"uids\":[]}"},
        {kInstanceCliDelete, "{\"uids\":[7]}"},
        {kInstanceCliImport, "{}"},
        {kInstanceCliImport, "{\"file\":\"%%%\"}"},
        {kInstanceCliImport, "{\"file\":\"" + QByteArray("\x01\x02garbage\xff").toBase64() + "\"}"},
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request.text.toStdString());
        const auto answer = SendToInstance(Channel(), TInstanceRecord{request.kind, request.text}, 10000);
        ASSERT_TRUE(answer);
        EXPECT_NE(answer->Kind, 0u) << "an answer of success for a request that did nothing";
        EXPECT_EQ(Settings(), before);
    }
    EXPECT_EQ(Cli({"list"}).out, kKept + "\tsync\tKept\n");
    Terminate(serve);
}

TEST_F(ProfileChanges, FolderHeldWithoutAnAnsweringHolderChangesNothing) {
    WriteSettings({{kKept, "Kept", {}}});
    const Result exported = Cli({"export", kKept});
    sandbox.writeFile("copy.ini", exported.out.toUtf8());
    const QByteArray before = Settings();
    os::FileLock holder;
    std::string error;
    ASSERT_EQ(holder.TryLock((DataFolder() + "Backup.lock").toStdString(), error), os::FileLock::Result::Taken);
    for (const QStringList& command : {QStringList{"import", sandbox.file("copy.ini")}, QStringList{"delete", kKept}}) {
        SCOPED_TRACE(command.first().toStdString());
        const Result result = Cli(command);
        EXPECT_EQ(result.status, 3);
        EXPECT_TRUE(result.err.contains("nothing was changed")) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_EQ(Settings(), before);
    }
}

// A holder that cannot answer (stopped, hung) is waited for only a few
// seconds, and the request it never confirmed is not carried out when it goes
// on: its sender has gone.
TEST_F(ProfileChanges, AStoppedHolderIsLeftWithinTheBoundAndDropsTheRequestWhenItGoesOn) {
    WriteSettings({{kKept, "Kept", {}}});
    const Result exported = Cli({"export", kKept});
    sandbox.writeFile("copy.ini", exported.out.toUtf8());
    QProcess& serve = StartServe();
    ASSERT_TRUE(ChannelUp());
    const QByteArray before = Settings();
    const pid_t pid = static_cast<pid_t>(serve.processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    QElapsedTimer took;
    took.start();
    const Result imported = Cli({"import", sandbox.file("copy.ini")});
    const qint64 waited = took.elapsed();
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    EXPECT_EQ(imported.status, 3) << imported.err.toStdString();
    EXPECT_TRUE(imported.err.contains("withdrawn")) << imported.err.toStdString();
    // The bound, with room for a start of the tool on a busy machine.
    EXPECT_LT(waited, (kInstanceReplyMs + 15000));
    // serve goes on, reads the request and its sender's farewell: nothing is imported.
    ASSERT_TRUE(ChannelUp());
    EXPECT_EQ(Cli({"list"}).out, kKept + "\tsync\tKept\n");
    EXPECT_EQ(Settings(), before);
    // And it still serves the next request.
    const Result again = Cli({"import", sandbox.file("copy.ini")});
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    Terminate(serve);
}

} // namespace
