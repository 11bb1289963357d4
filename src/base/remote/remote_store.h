#pragma once

// A storage place that is not a folder: an S3 bucket (with a key prefix) or a
// folder on an SFTP server. Archive runs write their archive locally, then hand
// the finished file to a TRemoteStore, which makes it visible under its final
// name only once it is complete on the server.
//
// Names handed to a store are plain file names below the place (no '/'); the
// store adds the bucket prefix or the server folder itself.

#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

enum class TRemoteKind { rkS3, rkSftp };

// A place as written in a profile's folder key:
//   s3://BUCKET/PREFIX/          (PREFIX may be empty: s3://BUCKET/)
//   sftp://USER@HOST[:PORT]/PATH/
struct TRemotePlace {
    TRemoteKind Kind = TRemoteKind::rkSftp;
    // S3: the bucket; SFTP: empty.
    QString Bucket;
    // SFTP: the login name, the host (a name, an IPv4 address, or an IPv6
    // address without its brackets) and the port.
    QString User;
    QString Host;
    int Port = 22;
    // S3: the key prefix, empty or ending with '/', never beginning with '/'.
    // SFTP: the folder, always beginning and ending with '/'; "/~/" at its
    // start stands for the login's home folder.
    QString Path;

    // The place written back in its canonical form (what ParseRemotePlace reads).
    QString Text() const;
    // The same without secrets or user names worth hiding: for the row and logs.
    // (A place holds no secret today; kept apart so that callers need not care.)
    QString DisplayText() const { return Text(); }
    bool operator==(const TRemotePlace&) const = default;
};

// True when the folder text names a remote place (begins with s3:// or sftp://,
// any case); such text is never a local path.
bool IsRemotePlaceText(const QString& folder);

// Reads a place; on bad text returns nothing and, when asked, a short English
// reason (the caller shows its own language text with it).
std::optional<TRemotePlace> ParseRemotePlace(const QString& text, QString* reason = nullptr);

// How a store reaches its server, beside the place itself.
struct TRemoteCredentials {
    // S3: the https endpoint (http only for a loopback address), the region and
    // the key pair. The secret is the clear text, read by the caller from the
    // keyring or the scrambled fallback.
    QString S3Endpoint;
    QString S3Region;
    QString S3AccessKey;
    QString S3Secret;
    // SFTP: the folder holding the user's keys and known_hosts; empty means
    // "~/.ssh" of the current HOME. The SSH agent (SSH_AUTH_SOCK) is tried first.
    QString SshFolder;
};

// Timeouts, retries and pacing of one store. Defaults suit a home connection.
struct TRemoteOptions {
    // Seconds to reach the server and finish the handshake and login.
    int ConnectTimeoutSec = 30;
    // Seconds without any byte moving before a transfer counts as cut.
    int StallTimeoutSec = 60;
    // Attempts after the first for a failure marked Retryable, with a pause
    // that starts at RetryDelayMs and doubles up to MaxRetryDelayMs.
    int Retries = 3;
    int RetryDelayMs = 1000;
    int MaxRetryDelayMs = 30000;
    // Bytes per second for uploads and downloads; 0 for no limit.
    qint64 BandwidthLimit = 0;
    // S3 multipart: part size (16 to 64 MiB) and parts sent at once (2 to 4).
    // Files smaller than one part are sent in a single request.
    qint64 S3PartSize = 16LL * 1024 * 1024;
    int S3ParallelParts = 3;
};

// What kind of failure a result carries; runs choose their text from it.
enum class TRemoteStatus {
    rsOk,
    rsStopped,        // the stop flag was raised
    rsBadPlace,       // the place or credentials are incomplete or malformed
    rsConnect,        // name lookup, refused or timed-out connection, TLS failure
    rsHostKeyUnknown, // SFTP: the host is not in known_hosts (Fingerprint set)
    rsHostKeyChanged, // SFTP: known_hosts holds another key (Fingerprint set)
    rsAuth,           // wrong keys, signature or access denied
    rsNotFound,       // missing bucket, folder or object
    rsNoSpace,        // quota exceeded or server disk full
    rsTransfer,       // cut or stalled during a transfer
    rsServer,         // another answer of the server (5xx, SFTP failure codes)
    rsLocalFile,      // the local file could not be read or written
};

struct TRemoteResult {
    TRemoteStatus Status = TRemoteStatus::rsOk;
    // Whether trying again may help (timeouts, cuts, 5xx, throttling). Stores
    // already retry such failures as their options say before returning them.
    bool Retryable = false;
    // What the server or library said, as it said it (HTTP status and S3 error
    // code and message; libssh's error text; the OS error), for the run's text.
    QString Reason;
    // For rsHostKeyUnknown / rsHostKeyChanged: "SHA256:..." of the server's key.
    QString Fingerprint;

    bool Ok() const { return Status == TRemoteStatus::rsOk; }
    static TRemoteResult Success() { return {}; }
    static TRemoteResult Failure(TRemoteStatus status, QString reason, bool retryable = false)
    {
        TRemoteResult r;
        r.Status = status;
        r.Reason = std::move(reason);
        r.Retryable = retryable;
        return r;
    }
};

// One complete object directly below the place.
struct TRemoteObject {
    QString Name;
    qint64 Size = 0;
    QDateTime Modified; // UTC, as the server reports it
};

// Bytes moved so far of the current transfer and its total size.
using TRemoteProgress = std::function<void(qint64 done, qint64 total)>;

// Every name an unfinished upload leaves visible holds the final name and this
// marker (SFTP: ".NAME.nvpart-RANDOM"; S3 needs none, its multipart uploads
// are not objects). Listings never return such names.
inline constexpr char kRemotePartMarker[] = ".nvpart";
bool IsRemotePartName(const QString& name);

// One connection to one place. Not thread-safe: one run owns it. Each call
// connects when it has to and checks the stop flag often (at least once per
// buffer or part); a raised flag ends the call with rsStopped and leaves
// nothing new visible.
class TRemoteStore {
public:
    virtual ~TRemoteStore() = default;

    // Reaches the server, checks its identity and the login, and that the
    // place exists (bucket, folder). Later calls do this themselves too; runs
    // call it first to fail before writing anything locally.
    virtual TRemoteResult Open() = 0;

    // Sends the finished local file as `name`. Complete or nothing: the object
    // appears (replacing one of the same name) only once all bytes are on the
    // server; a failed or stopped upload leaves the previous object and no
    // visible part (SFTP: temporary name removed; S3: multipart aborted).
    virtual TRemoteResult Upload(const QString& localFile, const QString& name,
                                 const TRemoteProgress& progress) = 0;

    // The complete objects directly below the place (no deeper levels, no parts).
    virtual TRemoteResult List(QList<TRemoteObject>& objects) = 0;

    // Removes one object; a missing object gives rsNotFound.
    virtual TRemoteResult Remove(const QString& name) = 0;

    // Fetches `name` into localFile (written under a temporary name beside it
    // and renamed when complete).
    virtual TRemoteResult Download(const QString& name, const QString& localFile,
                                   const TRemoteProgress& progress) = 0;

    // Removes what interrupted uploads left whose final names begin with
    // namePrefix (the profile's own archives): SFTP temporary files, S3
    // unfinished multipart uploads. Sets *removed to how many when given.
    virtual TRemoteResult RemoveLeftovers(const QString& namePrefix, int* removed = nullptr) = 0;
};

// A store for the place. `stop` must outlive the store.
std::unique_ptr<TRemoteStore> MakeRemoteStore(const TRemotePlace& place, const TRemoteCredentials& credentials,
                                              const TRemoteOptions& options, const std::atomic<bool>& stop);

// The two kinds, each in its own file (sftp_store.cpp, s3_store.cpp).
std::unique_ptr<TRemoteStore> MakeSftpStore(const TRemotePlace& place, const TRemoteCredentials& credentials,
                                            const TRemoteOptions& options, const std::atomic<bool>& stop);
std::unique_ptr<TRemoteStore> MakeS3Store(const TRemotePlace& place, const TRemoteCredentials& credentials,
                                          const TRemoteOptions& options, const std::atomic<bool>& stop);
