#pragma once

// The S3 gateway the suite started (start-radosgw.sh): its address and the
// test user's keys, read from the file named by NORVANE_S3_INFO; and the curl
// program as the outside client that makes buckets and checks what the store
// left on the server.

#include "remote/remote_store.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TS3TestServer {
    QString Endpoint;
    QString Region;
    QString AccessKey;
    QString Secret;
    QString StateFolder; // holds ceph.conf, for radosgw-admin

    // False (with the reason) when the suite started no server.
    bool Load(QString& reason);
    TRemoteCredentials Credentials() const;

    // curl with the test user's signature; returns the HTTP status and the body.
    int Curl(const QStringList& arguments, QByteArray* body = nullptr) const;
    // A new empty bucket with a name no other test uses.
    QString MakeBucket() const;
    // The keys of the bucket's objects and of its unfinished multipart uploads, as
    // the server lists them to curl.
    QStringList ObjectKeys(const QString& bucket) const;
    QStringList UploadKeys(const QString& bucket) const;
    // radosgw-admin on this cluster; true when it succeeded.
    bool Admin(const QStringList& arguments) const;
};
