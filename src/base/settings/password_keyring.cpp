/*
 * Keeps secrets in the system keyring through QtKeychain, or in none at all. TSystemKeyring runs
 * each job on a worker thread of its own: Run posts the job there, the job's finished handler
 * fills a shared promise, and the caller waits on the matching future for at most the timeout.
 * Write, Read and Remove only turn Run's Outcome into the interface's bool or optional, plus the
 * error text. ForgetProfileSecrets removes both entries that a profile may hold.
 */
#include "settings/password_keyring.h"

#include "util/main_thread.h"
#include "util/tsan_annotations.h"

#include <QObject>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <future>

namespace {

const QString kNoKeyring = QStringLiteral("no keyring is in use");

} // namespace

QString S3SecretEntry(const QString& uid) { return uid + QStringLiteral("/S3Secret"); }

// Both removals run even when the first one fails; their results and error texts are not passed
// back to the caller.
void ForgetProfileSecrets(TPasswordKeyring& keyring, const QString& uid) {
    QString error;
    keyring.Remove(uid, error);
    keyring.Remove(S3SecretEntry(uid), error);
}

bool TNoKeyring::Write(const QString&, const QString&, QString& error) {
    error = kNoKeyring;
    return false;
}

std::optional<QString> TNoKeyring::Read(const QString&, QString& error) {
    error = kNoKeyring;
    return std::nullopt;
}

bool TNoKeyring::Remove(const QString&, QString& error) {
    error = kNoKeyring;
    return false;
}

struct TSystemKeyring::Outcome {
    bool ok = false;
    QString password;
    QString error;
};

// The worker is a plain QObject whose only role is to live on fThread, so that posted jobs run
// there; it is deleted once that thread finishes.
TSystemKeyring::TSystemKeyring(QString service, int timeoutMs)
    : fService(std::move(service)), fTimeoutMs(timeoutMs), fThread(std::make_unique<QThread>()) {
    fThread->setObjectName(QStringLiteral("keyring"));
    fWorker = new QObject;
    fWorker->moveToThread(fThread.get());
    QObject::connect(fThread.get(), &QThread::finished, fWorker, &QObject::deleteLater);
    // The thread's end is seen by the waiter through Qt's own lock; this mark
    // lets the race detector see it too before the thread object goes.
    QThread* thread = fThread.get();
    QObject::connect(thread, &QThread::finished, thread, [thread] { NORVANE_HAND_OVER(thread); },
                     Qt::DirectConnection);
    fThread->start();
}

// quit ends the thread's event loop and wait blocks until the thread has ended, so it has stopped
// before fThread is destroyed.
TSystemKeyring::~TSystemKeyring() {
    fThread->quit();
    fThread->wait();
    NORVANE_HANDED_OVER(fThread.get());
}

// The job captures copies of its inputs and of fService, never this, so it can still run after Run
// has returned on a timeout.
TSystemKeyring::Outcome TSystemKeyring::Run(Kind kind, const QString& uid, const QString& password) {
    // Shared with the job: a caller that stopped waiting leaves it to the job.
    auto promise = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> result = promise->get_future();
    const QString service = fService;
    PostToThreadOf(fWorker, [kind, uid, password, service, promise] {
        QKeychain::Job* job = nullptr;
        switch (kind) {
        case Kind::Write: {
            auto* write = new QKeychain::WritePasswordJob(service);
            write->setTextData(password);
            job = write;
            break;
        }
        case Kind::Read: job = new QKeychain::ReadPasswordJob(service); break;
        case Kind::Remove: job = new QKeychain::DeletePasswordJob(service); break;
        }
        job->setKey(uid);
        // The job deletes itself after it finishes, so nothing here frees it.
        job->setAutoDelete(true);
        // With the job as its context, the handler runs on the worker thread and sets the promise
        // once per job.
        QObject::connect(job, &QKeychain::Job::finished, job, [kind, promise](QKeychain::Job* done) {
            Outcome outcome;
            // A missing entry is what removing wants.
            outcome.ok = done->error() == QKeychain::NoError ||
                         (kind == Kind::Remove && done->error() == QKeychain::EntryNotFound);
            if (!outcome.ok)
                outcome.error = done->errorString();
            if (kind == Kind::Read && outcome.ok)
                outcome.password = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
            promise->set_value(outcome);
        });
        job->start();
    });
    // With the default 10000 ms, a silent keyring gives the message with 10 s. The job keeps
    // running and later fills a promise that nobody reads.
    if (result.wait_for(std::chrono::milliseconds(fTimeoutMs)) != std::future_status::ready)
        return {false, {}, QStringLiteral("the keyring did not answer within %1 s").arg(fTimeoutMs / 1000)};
    return result.get();
}

// error is always overwritten, and left empty on success, because an ok Outcome carries no error
// text.
bool TSystemKeyring::Write(const QString& uid, const QString& password, QString& error) {
    const Outcome outcome = Run(Kind::Write, uid, password);
    error = outcome.error;
    return outcome.ok;
}

std::optional<QString> TSystemKeyring::Read(const QString& uid, QString& error) {
    Outcome outcome = Run(Kind::Read, uid, QString());
    error = outcome.error;
    if (!outcome.ok)
        return std::nullopt;
    return std::move(outcome.password);
}

bool TSystemKeyring::Remove(const QString& uid, QString& error) {
    const Outcome outcome = Run(Kind::Remove, uid, QString());
    error = outcome.error;
    return outcome.ok;
}
