/*
 * Implements TRemoteStore over a single TSftpConnection kept between calls. Each public call
 * checks the name, then runs its work through Retried, which lets RunWithRetries repeat it and
 * gives it a callback that sets fBroken; Connected, called at the start of every attempt, reopens
 * the connection when it is closed or broken and first removes the parts queued in fCutParts.
 * Uploads write a hidden part file, verify its size on the server and only then rename it to the
 * object's name, moving a previous version aside when the rename is refused. Downloads stream into
 * a QSaveFile that replaces the local file only after every byte arrived.
 */
#include "remote/sftp_store.h"

#include "remote/remote_retry.h"
#include "remote/sftp_connection.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <fcntl.h>

#include <memory>
#include <vector>

namespace {

// Bytes per SFTP write or read; OpenSSH's server takes messages up to 256 KiB.
constexpr qint64 kBlock = 128 * 1024;
// Ends the part name of a previous version moved aside while a new one takes its name.
const QByteArray kAsideSuffix = QByteArrayLiteral("-previous");

// The final name a part name was made for (".NAME.nvpart-HEX[-previous]").
QString FinalNameOfPart(const QString& part)
{
    // Returns empty unless the part starts with '.' and the marker comes after at least one name
    // character; for "." plus "abc" plus the marker, indexOf gives 4 and mid(1, 3) yields "abc".
    // Any "-previous" ending lies after the marker, so it never reaches the result.
    const qsizetype marker = part.indexOf(QLatin1String(kRemotePartMarker));
    return part.startsWith(u'.') && marker > 1 ? part.mid(1, marker - 1) : QString();
}

// Closes an SFTP file handle when the owning TSftpFile leaves scope, so every early return in an
// upload or download releases it.
struct TSftpFileCloser {
    void operator()(sftp_file_struct* file) const { sftp_close(file); }
};
using TSftpFile = std::unique_ptr<sftp_file_struct, TSftpFileCloser>;

struct TSftpDirCloser {
    void operator()(sftp_dir_struct* dir) const { sftp_closedir(dir); }
};
using TSftpDir = std::unique_ptr<sftp_dir_struct, TSftpDirCloser>;

// RemotePath appends the name to the folder, so a slash, backslash, "." or ".." would address some
// other path; such names are rejected before any connection is made.
bool GoodName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\');
}

TRemoteResult BadName(const QString& name)
{
    return TRemoteResult::Failure(TRemoteStatus::rsBadPlace, QStringLiteral("bad object name \"%1\"").arg(name));
}

TRemoteResult Stopped()
{
    return TRemoteResult::Failure(TRemoteStatus::rsStopped, QStringLiteral("stopped"));
}

class TSftpStore final : public TRemoteStore {
public:
    TSftpStore(const TRemotePlace& place, const TRemoteCredentials& credentials, const TRemoteOptions& options,
               const std::atomic<bool>& stop)
        : fOptions(options), fStop(stop), fConnection(place, credentials, options)
    {
    }

    TRemoteResult Open() override
    {
        return Retried([&] { return Connected(); });
    }

    TRemoteResult Upload(const QString& localFile, const QString& name, const TRemoteProgress& progress) override
    {
        if (!GoodName(name))
            return BadName(name);
        return Retried([&] { return UploadOnce(localFile, name, progress); });
    }

    TRemoteResult List(QList<TRemoteObject>& objects) override
    {
        return Retried([&] {
            // The list is cleared at the start of every attempt so a retry after a partial listing
            // does not repeat names.
            objects.clear();
            return ListOnce([&](sftp_attributes entry) {
                const QString name = QString::fromUtf8(entry->name);
                // Only regular files count as objects; folders, links and part files are left out.
                // The modification time is the server's mtime in seconds, read as UTC.
                if (entry->type == SSH_FILEXFER_TYPE_REGULAR && !IsRemotePartName(name))
                    objects.append(TRemoteObject{name, static_cast<qint64>(entry->size),
                                    QDateTime::fromSecsSinceEpoch(entry->mtime, Qt::UTC)});
            });
        });
    }

    TRemoteResult Remove(const QString& name) override
    {
        if (!GoodName(name))
            return BadName(name);
        return Retried([&] {
            TRemoteResult result = Connected();
            if (result.Ok() && sftp_unlink(fConnection.Sftp(), fConnection.RemotePath(name).constData()) != SSH_OK)
                result = fConnection.SftpFailure(QStringLiteral("cannot remove %1").arg(name));
            return result;
        });
    }

    TRemoteResult Download(const QString& name, const QString& localFile, const TRemoteProgress& progress) override
    {
        if (!GoodName(name))
            return BadName(name);
        return Retried([&] { return DownloadOnce(name, localFile, progress); });
    }

    TRemoteResult RemoveLeftovers(const QString& namePrefix, int* removed) override
    {
        // The count is reset once before any attempt and grows by one for each part unlinked;
        // parts put back under their final name are not counted.
        if (removed)
            *removed = 0;
        return Retried([&] {
            QStringList leftovers;
            QSet<QString> present;
            // The listing gathers every name into present, so a part set aside can tell whether
            // its final name is free, and collects only the dot-prefixed part names that start
            // with namePrefix.
            TRemoteResult result = ListOnce([&](sftp_attributes entry) {
                const QString name = QString::fromUtf8(entry->name);
                present.insert(name);
                if (name.startsWith(u'.' + namePrefix) && IsRemotePartName(name))
                    leftovers.append(name);
            });
            for (const QString& name : std::as_const(leftovers)) {
                // A failed listing, or a failed rename or unlink, stops the loop and the attempt
                // returns that failure.
                if (!result.Ok())
                    break;
                // A previous version moved aside by a cut replacement goes back
                // to its name when nothing took it.
                const QString final = FinalNameOfPart(name);
                if (name.endsWith(QString::fromLatin1(kAsideSuffix)) && !final.isEmpty() && !present.contains(final)) {
                    if (sftp_rename(fConnection.Sftp(), fConnection.RemotePath(name).constData(),
                                    fConnection.RemotePath(final).constData())
                        != SSH_OK)
                        result = fConnection.SftpFailure(QStringLiteral("cannot put %1 back as %2").arg(name, final));
                    // The final name now counts as present, so a second aside part for the same
                    // name is unlinked rather than renamed onto it.
                    present.insert(final);
                    continue;
                }
                if (sftp_unlink(fConnection.Sftp(), fConnection.RemotePath(name).constData()) != SSH_OK)
                    result = fConnection.SftpFailure(QStringLiteral("cannot remove %1").arg(name));
                else if (removed)
                    ++*removed;
            }
            return result;
        });
    }

private:
    TRemoteResult Retried(const std::function<TRemoteResult()>& attempt)
    {
        // The callback given to RunWithRetries sets fBroken, which makes Connected open a new
        // connection on the next attempt.
        return RunWithRetries(fOptions, fStop, attempt, [&] { fBroken = true; });
    }

    // Connects when there is no sound connection, and then removes what
    // uploads cut on the connection before left behind.
    TRemoteResult Connected()
    {
        // IsOpen turns true only after Open succeeded; fBroken overrides it after a failure
        // mid-call.
        if (fConnection.IsOpen() && !fBroken)
            return TRemoteResult::Success();
        // fBroken is cleared before opening; if Open fails, IsOpen stays false, so the next call
        // still reconnects.
        fBroken = false;
        TRemoteResult result = fConnection.Open();
        if (!result.Ok())
            return result;
        // Queued parts are unlinked on the fresh connection and dropped from the queue whether or
        // not the unlink succeeds.
        while (!fCutParts.empty()) {
            sftp_unlink(fConnection.Sftp(), fCutParts.back().constData());
            fCutParts.pop_back();
        }
        return result;
    }

    TRemoteResult ListOnce(const std::function<void(sftp_attributes)>& take)
    {
        TRemoteResult result = Connected();
        if (!result.Ok())
            return result;
        // An empty name makes RemotePath the folder itself; the directory handle closes when dir
        // leaves scope.
        const TSftpDir dir(sftp_opendir(fConnection.Sftp(), fConnection.RemotePath(QString()).constData()));
        if (!dir)
            return fConnection.SftpFailure(QStringLiteral("cannot list the folder"));
        while (sftp_attributes entry = sftp_readdir(fConnection.Sftp(), dir.get())) {
            // The entry is freed right after take, so take must copy what it needs and keep no
            // pointer to it.
            take(entry);
            sftp_attributes_free(entry);
            // A stop request is checked after each entry and ends the listing with rsStopped.
            if (fStop.load())
                return Stopped();
        }
        // sftp_readdir returns null both at the end and on error; only sftp_dir_eof tells them
        // apart.
        if (!sftp_dir_eof(dir.get()))
            return fConnection.SftpFailure(QStringLiteral("cannot list the folder"));
        return result;
    }

    TRemoteResult UploadOnce(const QString& localFile, const QString& name, const TRemoteProgress& progress)
    {
        QFile source(localFile);
        // The local file is opened before connecting, so an unreadable source gives rsLocalFile
        // without touching the server.
        if (!source.open(QIODevice::ReadOnly))
            return TRemoteResult::Failure(TRemoteStatus::rsLocalFile,
                                          QStringLiteral("cannot read %1: %2").arg(localFile, source.errorString()));
        TRemoteResult result = Connected();
        if (!result.Ok())
            return result;
        const qint64 total = source.size();
        // The part name is a dot, the object name, the marker, a dash and the random 32-bit value
        // as 8 hex digits, so 0x1f gives "0000001f". The leading dot and marker keep it out of
        // List and let RemoveLeftovers find it.
        const QString partName = QStringLiteral(".%1%2-%3")
                                     .arg(name, QLatin1String(kRemotePartMarker))
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        const QByteArray part = fConnection.RemotePath(partName);
        // O_EXCL makes a create onto an existing name fail instead of overwriting it; the part is
        // readable and writable only by its owner.
        TSftpFile file(sftp_open(fConnection.Sftp(), part.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600));
        if (!file)
            return fConnection.SftpFailure(QStringLiteral("cannot create %1").arg(partName));
        result = SendFile(source, file.get(), total, progress);
        // Flushes to the server's disk only where it offers the OpenSSH fsync extension; elsewhere
        // the close is the last step before the size check.
        if (result.Ok() && fConnection.HasExtension("fsync@openssh.com") && sftp_fsync(file.get()) != SSH_OK)
            result = fConnection.SftpFailure(QStringLiteral("cannot flush %1").arg(partName));
        // release hands the handle to sftp_close so the deleter does not close it a second time;
        // reset then closes the handle on paths where an earlier step failed.
        if (result.Ok() && sftp_close(file.release()) != SSH_OK)
            result = fConnection.SftpFailure(QStringLiteral("cannot close %1").arg(partName));
        file.reset();
        if (result.Ok())
            result = CheckSize(part, partName, total);
        if (result.Ok())
            result = PutInPlace(part, partName, name);
        // On any failure, a stop included, the part is removed now or queued for the next
        // connection.
        if (!result.Ok())
            DropPart(part);
        return result;
    }

    TRemoteResult SendFile(QFile& source, sftp_file file, qint64 total, const TRemoteProgress& progress)
    {
        TRemotePacer pacer(fOptions.BandwidthLimit, fStop);
        std::vector<char> buffer(kBlock);
        qint64 sent = 0;
        // Progress starts at 0 of total, so an empty file still reports once although the loop
        // never runs.
        if (progress)
            progress(0, total);
        while (sent < total) {
            const qint64 got = source.read(buffer.data(), kBlock);
            // Reading zero bytes before total means the file got shorter since its size was taken.
            if (got <= 0)
                return TRemoteResult::Failure(
                    TRemoteStatus::rsLocalFile,
                    QStringLiteral("cannot read %1: %2").arg(source.fileName(),
                                                              got < 0 ? source.errorString() : QStringLiteral("file shrank")));
            // sftp_write may write fewer bytes than asked, so the block is written until all of it
            // went out; zero or less is a failure.
            for (qint64 done = 0; done < got;) {
                const ssize_t wrote = sftp_write(file, buffer.data() + done, static_cast<size_t>(got - done));
                if (wrote <= 0)
                    return fConnection.SftpFailure(QStringLiteral("cannot write"));
                done += wrote;
            }
            sent += got;
            if (progress)
                progress(sent, total);
            // The pacer limits bandwidth and reports a stop; false ends the upload with rsStopped,
            // leaving the part for UploadOnce to drop.
            if (!pacer.Moved(got))
                return Stopped();
        }
        return TRemoteResult::Success();
    }

    // The server must hold every byte before the part takes the final name.
    TRemoteResult CheckSize(const QByteArray& part, const QString& partName, qint64 total)
    {
        sftp_attributes attributes = sftp_stat(fConnection.Sftp(), part.constData());
        if (!attributes)
            return fConnection.SftpFailure(QStringLiteral("cannot check %1").arg(partName));
        const qint64 size = static_cast<qint64>(attributes->size);
        sftp_attributes_free(attributes);
        // For example, a 300000-byte file of which the server holds 262144 bytes gives a retryable
        // rsTransfer, and the part never takes the name.
        if (size != total)
            return TRemoteResult::Failure(TRemoteStatus::rsTransfer,
                                          QStringLiteral("the server holds %1 of %2 bytes of %3").arg(size).arg(total).arg(partName),
                                          true);
        return TRemoteResult::Success();
    }

    // SFTP's rename refuses to replace a file (and libssh offers no
    // posix-rename): the previous version steps aside under a part name, the
    // new one takes the name, and only then the previous one goes. A cut in
    // between leaves the previous version aside, which RemoveLeftovers puts
    // back when the name is still free.
    TRemoteResult PutInPlace(const QByteArray& part, const QString& partName, const QString& name)
    {
        const QByteArray target = fConnection.RemotePath(name);
        // A stop is honoured before the rename that makes the upload visible, not after.
        if (fStop.load())
            return Stopped();
        if (sftp_rename(fConnection.Sftp(), part.constData(), target.constData()) == SSH_OK)
            return TRemoteResult::Success();
        const TRemoteResult refused = fConnection.SftpFailure(QStringLiteral("cannot rename %1 to %2").arg(partName, name));
        sftp_attributes existing = sftp_stat(fConnection.Sftp(), target.constData());
        // If the target does not exist, the rename failed for another reason and that first
        // failure is returned.
        if (!existing)
            return refused;
        sftp_attributes_free(existing);
        // The aside name is the part's own path with "-previous" added, so it still carries the
        // marker and the name that FinalNameOfPart reads back.
        const QByteArray aside = part + kAsideSuffix;
        if (sftp_rename(fConnection.Sftp(), target.constData(), aside.constData()) != SSH_OK)
            return fConnection.SftpFailure(QStringLiteral("cannot move the previous %1 aside").arg(name));
        // If the new version cannot take the name, the previous one is moved back.
        if (sftp_rename(fConnection.Sftp(), part.constData(), target.constData()) != SSH_OK) {
            TRemoteResult failed = fConnection.SftpFailure(QStringLiteral("cannot rename %1 to %2").arg(partName, name));
            if (sftp_rename(fConnection.Sftp(), aside.constData(), target.constData()) != SSH_OK)
                fBroken = true; // RemoveLeftovers of the next connection puts it back
            return failed;
        }
        // A failed unlink leaves the aside copy; since the final name exists, RemoveLeftovers
        // later unlinks it instead of putting it back.
        sftp_unlink(fConnection.Sftp(), aside.constData());
        return TRemoteResult::Success();
    }

    // Removes a part now, or on the next connection when this one is gone.
    void DropPart(const QByteArray& part)
    {
        // Unlinking on the open connection covers the common case; otherwise the part waits in
        // fCutParts and fBroken makes Connected reconnect and remove it.
        if (fConnection.IsOpen() && sftp_unlink(fConnection.Sftp(), part.constData()) == SSH_OK)
            return;
        fCutParts.push_back(part);
        fBroken = true;
    }

    TRemoteResult DownloadOnce(const QString& name, const QString& localFile, const TRemoteProgress& progress)
    {
        // A symbolic link at the target is refused, so the download never writes through it to
        // another file.
        if (QFileInfo(localFile).isSymLink())
            return TRemoteResult::Failure(TRemoteStatus::rsLocalFile,
                                          QStringLiteral("%1 is a symbolic link; nothing is written through it").arg(localFile));
        TRemoteResult result = Connected();
        if (!result.Ok())
            return result;
        const QByteArray path = fConnection.RemotePath(name);
        TSftpFile file(sftp_open(fConnection.Sftp(), path.constData(), O_RDONLY, 0));
        if (!file)
            return fConnection.SftpFailure(QStringLiteral("cannot open %1").arg(name));
        sftp_attributes attributes = sftp_fstat(file.get());
        // When the size cannot be read, total is -1, progress is reported against -1 and the
        // length check below is skipped.
        const qint64 total = attributes ? static_cast<qint64>(attributes->size) : -1;
        sftp_attributes_free(attributes);
        QSaveFile target(localFile);
        // Without direct-write fallback the data always goes to a temporary file and localFile
        // changes only at commit; returning early discards the temporary file.
        target.setDirectWriteFallback(false);
        if (!target.open(QIODevice::WriteOnly))
            return TRemoteResult::Failure(TRemoteStatus::rsLocalFile,
                                          QStringLiteral("cannot write %1: %2").arg(localFile, target.errorString()));
        TRemotePacer pacer(fOptions.BandwidthLimit, fStop);
        std::vector<char> buffer(kBlock);
        qint64 received = 0;
        for (;;) {
            // sftp_read returns 0 at the end of the file and a negative value on error.
            const ssize_t got = sftp_read(file.get(), buffer.data(), buffer.size());
            if (got < 0)
                return fConnection.SftpFailure(QStringLiteral("cannot read %1").arg(name));
            if (got == 0)
                break;
            if (target.write(buffer.data(), got) != got)
                return TRemoteResult::Failure(TRemoteStatus::rsLocalFile,
                                              QStringLiteral("cannot write %1: %2").arg(localFile, target.errorString()));
            received += got;
            if (progress)
                progress(received, total);
            if (!pacer.Moved(got))
                return Stopped();
        }
        // A short read counts as a cut transfer and is retryable; the partial data is never
        // committed.
        if (total >= 0 && received != total)
            return TRemoteResult::Failure(TRemoteStatus::rsTransfer,
                                          QStringLiteral("%1 ended after %2 of %3 bytes").arg(name).arg(received).arg(total), true);
        if (!target.commit())
            return TRemoteResult::Failure(TRemoteStatus::rsLocalFile,
                                          QStringLiteral("cannot write %1: %2").arg(localFile, target.errorString()));
        return TRemoteResult::Success();
    }

    TRemoteOptions fOptions;
    // Held by reference, so the stop flag must outlive the store.
    const std::atomic<bool>& fStop;
    TSftpConnection fConnection;
    // The connection failed mid-call: the next call connects anew.
    bool fBroken = false;
    // Parts of cut uploads, removed once a new connection stands.
    std::vector<QByteArray> fCutParts;
};

} // namespace

std::unique_ptr<TRemoteStore> MakeSftpStore(const TRemotePlace& place, const TRemoteCredentials& credentials,
                                            const TRemoteOptions& options, const std::atomic<bool>& stop)
{
    // The store keeps a reference to stop, so the caller must keep that flag alive as long as the
    // store.
    return std::make_unique<TSftpStore>(place, credentials, options, stop);
}

TRemoteResult TrustSftpHostKey(const TRemotePlace& place, const TRemoteCredentials& credentials,
                               const TRemoteOptions& options, const QString& fingerprint)
{
    // A short-lived connection outside any store; TrustHostKey closes it before returning.
    TSftpConnection connection(place, credentials, options);
    return connection.TrustHostKey(fingerprint);
}
