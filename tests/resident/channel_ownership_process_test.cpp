// Another local user against the instance channel. Whatever that user makes
// in the shared temporary folder (a file, a folder, a link, a listening
// socket) at the names the user's programs could use, serve and the desktop
// program either keep to a folder of the user's own or refuse to hold the
// data folder, saying why; and the tool never takes a report from a socket
// of another user.

#include "os/file_lock.h"
#include "resident_test_support.h"

#include <QStandardPaths>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kProfile = "SNK202401020304050031";
// The system's Python: one installed for root alone is out of the other user's reach.
const QString kSystemPython = QStringLiteral("/usr/bin/python3");

// Runs as the other user: makes what it was told at the shared folder's
// names, listens at each socket name with a made-up report ready, and says
// on its output what it heard.
const char* const kIntruder = R"(
import os, select, socket, sys
kind, folder, old, leaf, answer = sys.argv[1:6]
if kind == 'file':
    open(folder, 'w').write('x')
elif kind == 'folder':
    os.mkdir(folder)
    os.chmod(folder, 0o777)
elif kind == 'link':
    os.mkdir(folder + '.real', 0o700)
    os.symlink(folder + '.real', folder)
elif kind == 'socket':
    os.mkdir(folder)
    os.chmod(folder, 0o755)
paths = [old] + ([os.path.join(folder, leaf)] if kind == 'socket' else [])
listeners = []
for path in paths:
    s = socket.socket(socket.AF_UNIX)
    s.bind(path)
    os.chmod(path, 0o777)
    s.listen(16)
    listeners.append(s)
print('ready', flush=True)
while True:
    ready, _, _ = select.select(listeners, [], [])
    for s in ready:
        c, _ = s.accept()
        c.settimeout(2)
        try:
            c.sendall(bytes.fromhex(answer))
            data = c.recv(4096)
            if data:
                print('heard', len(data), flush=True)
        except OSError:
            pass
        c.close()
)";

class ChannelOwnership : public ResidentProcessTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0 || !::getpwnam("nobody") || QStandardPaths::findExecutable("setpriv").isEmpty() ||
            !QFileInfo(kSystemPython).isExecutable())
            GTEST_SKIP() << "needs root, setpriv, python3 and the user nobody";
        // A shared temporary folder like /tmp, which the other user can reach.
        ASSERT_EQ(::chmod(QFile::encodeName(sandbox.path()).constData(), 0711), 0);
        ASSERT_TRUE(QDir().mkpath(Shared()));
        ASSERT_EQ(::chmod(QFile::encodeName(Shared()).constData(), 01777), 0);
        fOldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(Shared()));
        WriteSettings({{kProfile, "Profile", {}}});
    }
    void TearDown() override {
        if (fIntruder) {
            fIntruder->kill();
            fIntruder->waitForFinished(10000);
        }
        if (fOldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", fOldTmp);
        ResidentProcessTest::TearDown();
    }

    QString Shared() const { return sandbox.file("shared"); }
    // No runtime folder of the user's own: the channel's folder goes into
    // the shared folder, where the other user can get there first.
    static void WithoutRuntimeFolder() { qunsetenv("XDG_RUNTIME_DIR"); }

    // The other user makes kind at the channel folder's name in the shared
    // folder, and listens at every socket name there.
    void Intrude(const QString& kind) {
        if (fIntruder) {
            fIntruder->kill();
            fIntruder->waitForFinished(10000);
        }
        QDir(Shared()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Shared()));
        ASSERT_EQ(::chmod(QFile::encodeName(Shared()).constData(), 01777), 0);
        const QString channel = InstanceChannelName(DataFolder());
        const QString folder = Shared() + "/norvane-backup-" + QString::number(::geteuid());
        const QString leaf = channel.section('/', -1);
        const QByteArray madeUp = EncodeInstanceRecord({0, "{\"out\":\"Made up\\n\",\"err\":\"\"}"}).toHex();
        fIntruder = std::make_unique<QProcess>();
        fIntruder->start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", kSystemPython, "-c",
                                     kIntruder, kind, folder, folder + "-" + leaf, leaf, QString::fromLatin1(madeUp)});
        ASSERT_TRUE(fIntruder->waitForReadyRead(20000)) << fIntruder->readAllStandardError().constData();
        ASSERT_EQ(fIntruder->readLine().trimmed(), "ready");
    }
    // What the other user's listeners heard from the user's programs.
    QByteArray IntruderHeard() { return fIntruder ? fIntruder->readAllStandardOutput() : QByteArray(); }

    bool FolderFree() const {
        os::FileLock probe;
        std::string error;
        return probe.TryLock((DataFolder() + "Backup.lock").toStdString(), error) == os::FileLock::Result::Taken;
    }

    std::unique_ptr<QProcess> fIntruder;
    QByteArray fOldTmp;
};

TEST_F(ChannelOwnership, WhatAnotherUserMakesInTheSharedFolderKeepsThemFromHoldingTheFolder) {
    WithoutRuntimeFolder();
    const QByteArray before = Settings();
    for (const char* kind : {"file", "folder", "link", "socket"}) {
        SCOPED_TRACE(kind);
        ASSERT_NO_FATAL_FAILURE(Intrude(kind));
        const Result serve = Cli({"serve"});
        EXPECT_EQ(serve.status, 3) << serve.err.toStdString();
        EXPECT_TRUE(serve.err.contains("instance channel")) << serve.err.toStdString();
        EXPECT_TRUE(serve.err.contains(Shared() + "/norvane-backup-0")) << serve.err.toStdString();

        // The desktop program says so (on its error output, and in a
        // message box it then waits in) without holding the folder.
        QProcess& desktop = StartDesktop({"/AUTORUN"});
        const QString said = WaitForError(desktop, "instance channel");
        EXPECT_TRUE(said.contains(Shared() + "/norvane-backup-0")) << said.toStdString();
        EXPECT_TRUE(FolderFree());
        desktop.kill();
        desktop.waitForFinished(10000);
        EXPECT_EQ(IntruderHeard(), QByteArray());
    }
    EXPECT_FALSE(Synced(kProfile));
    EXPECT_EQ(Settings(), before);
}

TEST_F(ChannelOwnership, ToolTakesNoReportFromAnotherUsersSocket) {
    WithoutRuntimeFolder();
    ASSERT_NO_FATAL_FAILURE(Intrude("socket"));
    // The folder is held, so the tool looks for the holder's channel.
    os::FileLock holder;
    std::string error;
    ASSERT_EQ(holder.TryLock((DataFolder() + "Backup.lock").toStdString(), error), os::FileLock::Result::Taken);
    const Result run = Cli({"run", kProfile});
    EXPECT_EQ(run.status, 3);
    EXPECT_FALSE(run.out.contains("Made up")) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("not private")) << run.err.toStdString();
    EXPECT_FALSE(Synced(kProfile));
    EXPECT_EQ(IntruderHeard(), QByteArray());
}

TEST_F(ChannelOwnership, APrivateRuntimeFolderIsUnaffected) {
    ASSERT_NO_FATAL_FAILURE(Intrude("socket"));
    QProcess& serve = StartServe();
    ASSERT_TRUE(ChannelUp());
    EXPECT_TRUE(Channel().startsWith(sandbox.file("run/")));
    const Result run = Cli({"run", kProfile});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("Profile\n")) << run.out.toStdString();
    EXPECT_TRUE(Synced(kProfile));
    EXPECT_EQ(Desktop({"/CLOSE"}).status, 0);
    ASSERT_TRUE(serve.waitForFinished(60000));
    EXPECT_EQ(serve.exitCode(), 0);
    EXPECT_EQ(IntruderHeard(), QByteArray());
}

} // namespace
