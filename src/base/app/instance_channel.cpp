#include "app/instance_channel.h"

#include "os/platform.h"
#include "os/private_socket.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>

QString InstanceChannelName(const QString& dataFolder) {
    const QString folder = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    const std::string user = os::CurrentUserKey();
    const QByteArray key = QByteArray::fromStdString(user) + '\n' + folder.toUtf8();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24);
    // A full path in a folder of the user's own, so the server and its
    // clients agree on it and no other user can take the name first.
    const QString privateFolder = QString::fromStdString(os::PrivateSocketFolder("norvane-backup"));
    if (privateFolder.isEmpty())
        return QStringLiteral("norvane-backup-") + QString::fromStdString(user) + QLatin1Char('-') +
               QString::fromLatin1(digest);
    return privateFolder + QLatin1Char('/') + QString::fromLatin1(digest);
}

namespace {

// The folder of a channel name that is a path; empty for a plain pipe name.
std::string ChannelFolder(const QString& name) {
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? std::string() : QFile::encodeName(name.left(slash)).toStdString();
}

bool PeerIsThisUser(const QLocalSocket& socket, QString& error) {
    std::string cause;
    if (os::PeerIsThisUser(static_cast<std::intptr_t>(socket.socketDescriptor()), cause))
        return true;
    error = QString::fromStdString(cause);
    return false;
}

} // namespace

void TInstanceRequest::Answer(std::uint32_t result, const QByteArray& text) {
    if (fAnswered)
        return;
    fAnswered = true;
    OnStop = nullptr;
    if (!fSocket)
        return;
    fSocket->setProperty("answered", true);
    fSocket->write(EncodeInstanceRecord(TInstanceRecord{result, text}));
    fSocket->disconnectFromServer(); // after the answer has been written
}

void TInstanceRequest::Inform(std::uint32_t kind, const QByteArray& text) {
    // A sender that does not read keeps at most this much news waiting here.
    constexpr qint64 kNewsBacklog = 64 * 1024;
    if (fAnswered || !fSocket || fSocket->state() != QLocalSocket::ConnectedState ||
        fSocket->bytesToWrite() > kNewsBacklog)
        return;
    fSocket->write(EncodeInstanceRecord(TInstanceRecord{kind, text}));
}

TInstanceServer::TInstanceServer(THandler handler, QObject* parent) : QObject(parent), fHandler(std::move(handler)) {}

TInstanceServer::~TInstanceServer() { Close(); }

bool TInstanceServer::Listen(const QString& name, QString& error) {
    Close();
    const std::string folderProblem = os::EnsurePrivateFolder(ChannelFolder(name));
    if (!folderProblem.empty()) {
        error = QStringLiteral("the instance channel cannot be kept private: ") + QString::fromStdString(folderProblem);
        return false;
    }
    // Only this user can put anything in the folder. A socket there that
    // answers belongs to a running instance (one that lost its lock file,
    // say) and is never taken over; one that does not answer is left by an
    // instance that was killed.
    const QFileInfo existing(name);
    if (existing.exists() || existing.isSymLink()) {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(1000)) {
            error = name + QStringLiteral(": another running instance answers on the instance channel");
            return false;
        }
        QLocalServer::removeServer(name);
        const QFileInfo left(name);
        if (left.exists() || left.isSymLink()) {
            error = name + QStringLiteral(": something that is not the instance channel is in the way");
            return false;
        }
    }
    fServer = std::make_unique<QLocalServer>();
    fServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!fServer->listen(name)) {
        error = name + QStringLiteral(": ") + fServer->errorString();
        fServer.reset();
        return false;
    }
    connect(fServer.get(), &QLocalServer::newConnection, this, &TInstanceServer::Accept);
    return true;
}

void TInstanceServer::Close() {
    if (!fServer)
        return;
    fServer->close();
    fServer.reset();
    fPendingBytes = 0;
    fWaitingConnections = 0;
}

bool TInstanceServer::IsListening() const { return fServer && fServer->isListening(); }

bool TInstanceServer::AnswersInFlight() const {
    if (!fServer)
        return false;
    const auto sockets = fServer->findChildren<QLocalSocket*>();
    return std::any_of(sockets.begin(), sockets.end(), [](const QLocalSocket* socket) {
        return socket->property("answered").toBool() && socket->state() != QLocalSocket::UnconnectedState;
    });
}

namespace {

// The state of one connection: the bytes read so far and its request, once whole.
struct TConnection {
    TInstanceRecordReader reader;
    std::optional<TInstanceRecord> received; // the request, until its sender confirms it
    std::shared_ptr<TInstanceRequest> request;
    qsizetype counted = 0; // of the server's pending bytes
};

} // namespace

void TInstanceServer::Accept() {
    while (QLocalSocket* socket = fServer->nextPendingConnection()) {
        QString refusal;
        if (!PeerIsThisUser(*socket, refusal) || fWaitingConnections >= kMaxWaitingConnections) {
            // Another user's program gets nothing, not even an answer; and
            // connections that never send a request cannot pile up.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++fWaitingConnections;
        auto state = std::make_shared<TConnection>();
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
        deadline->start(kIncompleteRecordMs);
        // What the connection holds unread counts against the total of all connections.
        const auto recount = [this, state](qsizetype now) {
            fPendingBytes += now - state->counted;
            state->counted = now;
        };
        connect(socket, &QLocalSocket::disconnected, socket, [this, socket, state, recount] {
            recount(0);
            if (!state->request)
                --fWaitingConnections;
            // A sender that leaves before its answer takes its runs with it.
            if (state->request && !state->request->Answered() && state->request->OnStop)
                state->request->OnStop();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, state, deadline, recount] {
            const QByteArray bytes = socket->readAll();
            if (fPendingBytes + bytes.size() > kPendingBytesCap) {
                socket->abort();
                return;
            }
            state->reader.Feed(bytes);
            recount(state->reader.Buffered());
            TInstanceRecord record;
            for (;;) {
                const auto status = state->reader.Next(record);
                recount(state->reader.Buffered());
                if (status == TInstanceRecordReader::Status::NeedMore)
                    return;
                if (status == TInstanceRecordReader::Status::Malformed) {
                    socket->abort();
                    return;
                }
                if (!state->received) {
                    // The sender hears that the request is here, and has to
                    // say that it still waits: one that gave up while this
                    // instance could not answer has closed the connection.
                    state->received = record;
                    socket->write(EncodeInstanceRecord(TInstanceRecord{kInstanceReceived, {}}));
                    deadline->start(kIncompleteRecordMs);
                } else if (!state->request) {
                    if (record.Kind != kInstanceGo) {
                        socket->abort();
                        return;
                    }
                    deadline->stop();
                    --fWaitingConnections;
                    state->request = std::make_shared<TInstanceRequest>();
                    state->request->Record = *state->received;
                    state->request->fSocket = socket;
                    fHandler(state->request);
                } else if (record.Kind == kInstanceCliStop) {
                    if (!state->request->Answered() && state->request->OnStop)
                        state->request->OnStop();
                } else {
                    socket->abort(); // one request per connection
                    return;
                }
            }
        });
    }
}

bool InstanceAnswers(const QString& name) {
    if (!os::CheckPrivateFolder(ChannelFolder(name)).empty())
        return false;
    QLocalSocket probe;
    probe.connectToServer(name);
    QString notOurs;
    return probe.waitForConnected(1000) && PeerIsThisUser(probe, notOurs);
}

std::optional<TInstanceRecord> SendToInstance(const QString& name, const TInstanceRecord& record, int connectWaitMs,
                                              const std::function<bool()>& stopRequested, QString* error,
                                              const std::function<void(const TInstanceRecord&)>& onProgress) {
    const auto refuse = [error](const QString& why) -> std::optional<TInstanceRecord> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const std::string folder = ChannelFolder(name);
    QLocalSocket socket;
    const QDeadlineTimer connectDeadline(connectWaitMs);
    for (;;) {
        // Whatever answers in a folder that is not this user's alone may be
        // anyone: nothing is sent there, and no answer from there is believed.
        // A folder not made yet belongs to an instance still starting.
        if (const QFileInfo made(QFile::decodeName(QByteArray::fromStdString(folder)));
            made.exists() || made.isSymLink()) {
            const std::string problem = os::CheckPrivateFolder(folder);
            if (!problem.empty())
                return refuse(QStringLiteral("the instance channel is not private: ") +
                              QString::fromStdString(problem));
        }
        socket.connectToServer(name);
        if (socket.waitForConnected(std::max<qint64>(100, connectDeadline.remainingTime())))
            break;
        if (connectDeadline.hasExpired())
            return refuse(name + QStringLiteral(": no running instance answers on the instance channel"));
        socket.abort();
        QThread::msleep(100);
    }
    if (QString why; !PeerIsThisUser(socket, why))
        return refuse(name + QStringLiteral(": ") + why);
    socket.write(EncodeInstanceRecord(record));
    TInstanceRecordReader reader;
    // The instance must say within the bound that it has the request; one
    // that does not (stopped, hung) is left, and the connection closed, so
    // that it drops the request should it go on later.
    const QDeadlineTimer replyDeadline(kInstanceReplyMs);
    for (bool received = false; !received;) {
        const qint64 left = replyDeadline.remainingTime();
        if (left <= 0 || socket.state() != QLocalSocket::ConnectedState) {
            socket.abort();
            return refuse(name + QStringLiteral(": the running instance did not answer within %1 seconds; the request was withdrawn")
                                     .arg(kInstanceReplyMs / 1000));
        }
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(static_cast<int>(std::min<qint64>(left, 100)));
        else if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(static_cast<int>(std::min<qint64>(left, 100))))
            reader.Feed(socket.readAll());
        TInstanceRecord reply;
        switch (reader.Next(reply)) {
        case TInstanceRecordReader::Status::Complete:
            if (reply.Kind != kInstanceReceived) {
                socket.abort();
                return refuse(name + QStringLiteral(": the running instance answered with something unexpected"));
            }
            received = true;
            break;
        case TInstanceRecordReader::Status::Malformed:
            socket.abort();
            return refuse(name + QStringLiteral(": the running instance answered with something unreadable"));
        case TInstanceRecordReader::Status::NeedMore: break;
        }
    }
    socket.write(EncodeInstanceRecord(TInstanceRecord{kInstanceGo, {}}));
    if (!socket.waitForBytesWritten(kInstanceReplyMs))
        return refuse(name + QStringLiteral(": the running instance does not read its channel"));
    bool stopSent = false;
    for (;;) {
        if (!stopSent && stopRequested && stopRequested()) {
            stopSent = true;
            socket.write(EncodeInstanceRecord(TInstanceRecord{kInstanceCliStop, {}}));
            socket.waitForBytesWritten(1000);
        }
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(100))
            reader.Feed(socket.readAll());
        TInstanceRecord answer;
        for (bool more = true; more;) {
            switch (reader.Next(answer)) {
            case TInstanceRecordReader::Status::Complete:
                if (!onProgress || answer.Kind != kInstanceProgress)
                    return answer;
                onProgress(answer);
                break;
            case TInstanceRecordReader::Status::Malformed:
                return refuse(name + QStringLiteral(": the running instance answered with something unreadable"));
            case TInstanceRecordReader::Status::NeedMore: more = false; break;
            }
        }
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            return refuse(name + QStringLiteral(": the running instance went away before it answered"));
    }
}
