/*
 * Wraps one libssh session and its SFTP channel. Open runs Connect, CheckHostKey, LogIn, the SFTP
 * start and FindFolder in that order, each only when the step before succeeded, and on any failure
 * Close undoes everything so IsOpen reports false. Connect sets the connect timeout, and Open
 * swaps it for the stall timeout only after login. TrustHostKey repeats the first two steps to
 * append a shown key to known_hosts, then always closes again. SessionFailure and SftpFailure turn
 * libssh's session error and the last SFTP status into a TRemoteResult whose status and retry flag
 * the store acts on.
 */
#include "remote/sftp_connection.h"

#include <QDir>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

namespace {

// Turns a possibly null C string from libssh into a QString; null gives an empty string, so error
// text that libssh lacks simply drops out of reasons.
QString Utf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The SHA-256 fingerprint of the server's key as ssh-keygen -l shows it.
QString ServerFingerprint(ssh_session session)
{
    // Returns an empty string when the server key or its hash cannot be had; the key, the hash and
    // the printable text are each freed here, so nothing libssh allocated outlives the call.
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(session, &key) != SSH_OK)
        return {};
    unsigned char* hash = nullptr;
    size_t length = 0;
    QString text;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == SSH_OK) {
        char* printable = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
        text = Utf8(printable);
        ssh_string_free_char(printable);
        ssh_clean_pubkey_hash(&hash);
    }
    ssh_key_free(key);
    return text;
}

// Gives readable words for SFTP status codes in failure reasons; any code not listed, including 14
// and 15 below, reads as "error".
const char* SftpStatusName(int code)
{
    switch (code) {
    case SSH_FX_EOF: return "end of file";
    case SSH_FX_NO_SUCH_FILE: return "no such file";
    case SSH_FX_PERMISSION_DENIED: return "permission denied";
    case SSH_FX_FAILURE: return "failure";
    case SSH_FX_BAD_MESSAGE: return "bad message";
    case SSH_FX_NO_CONNECTION: return "no connection";
    case SSH_FX_CONNECTION_LOST: return "connection lost";
    case SSH_FX_OP_UNSUPPORTED: return "operation unsupported";
    case SSH_FX_INVALID_HANDLE: return "invalid handle";
    case SSH_FX_NO_SUCH_PATH: return "no such path";
    case SSH_FX_FILE_ALREADY_EXISTS: return "file already exists";
    case SSH_FX_WRITE_PROTECT: return "write protected";
    case SSH_FX_NO_MEDIA: return "no media";
    default: return "error";
    }
}

// Status codes of later SFTP versions that some servers send anyway.
constexpr int kFxNoSpaceOnFilesystem = 14;
constexpr int kFxQuotaExceeded = 15;

} // namespace

// fSshFolder decides both where libssh looks for key files and which known_hosts is checked and
// written.
TSftpConnection::TSftpConnection(const TRemotePlace& place, const TRemoteCredentials& credentials,
                                 const TRemoteOptions& options)
    : fPlace(place), fCredentials(credentials), fOptions(options)
{
    // libssh finds "~" through the password database; the user's HOME is what
    // the rest of the program (and a test's sandbox) means by home.
    fSshFolder = credentials.SshFolder.isEmpty() ? QDir::homePath() + QStringLiteral("/.ssh") : credentials.SshFolder;
}

// Close is private, so destruction is the only way a caller ends an open connection.
TSftpConnection::~TSftpConnection()
{
    Close();
}

void TSftpConnection::Close()
{
    // The SFTP channel runs on the session, so it is freed first; nulling both pointers lets Close
    // run any number of times, as Connect, Open, TrustHostKey and the destructor all call it.
    if (fSftp) {
        sftp_free(fSftp);
        fSftp = nullptr;
    }
    if (fSession) {
        if (ssh_is_connected(fSession))
            ssh_disconnect(fSession);
        ssh_free(fSession);
        fSession = nullptr;
    }
}

// Appends libssh's last session error to `what` when there is one, as "login failed: " plus
// libssh's text; with no session or no text the reason is `what` alone.
TRemoteResult TSftpConnection::SessionFailure(TRemoteStatus status, const QString& what, bool retryable) const
{
    const QString said = fSession ? Utf8(ssh_get_error(fSession)) : QString();
    return TRemoteResult::Failure(status, said.isEmpty() ? what : what + QStringLiteral(": ") + said, retryable);
}

TRemoteResult TSftpConnection::Connect()
{
    // Starting from Close lets Open and TrustHostKey reuse the same object after an earlier
    // session without leaking it.
    Close();
    fSession = ssh_new();
    if (!fSession)
        return TRemoteResult::Failure(TRemoteStatus::rsConnect, QStringLiteral("libssh could not make a session"));
    const QByteArray host = fPlace.Host.toUtf8();
    const QByteArray user = fPlace.User.toUtf8();
    const QByteArray sshDir = QDir::toNativeSeparators(fSshFolder).toUtf8();
    const QByteArray knownHosts = QDir::toNativeSeparators(fSshFolder + QStringLiteral("/known_hosts")).toUtf8();
    const int port = fPlace.Port;
    // ConnectTimeoutSec bounds only the handshake; Open later replaces the value with the stall
    // timeout.
    const long timeout = fOptions.ConnectTimeoutSec;
    const int no = 0;
    const int yes = 1;
    ssh_options_set(fSession, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(fSession, SSH_OPTIONS_PORT, &port);
    ssh_options_set(fSession, SSH_OPTIONS_USER, user.constData());
    ssh_options_set(fSession, SSH_OPTIONS_SSH_DIR, sshDir.constData());
    ssh_options_set(fSession, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
    ssh_options_set(fSession, SSH_OPTIONS_TIMEOUT, &timeout);
    // The place says where to go; a config file's Host aliases would make the
    // same profile reach different servers on different machines.
    ssh_options_set(fSession, SSH_OPTIONS_PROCESS_CONFIG, &no);
    // Only public-key login is enabled, as LogIn uses, so the session never turns to a password or
    // other interactive prompt.
    ssh_options_set(fSession, SSH_OPTIONS_PASSWORD_AUTH, &no);
    ssh_options_set(fSession, SSH_OPTIONS_KBDINT_AUTH, &no);
    ssh_options_set(fSession, SSH_OPTIONS_GSSAPI_AUTH, &no);
    ssh_options_set(fSession, SSH_OPTIONS_NODELAY, &yes);
    // A failed TCP or SSH handshake is reported as retryable rsConnect with libssh's words
    // appended.
    if (ssh_connect(fSession) != SSH_OK)
        return SessionFailure(TRemoteStatus::rsConnect,
                              QStringLiteral("cannot connect to %1 port %2").arg(fPlace.Host).arg(fPlace.Port), true);
    return TRemoteResult::Success();
}

TRemoteResult TSftpConnection::CheckHostKey(QString* fingerprint)
{
    *fingerprint = ServerFingerprint(fSession);
    // The host is shown as "name" on port 22 and as "name:2222" on port 2222.
    const QString where = fPlace.Host + (fPlace.Port == 22 ? QString() : QStringLiteral(":%1").arg(fPlace.Port));
    const QString file = QDir::toNativeSeparators(fSshFolder + QStringLiteral("/known_hosts"));
    TRemoteResult refused;
    // Only an exact match passes. A different key, or an entry of another key type, gives
    // rsHostKeyChanged; a host absent from known_hosts, or no file at all, gives rsHostKeyUnknown.
    // Both carry the fingerprint so a caller can show it and later pass it to TrustHostKey.
    switch (ssh_session_is_known_server(fSession)) {
    case SSH_KNOWN_HOSTS_OK:
        return TRemoteResult::Success();
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        refused = TRemoteResult::Failure(
            TRemoteStatus::rsHostKeyChanged,
            QStringLiteral("the host key of %1 is %2, not the one %3 holds").arg(where, *fingerprint, file));
        break;
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND:
        refused = TRemoteResult::Failure(TRemoteStatus::rsHostKeyUnknown,
                                         QStringLiteral("the host key of %1 (%2) is not in %3").arg(where, *fingerprint, file));
        break;
    // An error reading known_hosts is not a refusal of the key, so it leaves Fingerprint unset and
    // is not retryable.
    case SSH_KNOWN_HOSTS_ERROR:
    default:
        return SessionFailure(TRemoteStatus::rsConnect, QStringLiteral("cannot check the host key against %1").arg(file),
                              false);
    }
    refused.Fingerprint = *fingerprint;
    return refused;
}

TRemoteResult TSftpConnection::LogIn()
{
    // Agent first (SSH_AUTH_SOCK), then the key files of the SSH folder.
    const int rc = ssh_userauth_publickey_auto(fSession, nullptr, nullptr);
    if (rc == SSH_AUTH_SUCCESS)
        return TRemoteResult::Success();
    // SSH_AUTH_ERROR is a failure of the session rather than a refusal, so it is retryable
    // rsConnect; any other outcome, such as denied or partial, is a non-retryable rsAuth naming
    // the user and the SSH folder.
    if (rc == SSH_AUTH_ERROR)
        return SessionFailure(TRemoteStatus::rsConnect, QStringLiteral("login failed"), true);
    return SessionFailure(TRemoteStatus::rsAuth,
                          QStringLiteral("%1 refused the keys of the SSH agent and of %2 for user %3")
                              .arg(fPlace.Host, QDir::toNativeSeparators(fSshFolder), fPlace.User),
                          false);
}

TRemoteResult TSftpConnection::FindFolder()
{
    QString folder = fPlace.Path;
    // "/~" and paths under "/~/" are relative to the login folder, which the server reports as the
    // canonical form of ".". For "/~/backups" with home "/home/u", mid(3) keeps "backups" and the
    // folder becomes "/home/u/backups/"; "/~" alone becomes "/home/u/".
    if (folder.startsWith(QStringLiteral("/~/")) || folder == QStringLiteral("/~")) {
        char* home = sftp_canonicalize_path(fSftp, ".");
        if (!home)
            return SftpFailure(QStringLiteral("cannot find the home folder of %1").arg(fPlace.User));
        QString base = Utf8(home);
        ssh_string_free_char(home);
        if (!base.endsWith(u'/'))
            base += u'/';
        folder = base + folder.mid(3);
    }
    // The trailing slash lets RemotePath join names by plain concatenation.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    sftp_attributes attributes = sftp_stat(fSftp, folder.toUtf8().constData());
    if (!attributes)
        return SftpFailure(QStringLiteral("cannot open the folder %1").arg(folder));
    // The folder must already exist and be a directory; it is never created here, and a file of
    // that name gives rsNotFound.
    const bool isFolder = attributes->type == SSH_FILEXFER_TYPE_DIRECTORY;
    sftp_attributes_free(attributes);
    if (!isFolder)
        return TRemoteResult::Failure(TRemoteStatus::rsNotFound, QStringLiteral("%1 is not a folder").arg(folder));
    fFolder = folder;
    return TRemoteResult::Success();
}

TRemoteResult TSftpConnection::Open()
{
    TRemoteResult result = Connect();
    QString fingerprint;
    if (result.Ok())
        result = CheckHostKey(&fingerprint);
    if (result.Ok())
        result = LogIn();
    if (result.Ok()) {
        // From here on the timeout bounds a transfer that stopped moving.
        const long stall = fOptions.StallTimeoutSec;
        ssh_options_set(fSession, SSH_OPTIONS_TIMEOUT, &stall);
        fSftp = sftp_new(fSession);
        // A missing channel object is retryable, while a server that refuses the SFTP subsystem is
        // not.
        if (!fSftp)
            result = SessionFailure(TRemoteStatus::rsConnect, QStringLiteral("cannot start SFTP"), true);
        else if (sftp_init(fSftp) != SSH_OK)
            result = SessionFailure(TRemoteStatus::rsServer, QStringLiteral("the server does not offer SFTP"), false);
    }
    if (result.Ok())
        result = FindFolder();
    // Any failed step closes everything, so a half-open session never reports IsOpen.
    if (!result.Ok())
        Close();
    return result;
}

TRemoteResult TSftpConnection::TrustHostKey(const QString& fingerprint)
{
    TRemoteResult result = Connect();
    QString seen;
    if (result.Ok())
        result = CheckHostKey(&seen);
    // Only an unknown host is acted on: a host already known returns CheckHostKey's success
    // untouched, and a changed key or a connect failure is returned as it came.
    if (result.Status == TRemoteStatus::rsHostKeyUnknown) {
        // The fingerprint must equal the one the caller was shown; if the server now presents
        // another key, nothing is written and the result is rsHostKeyChanged.
        if (seen != fingerprint)
            result = TRemoteResult::Failure(TRemoteStatus::rsHostKeyChanged,
                                            QStringLiteral("the host now shows the key %1, not %2").arg(seen, fingerprint));
        else if (ssh_session_update_known_hosts(fSession) != SSH_OK)
            result = SessionFailure(TRemoteStatus::rsLocalFile, QStringLiteral("cannot add the host key to known_hosts"),
                                    false);
        else
            result = TRemoteResult::Success();
    }
    // The session only serves to add the key; it is closed in every case, and a later Open
    // connects afresh.
    Close();
    return result;
}

QByteArray TSftpConnection::RemotePath(const QString& name) const
{
    // Relies on fFolder as FindFolder set it, ending with '/'; an empty name gives the folder
    // itself.
    return (fFolder + name).toUtf8();
}

bool TSftpConnection::HasExtension(const char* name) const
{
    // Asks for version "1" of the extension; false without an SFTP channel.
    return fSftp && sftp_extension_supported(fSftp, name, "1") == 1;
}

TRemoteResult TSftpConnection::SftpFailure(const QString& what) const
{
    const QString said = fSession ? Utf8(ssh_get_error(fSession)) : QString();
    // Once the session or channel is gone, the SFTP status no longer means anything, so any such
    // failure is a retryable rsTransfer.
    if (!fSftp || !fSession || !ssh_is_connected(fSession))
        return TRemoteResult::Failure(TRemoteStatus::rsTransfer,
                                      QStringLiteral("%1: the connection was lost (%2)").arg(what, said), true);
    const int code = sftp_get_error(fSftp);
    TRemoteStatus status = TRemoteStatus::rsServer;
    bool retryable = false;
    switch (code) {
    case SSH_FX_NO_SUCH_FILE:
    case SSH_FX_NO_SUCH_PATH:
        status = TRemoteStatus::rsNotFound;
        break;
    case SSH_FX_PERMISSION_DENIED:
    case SSH_FX_WRITE_PROTECT:
        status = TRemoteStatus::rsAuth;
        break;
    case kFxNoSpaceOnFilesystem:
    case kFxQuotaExceeded:
        status = TRemoteStatus::rsNoSpace;
        break;
    case SSH_FX_NO_CONNECTION:
    case SSH_FX_CONNECTION_LOST:
    case SSH_FX_OK: // no status: the transport itself failed (a timeout)
        status = TRemoteStatus::rsTransfer;
        retryable = true;
        break;
    // Other codes, such as a generic failure, stay non-retryable rsServer.
    default:
        break;
    }
    // For a missing file the reason reads "cannot open x: no such file", followed by libssh's own
    // words in parentheses when it has any.
    QString reason = QStringLiteral("%1: %2").arg(what, QString::fromLatin1(SftpStatusName(code)));
    if (!said.isEmpty())
        reason += QStringLiteral(" (%1)").arg(said);
    return TRemoteResult::Failure(status, reason, retryable);
}
