/*
 * Implements the remote store for a bucket and key prefix on an S3 server, on top of one
 * TS3Connection built from the place, credentials and options. Every request goes through
 * Exchange, which first rechecks the settings and then sends with retries. Listings of objects and
 * of unfinished uploads are followed page by page and parsed with the s3_xml readers. Uploads
 * choose a single checked PUT or a multipart upload by file size. Downloads write to a hidden
 * temporary file next to the target and rename it into place only on success.
 */
#include "remote/s3_store.h"

#include "os/file_ops.h"
#include "remote/s3_multipart.h"
#include "remote/s3_outcome.h"
#include "remote/s3_xml.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

TS3Target TargetOf(const TRemotePlace& place, const TRemoteCredentials& credentials, const TRemoteOptions& options)
{
    TS3Target t;
    t.Endpoint = credentials.S3Endpoint.trimmed();
    while (t.Endpoint.endsWith(QLatin1Char('/')))
        t.Endpoint.chop(1);
    t.Region = credentials.S3Region.trimmed().isEmpty() ? QStringLiteral("us-east-1") : credentials.S3Region.trimmed();
    t.AccessKey = credentials.S3AccessKey;
    t.Secret = credentials.S3Secret;
    t.Bucket = place.Bucket;
    t.ConnectTimeoutSec = options.ConnectTimeoutSec;
    t.StallTimeoutSec = options.StallTimeoutSec;
    t.BandwidthLimit = options.BandwidthLimit;
    return t;
}

TRemoteResult Stopped()
{
    return TRemoteResult::Failure(TRemoteStatus::rsStopped, QStringLiteral("stopped"));
}

// localhost, ::1 or 127.x.y.z.
bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    const QStringList bytes = host.split(QLatin1Char('.'));
    if (bytes.size() != 4 || bytes[0] != QLatin1String("127"))
        return false;
    for (const QString& b : bytes) {
        bool number = false;
        const int value = b.toInt(&number);
        if (!number || value < 0 || value > 255)
            return false;
    }
    return true;
}

} // namespace

bool IsAcceptableS3Endpoint(const QString& endpoint, QString* reason)
{
    const QUrl url(endpoint.trimmed(), QUrl::StrictMode);
    // Stores the reason only when the caller gave a place for it, and always yields false.
    auto refuse = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!url.isValid() || url.host().isEmpty())
        return refuse(QStringLiteral("the endpoint is not an address: %1").arg(endpoint));
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        return refuse(QStringLiteral("the endpoint must not hold a path: %1").arg(endpoint));
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    const bool loopback = IsLoopbackHost(url.host());
    if (scheme == QLatin1String("http") && loopback)
        return true;
    return refuse(QStringLiteral("the endpoint must use https (http only for this computer's own address): %1")
                      .arg(endpoint));
}

// stop is held by reference in both the store and its connection, so the flag must outlive both.
TS3Store::TS3Store(const TRemotePlace& place, const TRemoteCredentials& credentials, const TRemoteOptions& options,
                   const std::atomic<bool>& stop)
    : fPlace(place), fOptions(options), fStop(stop), fConnection(TargetOf(place, credentials, options), stop)
{
}

// Runs before every request, so a store with a bad endpoint, a non-S3 place, no bucket or missing
// keys never sends anything. The endpoint it checks is the trimmed, slash-cut one built by
// TargetOf.
TRemoteResult TS3Store::CheckSettings() const
{
    QString reason;
    if (!IsAcceptableS3Endpoint(fConnection.Target().Endpoint, &reason))
        return TRemoteResult::Failure(TRemoteStatus::rsBadPlace, reason);
    if (fPlace.Kind != TRemoteKind::rkS3 || fPlace.Bucket.isEmpty())
        return TRemoteResult::Failure(TRemoteStatus::rsBadPlace, QStringLiteral("no bucket given"));
    if (fConnection.Target().AccessKey.isEmpty() || fConnection.Target().Secret.isEmpty())
        return TRemoteResult::Failure(TRemoteStatus::rsBadPlace, QStringLiteral("the access key or secret is missing"));
    return TRemoteResult::Success();
}

// When the settings fail, no request is made and reply is left untouched. Otherwise the outcome is
// the one SendRetrying settled on, and the reply is moved out to the caller.
TRemoteResult TS3Store::Exchange(const TS3Call& call, TS3Reply* reply)
{
    TRemoteResult settings = CheckSettings();
    if (!settings.Ok())
        return settings;
    TRemoteResult outcome;
    TS3Reply r = SendRetrying(fConnection, call, fOptions, fStop, outcome);
    if (reply)
        *reply = std::move(r);
    return outcome;
}

TRemoteResult TS3Store::Open()
{
    // A one-key listing proves the endpoint, the keys and the bucket at once.
    TS3Call call;
    // Using the place's own prefix also succeeds for a place that holds no objects yet, because an
    // empty listing is still a successful answer.
    call.Query = {{QStringLiteral("list-type"), QStringLiteral("2")},
                  {QStringLiteral("max-keys"), QStringLiteral("1")},
                  {QStringLiteral("prefix"), fPlace.Path}};
    return Exchange(call);
}

// Reads the whole file into memory, which is why it is only reached for sizes up to one planned
// part. Content-MD5 lets the server refuse a body that changed in transit. The returned ETag, in
// lower case, is then compared with the hex MD5 of the bytes sent.
TRemoteResult TS3Store::PutSmall(const QString& localFile, const QString& key, const TRemoteProgress& progress)
{
    QFile file(localFile);
    TS3Call call;
    call.Method = "PUT";
    call.Key = key;
    if (!file.open(QIODevice::ReadOnly))
        return TRemoteResult::Failure(TRemoteStatus::rsLocalFile, QStringLiteral("%1: %2").arg(localFile, file.errorString()));
    call.Body = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return TRemoteResult::Failure(TRemoteStatus::rsLocalFile, QStringLiteral("%1: %2").arg(localFile, file.errorString()));
    const QByteArray md5 = QCryptographicHash::hash(call.Body, QCryptographicHash::Md5);
    call.Headers << "Content-MD5: " + md5.toBase64();
    const qint64 total = call.Body.size();
    // Reports against the file's own known total rather than libcurl's, which can be 0 early on.
    // The lambda captures by reference, which holds because Exchange finishes within this call.
    if (progress)
        call.Moved = [&](qint64 done, qint64) { progress(done, total); };
    TS3Reply reply;
    TRemoteResult outcome = Exchange(call, &reply);
    if (!outcome.Ok())
        return outcome;
    if (reply.ETag.toLower() != md5.toHex())
        return TRemoteResult::Failure(TRemoteStatus::rsTransfer,
                                      QStringLiteral("the server stored other bytes (ETag %1, sent MD5 %2)")
                                          .arg(QString::fromLatin1(reply.ETag), QString::fromLatin1(md5.toHex())));
    return outcome;
}

TRemoteResult TS3Store::Upload(const QString& localFile, const QString& name, const TRemoteProgress& progress)
{
    TRemoteResult settings = CheckSettings();
    if (!settings.Ok())
        return settings;
    // A stop that is already raised ends the upload before the file is examined.
    if (fStop)
        return Stopped();
    const QFileInfo info(localFile);
    if (!info.isFile())
        return TRemoteResult::Failure(TRemoteStatus::rsLocalFile, QStringLiteral("%1: not a readable file").arg(localFile));
    // The prefix and the name are joined with no separator, so any '/' must already end the
    // place's path.
    const QString key = fPlace.Path + name;
    const qint64 size = info.size();
    // A single PUT is complete or absent by itself; larger files go in parts,
    // which become an object only when completed.
    if (size <= PlanS3Parts(size, fOptions).PartSize)
        return PutSmall(localFile, key, progress);
    // On success, progress gets (size, size) once more so the caller always sees the transfer end
    // at its full size.
    TRemoteResult result = S3MultipartUpload(fConnection.Target(), fOptions, fStop, localFile, size, key, progress);
    if (result.Ok() && progress)
        progress(size, size);
    return result;
}

// Follows ListObjectsV2 pages by continuation token until a page is not truncated. With the '/'
// delimiter, S3 folds deeper keys into common prefixes, which are not read. Empty names (the
// prefix itself), names that still hold a '/', and names that IsRemotePartName matches are dropped
// as well. objects is cleared first and holds only a partial listing if a later page fails.
TRemoteResult TS3Store::List(QList<TRemoteObject>& objects)
{
    objects.clear();
    QString token;
    for (;;) {
        TS3Call call;
        call.Query = {{QStringLiteral("list-type"), QStringLiteral("2")},
                      {QStringLiteral("prefix"), fPlace.Path},
                      {QStringLiteral("delimiter"), QStringLiteral("/")},
                      {QStringLiteral("max-keys"), QString::number(fListPageSize)}};
        if (!token.isEmpty())
            call.Query.append({QStringLiteral("continuation-token"), token});
        TS3Reply reply;
        TRemoteResult outcome = Exchange(call, &reply);
        if (!outcome.Ok())
            return outcome;
        TS3ListPage page;
        if (!ReadS3ListPage(reply.Body, page))
            return TRemoteResult::Failure(TRemoteStatus::rsServer, QStringLiteral("the server's listing could not be read"));
        for (const TS3ListedObject& o : page.Objects) {
            // Skips any key the server returned outside the requested prefix.
            if (!o.Key.startsWith(fPlace.Path))
                continue;
            const QString name = o.Key.mid(fPlace.Path.size());
            if (name.isEmpty() || name.contains(QLatin1Char('/')) || IsRemotePartName(name))
                continue;
            objects.append({name, o.Size, o.Modified});
        }
        if (!page.Truncated)
            return TRemoteResult::Success();
        // A server that says "more" without saying where would loop for ever.
        if (page.NextContinuationToken.isEmpty() || page.NextContinuationToken == token)
            return TRemoteResult::Failure(TRemoteStatus::rsServer,
                                          QStringLiteral("the server's listing does not say where it goes on"));
        token = page.NextContinuationToken;
    }
}

TRemoteResult TS3Store::Remove(const QString& name)
{
    // DeleteObject answers success for a missing key too, so its absence is asked first.
    TS3Call head;
    head.Method = "HEAD";
    head.Key = fPlace.Path + name;
    // A missing name makes the HEAD fail here, so DELETE is only sent for a key that existed a
    // moment before.
    TRemoteResult outcome = Exchange(head);
    if (!outcome.Ok())
        return outcome;
    TS3Call remove;
    remove.Method = "DELETE";
    remove.Key = head.Key;
    return Exchange(remove);
}

// The body goes to a uniquely named file in the target's own folder, named with a leading dot, the
// target's name and kRemotePartMarker. Only a full success renames it over localFile, and any
// failure deletes it, so localFile is only touched once the whole body has arrived.
TRemoteResult TS3Store::Download(const QString& name, const QString& localFile, const TRemoteProgress& progress)
{
    const QFileInfo target(localFile);
    const std::string folder = (target.absolutePath() + QLatin1Char('/')).toStdString();
    std::string partPath;
    if (!os::CreateUniqueFile(folder, ("." + target.fileName() + kRemotePartMarker).toStdString(), partPath))
        return TRemoteResult::Failure(TRemoteStatus::rsLocalFile,
                                      QStringLiteral("%1: a temporary file could not be made").arg(target.absolutePath()));
    QFile part(QString::fromStdString(partPath));
    TRemoteResult outcome;
    if (!part.open(QIODevice::WriteOnly)) {
        outcome = TRemoteResult::Failure(TRemoteStatus::rsLocalFile, QStringLiteral("%1: %2").arg(part.fileName(), part.errorString()));
    } else {
        TS3Call call;
        call.Key = fPlace.Path + name;
        call.Output = &part;
        // Download progress passes libcurl's own total, which is 0 until the answer's length is
        // known.
        if (progress)
            call.Moved = [&](qint64 done, qint64 total) { progress(done, total); };
        TS3Reply reply;
        outcome = Exchange(call, &reply);
        // Flushing before close surfaces a write error that is still held in the file's buffer,
        // since close reports nothing.
        if (outcome.Ok() && !part.flush())
            outcome = TRemoteResult::Failure(TRemoteStatus::rsLocalFile, QStringLiteral("%1: %2").arg(part.fileName(), part.errorString()));
        part.close();
    }
    if (outcome.Ok() && !os::RenameReplacing(partPath, localFile.toStdString()))
        outcome = TRemoteResult::Failure(TRemoteStatus::rsLocalFile, QStringLiteral("%1: could not be replaced").arg(localFile));
    if (!outcome.Ok())
        os::RemoveFile(partPath);
    return outcome;
}

// Lists every unfinished multipart upload under the place's path plus namePrefix, paging by key
// and upload-id markers. Aborts begin only after the full list has been read. The first failing
// abort ends the run, and removed counts only the aborts that succeeded before it.
TRemoteResult TS3Store::RemoveLeftovers(const QString& namePrefix, int* removed)
{
    if (removed)
        *removed = 0;
    const QString keyPrefix = fPlace.Path + namePrefix;
    QString keyMarker;
    QString idMarker;
    QList<TS3Upload> uploads;
    for (;;) {
        TS3Call call;
        // The uploads parameter has an empty value, which the canonical query writes as uploads=.
        call.Query = {{QStringLiteral("uploads"), QString()}, {QStringLiteral("prefix"), keyPrefix}};
        if (!keyMarker.isEmpty())
            call.Query.append({QStringLiteral("key-marker"), keyMarker});
        if (!idMarker.isEmpty())
            call.Query.append({QStringLiteral("upload-id-marker"), idMarker});
        TS3Reply reply;
        TRemoteResult outcome = Exchange(call, &reply);
        if (!outcome.Ok())
            return outcome;
        TS3UploadPage page;
        if (!ReadS3UploadPage(reply.Body, page))
            return TRemoteResult::Failure(TRemoteStatus::rsServer,
                                          QStringLiteral("the server's list of unfinished uploads could not be read"));
        uploads += page.Uploads;
        if (!page.Truncated)
            break;
        // A truncated page whose next markers equal the ones just sent would ask for the same page
        // forever.
        if (page.NextKeyMarker == keyMarker && page.NextUploadIdMarker == idMarker)
            return TRemoteResult::Failure(TRemoteStatus::rsServer,
                                          QStringLiteral("the server's list of uploads does not say where it goes on"));
        keyMarker = page.NextKeyMarker;
        idMarker = page.NextUploadIdMarker;
    }
    for (const TS3Upload& u : uploads) {
        // Only uploads of names directly below the place that begin with the
        // profile's prefix: never another profile's or a deeper folder's.
        if (!u.Key.startsWith(keyPrefix) || u.Key.mid(fPlace.Path.size()).contains(QLatin1Char('/')))
            continue;
        // The stop flag is checked between aborts, so a stop leaves the remaining uploads for a
        // later run.
        if (fStop)
            return Stopped();
        TRemoteResult aborted = AbortS3Upload(fConnection.Target(), fOptions, u.Key, u.UploadId);
        if (!aborted.Ok())
            return aborted;
        if (removed)
            ++*removed;
    }
    return TRemoteResult::Success();
}

std::unique_ptr<TRemoteStore> MakeS3Store(const TRemotePlace& place, const TRemoteCredentials& credentials,
                                          const TRemoteOptions& options, const std::atomic<bool>& stop)
{
    return std::make_unique<TS3Store>(place, credentials, options, stop);
}
