#pragma once

// What the profile editor asks of an off-site place before it is stored:
// whether its server answers, and, for an SFTP server not known yet, taking
// its host key into known_hosts once the user accepted the fingerprint.

#include "remote/remote_store.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

// One such question, answered on a thread of its own: done is called on the
// main thread with the answer, unless the job was destroyed first.
// Destroying it asks the work to stop and does not wait for it.
class TRemotePlaceJob final : public QObject {
public:
    using TWork = std::function<TRemoteResult(const std::atomic<bool>& stop)>;

    TRemotePlaceJob(TWork work, std::function<void(const TRemoteResult&)> done, QObject* parent = nullptr);
    ~TRemotePlaceJob() override;
    TRemotePlaceJob(const TRemotePlaceJob&) = delete;
    TRemotePlaceJob& operator=(const TRemotePlaceJob&) = delete;

    bool Running() const { return fRunning; }

private:
    std::shared_ptr<std::atomic<bool>> fStop;
    bool fRunning = true;
};

// Connects to the place the folder text names (S3: with the credentials),
// checks the server's identity and the login and that the place exists; an
// unknown or changed SFTP host key comes back with its fingerprint.
TRemotePlaceJob::TWork ProbeRemotePlace(const QString& folder, const TRemoteCredentials& credentials);
// Adds the host key of the sftp:// place the folder text names to
// known_hosts, when the server still shows the key with that fingerprint.
TRemotePlaceJob::TWork TrustRemoteHostKey(const QString& folder, const QString& fingerprint);
