/*
 * Runs an S3 multipart upload in three steps. A POST on the caller's connection starts the upload
 * and yields an upload id. Two to four worker threads then send the parts with PUTs. A final POST
 * completes the upload with every part's ETag. The workers share one TPartRun: they claim part
 * indexes from its atomic counter, record bytes sent and ETags per part, and keep the first
 * failure, which raises Halt for all of them. The calling thread passes stops on and reports
 * progress meanwhile. Any failure ends with an abort, so no parts remain.
 */
#include "remote/s3_multipart.h"

#include "remote/s3_outcome.h"
#include "remote/s3_xml.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The bounds PlanS3Parts keeps the part size and part count within.
constexpr qint64 kMinPart = 5LL * 1024 * 1024;
constexpr qint64 kMaxPart = 5LL * 1024 * 1024 * 1024;
constexpr qint64 kMaxParts = 10000;

struct TPartRun {
    TS3Target Target;
    const TRemoteOptions* Options = nullptr;
    QString LocalFile;
    qint64 FileSize = 0;
    qint64 PartSize = 0;
    int PartCount = 0;
    QString Key;
    QString UploadId;
    // The part connections and their retries watch Halt instead of the caller's flag. That way a
    // stop, or one part's failure, ends every worker.
    std::atomic<bool> Halt{false}; // a stop or another part's failure
    std::atomic<int> NextPart{0};
    std::atomic<int> WorkersDone{0};
    // One counter per part: written by the worker sending that part, and summed for progress by
    // the watching thread.
    std::vector<std::atomic<qint64>> Sent;
    std::vector<QByteArray> ETags; // each written by the one worker that sent the part
    std::mutex FailureLock;
    TRemoteResult Failure;

    // Only the first failure is kept; later ones are often just the effect of Halt. Halt is raised
    // on every call.
    void Fail(TRemoteResult result)
    {
        std::lock_guard lock(FailureLock);
        if (Failure.Ok())
            Failure = std::move(result);
        Halt = true;
    }
};

TRemoteResult SendPart(TPartRun& run, TS3Connection& connection, QFile& file, int index)
{
    // Indexes are zero-based, and S3 part numbers are index + 1. With 16 MiB parts and a 40 MiB
    // file, index 2 starts at 32 MiB and is 8 MiB long.
    const qint64 offset = static_cast<qint64>(index) * run.PartSize;
    const qint64 length = std::min(run.PartSize, run.FileSize - offset);
    TS3Call call;
    call.Method = "PUT";
    call.Key = run.Key;
    call.Query = {{QStringLiteral("partNumber"), QString::number(index + 1)}, {QStringLiteral("uploadId"), run.UploadId}};
    // A failed seek and a short read both count as a local-file failure.
    if (!file.seek(offset) || (call.Body = file.read(length)).size() != length)
        return TRemoteResult::Failure(TRemoteStatus::rsLocalFile,
                                      QStringLiteral("%1: %2").arg(run.LocalFile, file.errorString()));
    const QByteArray md5 = QCryptographicHash::hash(call.Body, QCryptographicHash::Md5);
    call.Headers << "Content-MD5: " + md5.toBase64();
    // Reports bytes while the part is in flight; after the ETag check the counter is set to the
    // full length.
    call.Moved = [&run, index](qint64 done, qint64) { run.Sent[static_cast<size_t>(index)] = done; };
    TRemoteResult outcome;
    // Retries stop on run.Halt, so another worker's failure also ends this part's attempts.
    const TS3Reply reply = SendRetrying(connection, call, *run.Options, run.Halt, outcome);
    if (!outcome.Ok())
        return outcome;
    // The server's ETag of a part is the MD5 of what it stored.
    if (reply.ETag.toLower() != md5.toHex())
        return TRemoteResult::Failure(TRemoteStatus::rsTransfer,
                                      QStringLiteral("part %1: the server stored other bytes (ETag %2, sent MD5 %3)")
                                          .arg(index + 1)
                                          .arg(QString::fromLatin1(reply.ETag), QString::fromLatin1(md5.toHex())));
    run.Sent[static_cast<size_t>(index)] = length;
    // The ETag is stored as the locally computed lowercase hex MD5, not in the server's own form.
    run.ETags[static_cast<size_t>(index)] = md5.toHex();
    return TRemoteResult::Success();
}

void SendParts(TPartRun& run, TS3Target target)
{
    // Each worker has its own connection and file handle, so the seeks and reads of different
    // workers don't interfere.
    TS3Connection connection(std::move(target), run.Halt);
    QFile file(run.LocalFile);
    if (!file.open(QIODevice::ReadOnly)) {
        run.Fail(TRemoteResult::Failure(TRemoteStatus::rsLocalFile,
                                        QStringLiteral("%1: %2").arg(run.LocalFile, file.errorString())));
        return;
    }
    // NextPart++ hands each index to exactly one worker. A worker stops claiming parts when the
    // indexes run out or Halt is raised.
    for (int index = run.NextPart++; index < run.PartCount && !run.Halt; index = run.NextPart++) {
        TRemoteResult result = SendPart(run, connection, file, index);
        if (!result.Ok()) {
            run.Fail(std::move(result));
            return;
        }
    }
}

void PartWorker(TPartRun& run, TS3Target target)
{
    SendParts(run, std::move(target));
    // Counted on every path out of SendParts, early returns included; the watching loop waits for
    // this count.
    ++run.WorkersDone;
}

} // namespace

TS3PartPlan PlanS3Parts(qint64 fileSize, const TRemoteOptions& options)
{
    TS3PartPlan plan;
    // With 16 MiB asked and a 200 GiB file, 12800 parts exceed 10000. The size doubles to 32 MiB,
    // which gives 6400 parts.
    plan.PartSize = std::clamp(options.S3PartSize, kMinPart, kMaxPart);
    while ((fileSize + plan.PartSize - 1) / plan.PartSize > kMaxParts)
        plan.PartSize *= 2;
    plan.Parallel = std::clamp(options.S3ParallelParts, 2, 4);
    return plan;
}

TRemoteResult AbortS3Upload(const TS3Target& target, const TRemoteOptions& options, const QString& key,
                            const QString& uploadId)
{
    // A local flag that is never raised, so neither the connection nor the retries end early
    // because of the caller's stop.
    const std::atomic<bool> never{false};
    TS3Connection connection(target, never);
    TS3Call call;
    call.Method = "DELETE";
    call.Key = key;
    call.Query = {{QStringLiteral("uploadId"), uploadId}};
    TRemoteResult outcome;
    SendRetrying(connection, call, options, never, outcome);
    // Already gone is as good as aborted.
    if (outcome.Status == TRemoteStatus::rsNotFound)
        return TRemoteResult::Success();
    return outcome;
}

TRemoteResult S3MultipartUpload(const TS3Target& target, const TRemoteOptions& options, const std::atomic<bool>& stop,
                                const QString& localFile, qint64 fileSize, const QString& key,
                                const TRemoteProgress& progress)
{
    const TS3PartPlan plan = PlanS3Parts(fileSize, options);
    TS3Connection connection(target, stop);
    TS3Call start;
    start.Method = "POST";
    start.Key = key;
    start.Query = {{QStringLiteral("uploads"), QString()}};
    TRemoteResult outcome;
    const TS3Reply started = SendRetrying(connection, start, options, stop, outcome);
    if (!outcome.Ok())
        return outcome;

    TPartRun run;
    run.Options = &options;
    run.LocalFile = localFile;
    run.FileSize = fileSize;
    run.PartSize = plan.PartSize;
    // Ceiling division: a 40 MiB file with 16 MiB parts gives 3 parts.
    run.PartCount = static_cast<int>((fileSize + plan.PartSize - 1) / plan.PartSize);
    run.Key = key;
    run.UploadId = ReadS3UploadId(started.Body);
    if (run.UploadId.isEmpty())
        return TRemoteResult::Failure(TRemoteStatus::rsServer, QStringLiteral("the server gave no upload id"));
    // A vector of atomics cannot be resized, so it is built at its full size in one go.
    run.Sent = std::vector<std::atomic<qint64>>(static_cast<size_t>(run.PartCount));
    run.ETags.resize(static_cast<size_t>(run.PartCount));

    // Never more workers than parts.
    const int workers = std::min(plan.Parallel, run.PartCount);
    TS3Target partTarget = target;
    // The limit is shared among the workers so their total stays near it: 3 MB/s with 3 workers
    // gives 1 MB/s each. The minimum of 1 keeps a tiny limit from becoming 0, which means no
    // limit.
    if (options.BandwidthLimit > 0)
        partTarget.BandwidthLimit = std::max<qint64>(options.BandwidthLimit / workers, 1);
    {
        // The jthreads join when this block ends, so run outlives every worker.
        std::vector<std::jthread> threads;
        for (int i = 0; i < workers; ++i)
            threads.emplace_back([&run, partTarget] { PartWorker(run, partTarget); });
        // This thread watches: it passes a stop on and reports progress, so the
        // caller's progress function never runs on another thread.
        for (;;) {
            if (stop)
                run.Halt = true;
            qint64 sent = 0;
            for (const auto& s : run.Sent)
                sent += s;
            if (progress)
                progress(std::min(sent, fileSize), fileSize);
            // Checked after the progress report, so the last report includes the final bytes.
            if (run.WorkersDone.load() == workers)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    TRemoteResult failure;
    // A stop takes precedence over any failure a worker recorded.
    if (stop)
        failure = TRemoteResult::Failure(TRemoteStatus::rsStopped, QStringLiteral("stopped"));
    else if (!run.Failure.Ok())
        failure = run.Failure;
    if (failure.Ok()) {
        TS3Call complete;
        complete.Method = "POST";
        complete.Key = key;
        complete.Query = {{QStringLiteral("uploadId"), run.UploadId}};
        // The ETags go in part order, the index matching the part number minus one.
        complete.Body = S3CompleteBody(QList<QByteArray>(run.ETags.begin(), run.ETags.end()));
        SendRetrying(connection, complete, options, stop, outcome);
        if (outcome.Ok())
            return TRemoteResult::Success();
        failure = outcome;
    }
    // Nothing of a failed upload may stay: the parts go with the upload.
    const TRemoteResult aborted = AbortS3Upload(target, options, key, run.UploadId);
    if (!aborted.Ok())
        failure.Reason += QStringLiteral("; the unfinished upload could not be removed (%1)").arg(aborted.Reason);
    return failure;
}
