// The instance channel belongs to its user alone: it lives in a folder
// private to the user, both ends refuse a program of another user, and what
// connections may hold unread is bounded in total.

#include "app/instance_channel.h"
#include "qt_app.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Encoded(std::uint32_t kind, const QByteArray& text) { return EncodeInstanceRecord({kind, text}); }

// The system's Python: one installed for root alone is out of the other user's reach.
const QString kSystemPython = QStringLiteral("/usr/bin/python3");

bool CanRunAsNobody() {
    return ::getpwnam("nobody") && !QStandardPaths::findExecutable("setpriv").isEmpty() &&
           QFileInfo(kSystemPython).isExecutable() && ::geteuid() == 0;
}

// Runs a Python script as the unprivileged user, without waiting.
std::unique_ptr<QProcess> StartAsNobody(const QString& script, const QStringList& args) {
    auto process = std::make_unique<QProcess>();
    process->start("setpriv", QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", kSystemPython, "-c",
                                          script} +
                                  args);
    process->waitForStarted(10000);
    return process;
}

class InstanceChannelTest : public ::testing::Test {
protected:
    QString Name() const { return InstanceChannelName(sandbox.file("data/")); }
    QString Folder() const { return sandbox.file("run/norvane-backup"); }

    // A server that counts the requests it was handed and answers each with 7.
    std::unique_ptr<TInstanceServer> Server() {
        return std::make_unique<TInstanceServer>([this](const std::shared_ptr<TInstanceRequest>& request) {
            ++handled;
            request->Answer(7);
        });
    }

    // The answer of a blocking send on another thread while this one serves
    // the server; error receives the sender's reason when there is none.
    std::optional<TInstanceRecord> Send(QString* error = nullptr, int waitMs = 2000) {
        auto sent = std::async(std::launch::async, [this, error, waitMs] {
            return SendToInstance(Name(), TInstanceRecord{kInstanceShow, {}}, waitMs, {}, error);
        });
        WaitUntil([&sent] { return sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
                  waitMs + 20000);
        return sent.get();
    }

    TestSandbox sandbox;
    int handled = 0;
};

// News sent ahead of the answer reaches a sender that takes it, in order,
// also when it arrives in one read with the answer; nothing is sent once
// answered, and a sender that takes no news gets the first record.
TEST_F(InstanceChannelTest, ProgressAheadOfTheAnswerGoesToTheSenderThatTakesIt) {
    TInstanceServer server([](const std::shared_ptr<TInstanceRequest>& request) {
        request->Inform(kInstanceProgress, "first");
        request->Inform(kInstanceProgress, "second\nline");
        request->Answer(3, "done");
        request->Inform(kInstanceProgress, "too late");
    });
    QString error;
    ASSERT_TRUE(server.Listen(Name(), error)) << error.toStdString();
    for (const bool takesNews : {true, false}) {
        QStringList news;
        auto sent = std::async(std::launch::async, [&] {
            std::function<void(const TInstanceRecord&)> onProgress;
            if (takesNews)
                onProgress = [&news](const TInstanceRecord& record) { news << QString::fromUtf8(record.Text); };
            return SendToInstance(Name(), TInstanceRecord{kInstanceCliRuns, "{}"}, 2000, {}, &error, onProgress);
        });
        ASSERT_TRUE(WaitUntil(
            [&sent] { return sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 20000));
        const auto answer = sent.get();
        ASSERT_TRUE(answer) << error.toStdString();
        if (takesNews) {
            EXPECT_EQ(answer->Kind, 3u);
            EXPECT_EQ(answer->Text, "done");
            EXPECT_EQ(news, QStringList({"first", "second\nline"}));
        } else {
            EXPECT_EQ(answer->Kind, kInstanceProgress);
            EXPECT_EQ(answer->Text, "first");
        }
    }
}

TEST_F(InstanceChannelTest, ChannelLivesInAFolderOfTheUserAlone) {
    EXPECT_TRUE(Name().startsWith(Folder() + "/")) << Name().toStdString();
    const auto server = Server();
    QString error;
    ASSERT_TRUE(server->Listen(Name(), error)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(Folder()).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    const auto answer = Send();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Kind, 7u);
    EXPECT_EQ(handled, 1);
}

TEST_F(InstanceChannelTest, AFolderThatIsNotTheUsersAloneIsRefusedByBothEnds) {
    const QByteArray folder = QFile::encodeName(Folder());
    const QByteArray elsewhere = QFile::encodeName(sandbox.file("elsewhere"));
    ASSERT_EQ(::mkdir(elsewhere.constData(), 0700), 0);
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"open to others", [&] { ASSERT_EQ(::mkdir(folder.constData(), 0755), 0); }},
        {"a link to a folder of the user", [&] { ASSERT_EQ(::symlink(elsewhere.constData(), folder.constData()), 0); }},
        {"a file", [&] { sandbox.writeFile("run/norvane-backup", "x"); }},
        {"another user's",
         [&] {
             ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
             ASSERT_EQ(::chown(folder.constData(), 65534, 65534), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Folder()).removeRecursively();
        QFile::remove(Folder());
        c.make();
        if (::testing::Test::HasFatalFailure())
            return;
        const auto server = Server();
        QString error;
        EXPECT_FALSE(server->Listen(Name(), error));
        EXPECT_TRUE(error.contains(Folder())) << error.toStdString();
        EXPECT_FALSE(server->IsListening());
        QString sendError;
        EXPECT_FALSE(Send(&sendError, 300));
        EXPECT_TRUE(sendError.contains("not private")) << sendError.toStdString();
    }
    EXPECT_EQ(handled, 0);
}

TEST_F(InstanceChannelTest, AChannelThatAnswersIsNeverTakenOverAndAStaleOneIs) {
    const auto first = Server();
    QString error;
    ASSERT_TRUE(first->Listen(Name(), error)) << error.toStdString();
    const auto second = Server();
    EXPECT_FALSE(second->Listen(Name(), error));
    EXPECT_TRUE(error.contains("another running instance answers")) << error.toStdString();
    ASSERT_TRUE(Send());
    EXPECT_EQ(handled, 1); // the first still has its channel

    // A socket file whose program has gone: nobody answers, so it is replaced.
    first->Close();
    QProcess python;
    python.start("python3", {"-c", "import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])", Name()});
    ASSERT_TRUE(python.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(Name()));
    EXPECT_TRUE(second->Listen(Name(), error)) << error.toStdString();
    ASSERT_TRUE(Send());
    EXPECT_EQ(handled, 2);
}

TEST_F(InstanceChannelTest, UnreadBytesOfAllConnectionsTogetherAreBounded) {
    const auto server = Server();
    QString error;
    ASSERT_TRUE(server->Listen(Name(), error)) << error.toStdString();
    // Each connection sends all of a largest record but its closing zero and
    // then waits: within a connection's own limit, never a whole record.
    const QByteArray almost = QByteArray("\x00\x00\x00\x03", 4) + QByteArray("\x00\x10\x00\x00", 4) +
                              QByteArray(int(kInstanceRecordMaxData) - 1, 'a');
    std::vector<std::unique_ptr<QLocalSocket>> senders;
    for (int i = 0; i < 6; ++i) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(Name());
        ASSERT_TRUE(WaitUntil([&] { return socket->state() == QLocalSocket::ConnectedState; }, 10000));
        socket->write(almost);
        WaitUntil([&] { return socket->bytesToWrite() == 0 || socket->state() != QLocalSocket::ConnectedState; }, 10000);
        senders.push_back(std::move(socket));
    }
    // The total is held at a few records: the last connections are dropped.
    WaitUntil([&] { return senders.back()->state() != QLocalSocket::ConnectedState; }, 5000);
    int connected = 0;
    for (const auto& socket : senders)
        connected += socket->state() == QLocalSocket::ConnectedState ? 1 : 0;
    EXPECT_GE(connected, 1);
    EXPECT_LT(connected, 6);
    EXPECT_EQ(handled, 0);
    // Once those connections are gone, requests are taken again.
    senders.clear();
    WaitUntil([] { return false; }, 300);
    ASSERT_TRUE(Send());
    EXPECT_EQ(handled, 1);
}

TEST_F(InstanceChannelTest, ConnectionsWaitingForTheirRequestAreBounded) {
    const auto server = Server();
    QString error;
    ASSERT_TRUE(server->Listen(Name(), error)) << error.toStdString();
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < TInstanceServer::kMaxWaitingConnections + 8; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(Name());
    }
    WaitUntil([] { return false; }, 1000);
    int connected = 0;
    for (const auto& socket : idle)
        connected += socket->state() == QLocalSocket::ConnectedState ? 1 : 0;
    EXPECT_EQ(connected, TInstanceServer::kMaxWaitingConnections);
}

TEST_F(InstanceChannelTest, DroppedConnectionsDoNotCountAgainstTheBounds) {
    const auto server = Server();
    QString error;
    ASSERT_TRUE(server->Listen(Name(), error)) << error.toStdString();
    // More bad senders than may ever wait at once, one after the other.
    for (int i = 0; i < TInstanceServer::kMaxWaitingConnections + 16; ++i) {
        QLocalSocket socket;
        socket.connectToServer(Name());
        ASSERT_TRUE(WaitUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }, 10000));
        socket.write("not a record at all");
        ASSERT_TRUE(WaitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 10000));
    }
    ASSERT_TRUE(Send());
    EXPECT_EQ(handled, 1);
}

// A request is carried out only once its sender has confirmed that it still
// waits: one whose sender has gone before the confirmation is dropped, as
// when the instance was stopped while the sender waited and gave up.
TEST_F(InstanceChannelTest, ARequestIsCarriedOutOnlyOnceItsSenderConfirmsItStillWaits) {
    const auto server = Server();
    QString error;
    ASSERT_TRUE(server->Listen(Name(), error)) << error.toStdString();
    for (const bool confirms : {false, true}) {
        SCOPED_TRACE(confirms ? "confirmed" : "sender gone");
        const int before = handled;
        QLocalSocket socket;
        socket.connectToServer(Name());
        ASSERT_TRUE(WaitUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }, 10000));
        socket.write(Encoded(kInstanceShow, {}));
        // The instance says it has the request, and waits.
        ASSERT_TRUE(WaitUntil([&] { return socket.bytesAvailable() >= 9; }, 10000));
        EXPECT_EQ(socket.readAll(), Encoded(kInstanceReceived, {}));
        WaitUntil([] { return false; }, 200);
        EXPECT_EQ(handled, before);
        if (confirms) {
            socket.write(Encoded(kInstanceGo, {}));
            ASSERT_TRUE(WaitUntil([&] { return handled == before + 1; }, 10000));
        } else {
            socket.abort();
            WaitUntil([] { return false; }, 500);
            EXPECT_EQ(handled, before);
        }
    }
}

// An instance that takes connections but never answers (stopped, hung) is
// waited for only within the bound; the sender then withdraws its request.
TEST_F(InstanceChannelTest, ASenderLeavesAnInstanceThatDoesNotAnswerWithinTheBound) {
    ASSERT_TRUE(QDir().mkpath(Folder()));
    ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0700), 0);
    QLocalServer mute; // listens, never reads: the connection is taken by the system
    ASSERT_TRUE(mute.listen(Name())) << mute.errorString().toStdString();
    QString error;
    const QDeadlineTimer bound(kInstanceReplyMs + 10000);
    const auto answer = SendToInstance(Name(), TInstanceRecord{kInstanceCliImport, "{}"}, 2000, {}, &error);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(bound.hasExpired());
    EXPECT_TRUE(error.contains("withdrawn")) << error.toStdString();
}

TEST_F(InstanceChannelTest, ServerDropsAProgramOfAnotherUserUnheard) {
    if (!CanRunAsNobody())
        GTEST_SKIP() << "needs root, setpriv, python3 and the user nobody";
    const auto server = Server();
    const QString name = Name(); // taken before the folders are opened up
    QString error;
    ASSERT_TRUE(server->Listen(name, error)) << error.toStdString();
    // Opened up by hand, as only a mistake could: the server still checks who calls.
    for (const QString& path : {sandbox.path(), sandbox.file("run"), Folder()})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0711), 0) << path.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0777), 0) << std::strerror(errno);
    const QString script = "import socket, sys\n"
                           "s = socket.socket(socket.AF_UNIX)\n"
                           "s.connect(sys.argv[1])\n"
                           "s.sendall(bytes.fromhex(sys.argv[2]))\n"
                           "s.settimeout(3)\n"
                           "try:\n"
                           "    data = s.recv(100)\n"
                           "except OSError:\n"
                           "    data = b''\n"
                           "print('answer' if data else 'nothing')\n";
    const auto intruder = StartAsNobody(script, {name, QString::fromLatin1(Encoded(kInstanceShow, {}).toHex())});
    ASSERT_TRUE(WaitUntil([&] { return intruder->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(intruder->readAllStandardOutput().trimmed(), "nothing") << intruder->readAllStandardError().constData();
    EXPECT_EQ(handled, 0);
}

TEST_F(InstanceChannelTest, SenderBelievesNoAnswerFromAProgramOfAnotherUser) {
    if (!CanRunAsNobody())
        GTEST_SKIP() << "needs root, setpriv, python3 and the user nobody";
    // Another user's program listens with a made-up report ready, and its
    // socket ends up at the channel's name in the user's own folder.
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.path()).constData(), 0711), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(sandbox.file("public")).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.file("public")).constData(), 01777), 0);
    const QString bound = sandbox.file("public/socket");
    const QString script = "import socket, sys\n"
                           "s = socket.socket(socket.AF_UNIX)\n"
                           "s.bind(sys.argv[1])\n"
                           "s.listen(1)\n"
                           "print('ready', flush=True)\n"
                           "c, _ = s.accept()\n"
                           "c.settimeout(3)\n"
                           "try:\n"
                           "    c.sendall(bytes.fromhex(sys.argv[2]))\n"
                           "    data = c.recv(100)\n"
                           "except OSError:\n"
                           "    data = b''\n"
                           "print('heard' if data else 'heard nothing', flush=True)\n";
    const auto intruder = StartAsNobody(script, {bound, QString::fromLatin1(Encoded(0, "{\"out\":\"made up\"}").toHex())});
    ASSERT_TRUE(intruder->waitForReadyRead(20000));
    ASSERT_EQ(intruder->readLine().trimmed(), "ready");
    ASSERT_EQ(::mkdir(QFile::encodeName(Folder()).constData(), 0700), 0);
    ASSERT_EQ(::rename(QFile::encodeName(bound).constData(), QFile::encodeName(Name()).constData()), 0);
    QString error;
    const auto answer = SendToInstance(Name(), TInstanceRecord{kInstanceCliRuns, "{}"}, 2000, {}, &error);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(error.contains("another user")) << error.toStdString();
    ASSERT_TRUE(intruder->waitForFinished(20000));
    EXPECT_EQ(intruder->readAllStandardOutput().trimmed(), "heard nothing");
}

} // namespace
