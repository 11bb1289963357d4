/*
 * Builds the background jobs the profile editor runs against a remote place. Each job runs a work
 * function on a thread of its own and hands the result back on the main thread. The two work
 * builders parse the folder text and then either open the store or record an SFTP host key, both
 * with short timeouts and no retries.
 */
#include "app/remote_place_commands.h"

#include "remote/sftp_store.h"
#include "util/main_thread.h"

#include <QThread>

namespace {

// A question of the editor waits no longer than a person would.
TRemoteOptions QuestionOptions() {
    TRemoteOptions options;
    options.ConnectTimeoutSec = 15;
    options.StallTimeoutSec = 15;
    options.Retries = 0;
    return options;
}

} // namespace

TRemotePlaceJob::TRemotePlaceJob(TWork work, std::function<void(const TRemoteResult&)> done, QObject* parent)
    : QObject(parent), fStop(std::make_shared<std::atomic<bool>>(false)) {
    // The thread and the posted answer share fStop through the shared pointer, so the flag
    // outlives the job when the destructor returns without waiting.
    QThread* thread = QThread::create([this, stop = fStop, work = std::move(work), done = std::move(done)] {
        const TRemoteResult result = work(*stop);
        // Dropped when the job went first; this is not touched otherwise.
        PostToMainThread(
            [this, done, result] {
                // Running turns false before done runs, so done already sees the job as finished.
                fRunning = false;
                done(result);
            },
            this);
    });
    // The thread object deletes itself once its work returns, because nothing keeps a handle to
    // it.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

TRemotePlaceJob::~TRemotePlaceJob() { fStop->store(true); }

TRemotePlaceJob::TWork ProbeRemotePlace(const QString& folder, const TRemoteCredentials& credentials) {
    return [folder = folder.trimmed(), credentials](const std::atomic<bool>& stop) {
        QString reason;
        const auto place = ParseRemotePlace(folder, &reason);
        if (!place)
            return TRemoteResult::Failure(TRemoteStatus::rsBadPlace, reason);
        return MakeRemoteStore(*place, credentials, QuestionOptions(), stop)->Open();
    };
}

TRemotePlaceJob::TWork TrustRemoteHostKey(const QString& folder, const QString& fingerprint) {
    return [folder = folder.trimmed(), fingerprint](const std::atomic<bool>&) {
        QString reason;
        const auto place = ParseRemotePlace(folder, &reason);
        if (!place || place->Kind != TRemoteKind::rkSftp)
            return TRemoteResult::Failure(TRemoteStatus::rsBadPlace, reason);
        return TrustSftpHostKey(*place, TRemoteCredentials{}, QuestionOptions(), fingerprint);
    };
}
