#pragma once

// The XML answers of S3 that the store reads.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

struct TS3Error {
    QString Code;    // "NoSuchBucket", "SignatureDoesNotMatch", ...
    QString Message;
};
// An <Error> document; nothing when the body is not one.
bool ReadS3Error(const QByteArray& body, TS3Error& error);

struct TS3ListedObject {
    QString Key;
    qint64 Size = 0;
    QDateTime Modified;
};
struct TS3ListPage {
    QList<TS3ListedObject> Objects;
    bool Truncated = false;
    QString NextContinuationToken;
};
// A ListObjectsV2 answer; false when it is not one.
bool ReadS3ListPage(const QByteArray& body, TS3ListPage& page);

// An InitiateMultipartUpload answer's UploadId; empty when missing.
QString ReadS3UploadId(const QByteArray& body);

struct TS3Upload {
    QString Key;
    QString UploadId;
};
struct TS3UploadPage {
    QList<TS3Upload> Uploads;
    bool Truncated = false;
    QString NextKeyMarker;
    QString NextUploadIdMarker;
};
// A ListMultipartUploads answer; false when it is not one.
bool ReadS3UploadPage(const QByteArray& body, TS3UploadPage& page);

// The body of CompleteMultipartUpload for parts 1..n with their ETags.
QByteArray S3CompleteBody(const QList<QByteArray>& partETags);
