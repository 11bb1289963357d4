#pragma once

// One SSH connection with its SFTP channel (libssh), logged in with the user's
// keys (agent first) after the server's host key was found in known_hosts.

#include "remote/remote_store.h"

#include <QByteArray>

struct ssh_session_struct;
struct sftp_session_struct;

class TSftpConnection {
public:
    TSftpConnection(const TRemotePlace& place, const TRemoteCredentials& credentials, const TRemoteOptions& options);
    ~TSftpConnection();
    TSftpConnection(const TSftpConnection&) = delete;
    TSftpConnection& operator=(const TSftpConnection&) = delete;

    // Connects, checks the host key strictly and logs in; then finds the
    // place's folder (which must exist). Refused host keys give
    // rsHostKeyUnknown/rsHostKeyChanged with the key's SHA-256 fingerprint.
    TRemoteResult Open();
    // Like Open up to the host key, then writes the server's key to
    // known_hosts when its fingerprint is `fingerprint` and the host is not
    // known yet (a changed key is never replaced here).
    TRemoteResult TrustHostKey(const QString& fingerprint);

    bool IsOpen() const { return fSftp != nullptr; }
    sftp_session_struct* Sftp() const { return fSftp; }
    // The place's folder on the server, absolute and ending with '/', as bytes for libssh.
    QByteArray RemotePath(const QString& name) const;
    // Whether the server offers an OpenSSH extension ("fsync@openssh.com").
    bool HasExtension(const char* name) const;

    // A failure of the last SFTP call: its status mapped to ours, the
    // server's words and libssh's in the reason. A lost connection is retryable.
    TRemoteResult SftpFailure(const QString& what) const;

private:
    TRemoteResult Connect();
    TRemoteResult CheckHostKey(QString* fingerprint);
    TRemoteResult LogIn();
    TRemoteResult FindFolder();
    TRemoteResult SessionFailure(TRemoteStatus status, const QString& what, bool retryable) const;
    void Close();

    TRemotePlace fPlace;
    TRemoteCredentials fCredentials;
    TRemoteOptions fOptions;
    QString fSshFolder;
    ssh_session_struct* fSession = nullptr;
    sftp_session_struct* fSftp = nullptr;
    QString fFolder;
};
