#pragma once

// An S3 multipart upload: parts read from the local file and sent a few at a
// time, each with its MD5 (Content-MD5, checked by the server) and its SHA-256
// (signed), each part's ETag checked against the MD5 sent; completed only when
// every part is in, aborted on any failure or a stop.

#include "remote/remote_store.h"
#include "remote/s3_request.h"

#include <atomic>

struct TS3PartPlan {
    qint64 PartSize = 0;
    int Parallel = 1;
};
// Part size and parallelism for a file: the asked part size kept within what
// S3 takes (5 MiB to 5 GiB, at most 10000 parts), two to four parts at a time.
TS3PartPlan PlanS3Parts(qint64 fileSize, const TRemoteOptions& options);

TRemoteResult S3MultipartUpload(const TS3Target& target, const TRemoteOptions& options, const std::atomic<bool>& stop,
                                const QString& localFile, qint64 fileSize, const QString& key,
                                const TRemoteProgress& progress);

// Aborts one multipart upload, whatever the stop flag says (an abort is the
// clean-up after a stop).
TRemoteResult AbortS3Upload(const TS3Target& target, const TRemoteOptions& options, const QString& key,
                            const QString& uploadId);
