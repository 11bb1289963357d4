#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// OpenSSH's sshd on a free loopback port, with a host key and a client key
// made for it, serving SFTP to the current user. Started once per test suite;
// stopped (with every session it forked) when destroyed.
class TSshdServer {
public:
    TSshdServer() = default;
    ~TSshdServer();
    TSshdServer(const TSshdServer&) = delete;
    TSshdServer& operator=(const TSshdServer&) = delete;

    // Makes the keys and starts the server; on failure a reason in *error.
    bool Start(QString* error);
    void Stop();

    int Port() const { return fPort; }
    QString User() const { return fUser; }
    // A folder the tests may fill; the server's files are elsewhere.
    QString Root() const { return fDir.path() + QStringLiteral("/root"); }
    // "sftp://USER@127.0.0.1:PORT" + absolute folder (ending with '/').
    QString PlaceText(const QString& folder) const;
    // The host key's SHA-256 fingerprint as ssh-keygen prints it ("SHA256:...").
    QString HostFingerprint() const { return fFingerprint; }

    // Puts the client key (authorised, or a fresh one the server does not know)
    // and, when asked, the server's known_hosts line into HOME/.ssh.
    void InstallClient(const QString& home, bool authorisedKey = true, bool knownHost = true) const;
    // A known_hosts line naming this server with another key.
    QString ForeignKnownHostsLine() const;

    // Kills every session the server forked: connections break mid-transfer.
    void CutConnections() const;

private:
    QString Path(const QString& name) const { return fDir.path() + u'/' + name; }

    QTemporaryDir fDir;
    std::unique_ptr<QProcess> fProcess;
    int fPort = 0;
    QString fUser;
    QString fFingerprint;
};
