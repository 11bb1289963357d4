#pragma once

// The store of an s3:// place: a bucket and a key prefix on an S3 server.

#include "remote/remote_store.h"
#include "remote/s3_request.h"

#include <atomic>

class TS3Store final : public TRemoteStore {
public:
    TS3Store(const TRemotePlace& place, const TRemoteCredentials& credentials, const TRemoteOptions& options,
             const std::atomic<bool>& stop);

    TRemoteResult Open() override;
    TRemoteResult Upload(const QString& localFile, const QString& name, const TRemoteProgress& progress) override;
    TRemoteResult List(QList<TRemoteObject>& objects) override;
    TRemoteResult Remove(const QString& name) override;
    TRemoteResult Download(const QString& name, const QString& localFile, const TRemoteProgress& progress) override;
    TRemoteResult RemoveLeftovers(const QString& namePrefix, int* removed = nullptr) override;

    // How many keys one listing request asks for (S3 gives at most 1000).
    void SetListPageSize(int keys) { fListPageSize = keys; }

private:
    TRemoteResult CheckSettings() const;
    TRemoteResult Exchange(const TS3Call& call, TS3Reply* reply = nullptr);
    TRemoteResult PutSmall(const QString& localFile, const QString& key, const TRemoteProgress& progress);

    TRemotePlace fPlace;
    TRemoteOptions fOptions;
    const std::atomic<bool>& fStop;
    TS3Connection fConnection;
    int fListPageSize = 1000;
};

// Whether an endpoint may be used: https, or http to a loopback address only
// (keys and archives never cross a network in the clear). reason says why not.
bool IsAcceptableS3Endpoint(const QString& endpoint, QString* reason);
