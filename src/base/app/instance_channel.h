#pragma once

#include "app/instance_record.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

// The local socket of the running instance: one per user and data folder.
// Its full path, in a folder of the user's own (see os/private_socket.h), is
// derived from the user's id and the data folder's absolute path.
QString InstanceChannelName(const QString& dataFolder);

// One request that arrived, with the way back to its sender. Answer may be
// called once, at any later time on the main thread; a sender that has gone
// meanwhile gets nothing, and nothing else happens.
class TInstanceRequest {
public:
    TInstanceRecord Record;
    void Answer(std::uint32_t result, const QByteArray& text = {});
    // Sends a record ahead of the answer, such as progress while the request
    // is worked on. Skipped once answered, when the sender has gone, or while
    // the sender has not yet read what went before: such records are news,
    // not part of the answer.
    void Inform(std::uint32_t kind, const QByteArray& text);
    bool Answered() const { return fAnswered; }
    // Called when the sender asks to stop (kInstanceCliStop on the same
    // connection) or goes away before its answer.
    std::function<void()> OnStop;

private:
    friend class TInstanceServer;
    QPointer<QLocalSocket> fSocket;
    bool fAnswered = false;
};

// Listens on the channel and hands every well-formed request to the handler,
// once its sender has confirmed that it still waits: a whole request is
// answered with kInstanceReceived, and only a kInstanceGo that follows hands
// it on (a request that arrived while this instance was stopped, from a
// sender that has given up meanwhile, is dropped). A connection from another
// user's program, one that sends anything else, or no whole record (or no
// confirmation) within 30 seconds, is dropped without effect; so are
// connections beyond a fixed number still waiting for their request, and
// any that would take the bytes held for all of them past a fixed total.
// Main thread.
class TInstanceServer : public QObject {
    Q_OBJECT
public:
    using THandler = std::function<void(const std::shared_ptr<TInstanceRequest>& request)>;

    explicit TInstanceServer(THandler handler, QObject* parent = nullptr);
    ~TInstanceServer() override;

    // Makes the channel's folder private (or finds it so) and listens. A
    // socket left at the name is removed when nothing answers there (its
    // instance was killed); when something does, or the folder is not the
    // user's alone, nothing listens and error says why.
    bool Listen(const QString& name, QString& error);
    void Close();
    bool IsListening() const;
    // Some answer is still on its way out: closing now could cut it off.
    bool AnswersInFlight() const;

    static constexpr int kIncompleteRecordMs = 30000;
    static constexpr int kMaxWaitingConnections = 64;
    static constexpr qsizetype kPendingBytesCap = 4 * (qsizetype{kInstanceRecordMaxData} + 8);

private:
    void Accept();

    THandler fHandler;
    std::unique_ptr<QLocalServer> fServer;
    // Connections without their request yet, and the bytes all connections hold unread.
    int fWaitingConnections = 0;
    qsizetype fPendingBytes = 0;
};

// Whether a running instance of this user answers on the channel now. The
// lock file can be deleted or replaced under a running instance, so a start
// that takes the lock asks the channel too before it acts as the holder.
bool InstanceAnswers(const QString& name);

// The sending side, blocking: connects (trying again until connectWaitMs
// has passed, for an instance that is still starting), sends the record,
// waits at most kInstanceReplyMs for the instance to say it has it (else it
// withdraws the request: closes the connection, error set), confirms, and
// waits for the answer. stopRequested is polled while waiting; once it holds
// a kInstanceCliStop record is sent and the wait goes on. Empty, with error
// set when given, when no instance could be reached, it went away before
// answering, or the channel is not the user's own: a folder open to others
// or a program of another user at the other end gets nothing sent. Records of
// kind kInstanceProgress that come before the answer go to onProgress when
// it is given.
inline constexpr int kInstanceReplyMs = 5000;

std::optional<TInstanceRecord>
SendToInstance(const QString& name, const TInstanceRecord& record, int connectWaitMs,
               const std::function<bool()>& stopRequested = {}, QString* error = nullptr,
               const std::function<void(const TInstanceRecord&)>& onProgress = {});
