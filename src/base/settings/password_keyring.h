#pragma once

// Archive passwords in the system keyring, one entry per profile UID. The
// settings file then holds only a mark that the password is there. Where no
// keyring answers (none running, a locked one, a headless machine), callers
// keep the password in the settings file as before.

#include <QString>

#include <memory>
#include <optional>

class QObject;
class QThread;

class TPasswordKeyring {
public:
    virtual ~TPasswordKeyring() = default;

    // True when the keyring took the password; else error says why.
    virtual bool Write(const QString& uid, const QString& password, QString& error) = 0;
    // The password kept for uid; nullopt with error when the keyring did not
    // answer or holds none.
    virtual std::optional<QString> Read(const QString& uid, QString& error) = 0;
    // True when the entry is gone (also when there was none).
    virtual bool Remove(const QString& uid, QString& error) = 0;
};

// The entries one profile may keep: its archive password under its UID, the
// secret key of its S3 place under S3SecretEntry(UID).
QString S3SecretEntry(const QString& uid);
// Removes every entry of the profile (what is not there counts as removed).
void ForgetProfileSecrets(TPasswordKeyring& keyring, const QString& uid);

// No keyring at all: every call fails at once, so passwords stay in the
// settings file. What a context has until the program gives it the system's.
class TNoKeyring : public TPasswordKeyring {
public:
    bool Write(const QString& uid, const QString& password, QString& error) override;
    std::optional<QString> Read(const QString& uid, QString& error) override;
    bool Remove(const QString& uid, QString& error) override;
};

// The system's keyring through QtKeychain: the Secret Service on Linux (found
// on the session bus), the Credential Manager on Windows. Its jobs run on a
// thread of their own while the caller waits, at most timeoutMs, without
// serving events meanwhile, so no other work of the caller's thread starts
// in between.
class TSystemKeyring : public TPasswordKeyring {
public:
    explicit TSystemKeyring(QString service = QStringLiteral("Norvane Backup"), int timeoutMs = 10000);
    ~TSystemKeyring() override;
    TSystemKeyring(const TSystemKeyring&) = delete;
    TSystemKeyring& operator=(const TSystemKeyring&) = delete;

    bool Write(const QString& uid, const QString& password, QString& error) override;
    std::optional<QString> Read(const QString& uid, QString& error) override;
    bool Remove(const QString& uid, QString& error) override;

private:
    struct Outcome;
    enum class Kind { Write, Read, Remove };
    Outcome Run(Kind kind, const QString& uid, const QString& password);

    QString fService;
    int fTimeoutMs;
    std::unique_ptr<QThread> fThread;
    QObject* fWorker = nullptr; // lives on fThread
};
