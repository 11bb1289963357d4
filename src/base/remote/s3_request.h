#pragma once

// One S3 request over libcurl, signed with AWS Signature Version 4, with the
// store's timeouts, bandwidth limit, progress and stop flag. Each instance
// keeps one connection open between requests; one thread uses it at a time.

#include "remote/remote_store.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <atomic>
#include <utility>

// Where requests go and how they are signed and paced.
struct TS3Target {
    QString Endpoint; // scheme://host[:port], no trailing '/'
    QString Region;
    QString AccessKey;
    QString Secret;
    QString Bucket;
    int ConnectTimeoutSec = 30;
    int StallTimeoutSec = 60;
    qint64 BandwidthLimit = 0; // bytes per second of this one connection, 0 for none
};

struct TS3Call {
    QByteArray Method = "GET";
    QString Key; // object key; empty for the bucket itself
    // Query parameters, unencoded; sent sorted and encoded as the signature wants them.
    QList<std::pair<QString, QString>> Query;
    QList<QByteArray> Headers; // "Name: value"
    QByteArray Body;           // sent with PUT and POST
    QFile* Output = nullptr;   // a GET's body is written here when set, else kept in the reply
    // Bytes sent (uploads) or received (downloads) so far and their total as
    // far as known (0 before the answer's length arrives), on the calling thread.
    std::function<void(qint64 done, qint64 total)> Moved;
};

struct TS3Reply {
    int CurlCode = 0; // CURLE_OK when the exchange completed
    QString CurlError;
    long Http = 0;
    QByteArray Body; // the answer's body (an error's XML when Output was set and the answer failed)
    QByteArray ETag; // the ETag header, quotes removed
    bool Stopped = false;
    bool OutputFailed = false;
};

class TS3Connection {
public:
    TS3Connection(TS3Target target, const std::atomic<bool>& stop);
    ~TS3Connection();
    TS3Connection(const TS3Connection&) = delete;
    TS3Connection& operator=(const TS3Connection&) = delete;

    TS3Reply Send(const TS3Call& call);

    const TS3Target& Target() const { return fTarget; }

private:
    TS3Target fTarget;
    const std::atomic<bool>& fStop;
    void* fCurl = nullptr; // CURL*, kept for connection reuse
};

// The percent-encoding S3 signs: everything but A-Z a-z 0-9 - _ . ~ (and '/'
// when keepSlash) as %XX of its UTF-8 bytes.
QByteArray S3UriEncode(const QString& text, bool keepSlash);

// Hex digests used in S3 headers.
QByteArray Sha256Hex(const QByteArray& data);
