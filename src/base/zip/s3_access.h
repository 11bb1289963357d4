#pragma once

// The access to an S3 place that both archive kinds keep beside the place
// itself (their folder key holds s3://BUCKET/PREFIX/): the endpoint, the
// region, the access key and the secret key. The secret is kept as the
// archive password is: in the system keyring under S3SecretEntry(UID) with a
// mark in the settings file, or scrambled under "S3Secret" where no keyring
// answers. Every key stands in the file only while it is set, so profiles
// that never name an S3 place keep their sections as they were.

#include "ini/ini_document.h"
#include "remote/remote_store.h"
#include "zip/zip_password.h"

#include <QString>

#include <optional>

class TPasswordKeyring;

// The settings records of both archive kinds inherit it.
struct TS3Settings {
    QString nS3Endpoint;
    QString nS3Region;
    QString nS3AccessKey;
    // As nPassword: clear text just typed when nS3SecretModified (empty
    // removes the secret); otherwise the stored form, or empty to keep it.
    QString nS3Secret;
    bool nS3SecretModified = false;
    // The settings file marks the secret as kept in the keyring.
    bool nS3SecretInKeyring = false;

    bool operator==(const TS3Settings&) const = default;
};

// What a task object keeps of it.
class TS3Access {
public:
    // Takes a record over; keyring is null for a task object outside a
    // context. True when a secret the settings file held went into the
    // keyring, so that the file must be written again with the mark only.
    bool TakeOver(TPasswordKeyring* keyring, const QString& uid, const TS3Settings& s);
    // The record's part: the secret in stored form, not modified.
    void CopyTo(TS3Settings& s) const;
    // A keyring that did not give the secret (locked at start) is asked again.
    void ReadKeyringAgain(TPasswordKeyring& keyring, const QString& uid);

    // The place's credentials in clear text, for a run or a server check.
    TRemoteCredentials Credentials() const;
    // Marked as kept in the keyring, which did not give it.
    bool SecretUnread() const { return fSecretPlace == TPasswordPlace::ppKeyringUnread; }

    const QString& Endpoint() const { return fEndpoint; }
    const QString& Region() const { return fRegion; }
    const QString& AccessKey() const { return fAccessKey; }
    // Stored (scrambled) form.
    const QString& Secret() const { return fSecret; }
    TPasswordPlace SecretPlace() const { return fSecretPlace; }

private:
    QString fEndpoint;
    QString fRegion;
    QString fAccessKey;
    QString fSecret;
    TPasswordPlace fSecretPlace = TPasswordPlace::ppNone;
};

// The keys in a profile's settings section, read into and written from the above.
void ReadS3Settings(const IniDocument& ini, const QString& section, TS3Settings& s);
void WriteS3Settings(IniDocument& ini, const QString& section, const TS3Access& access);
// What an export holds: the secret only with withSecret, else its mark.
void WriteExportedS3Secret(IniDocument& ini, const QString& section, const TS3Access& access, bool withSecret);

// The input a check finds wrong in an S3 place's settings.
enum class TS3Fault { sfNone, sfEndpoint, sfAccessKey };
// For a folder that names an S3 place: an endpoint that is https, or http
// to a loopback address only (keys and archives never cross a network in the
// clear), and an access key. Anything else passes.
TS3Fault S3SettingsFault(const QString& folder, const TS3Settings& s);
