/*
 * Keeps the S3 settings of archive profiles. Reading fills a TS3Settings record from a table of
 * ini keys, each paired with the TS3Access getter used to write it back. TakeOver copies the
 * record into TS3Access and passes the secret through the same keyring logic as the archive
 * password. Writing, exporting and Credentials then work from TS3Access.
 */
#include "zip/s3_access.h"

#include "ini/ini_fields.h"
#include "remote/s3_store.h"
#include "settings/password_keyring.h"
#include "util/scramble.h"

namespace {

using TS3Fields = TIniFields<TS3Settings, TS3Access>;

void ReadSecret(const IniDocument& ini, const QString& section, const QString&, TS3Settings& s, const TLoadSkipSink&) {
    s.nS3Secret = ReadStoredSecret(ini, section, S3SecretKeys());
    // The file holds the stored form, never a freshly typed secret, so modified stays false and
    // TakeOver does not scramble it again.
    s.nS3SecretModified = false;
    s.nS3SecretInKeyring = ReadSecretMark(ini, section, S3SecretKeys());
}

void WriteSecretKeys(IniDocument& ini, const QString& section, const QString&, const TS3Access& access) {
    WriteSecret(ini, section, S3SecretKeys(), access.Secret(), access.SecretPlace());
}

TS3Fields::TText OnlyWhileSet(QString TS3Settings::*member, const QString& (TS3Access::*get)() const) {
    TS3Fields::TText text{member, get};
    // With TAtDefault::Removed, a field at its default leaves no key in the section.
    text.AtDefault = TAtDefault::Removed;
    return text;
}

// The keys, in the order they are written after the kind's own.
const TS3Fields& S3Fields() {
    using S = TS3Settings;
    using A = TS3Access;
    static const TS3Fields fields{
        {QStringLiteral("S3Endpoint"), OnlyWhileSet(&S::nS3Endpoint, &A::Endpoint)},
        {QStringLiteral("S3Region"), OnlyWhileSet(&S::nS3Region, &A::Region)},
        {QStringLiteral("S3AccessKey"), OnlyWhileSet(&S::nS3AccessKey, &A::AccessKey)},
        {S3SecretKeys().Key, TS3Fields::TCustom{&ReadSecret, &WriteSecretKeys}},
    };
    return fields;
}

} // namespace

bool TS3Access::TakeOver(TPasswordKeyring* keyring, const QString& uid, const TS3Settings& s) {
    fEndpoint = s.nS3Endpoint.trimmed();
    fRegion = s.nS3Region.trimmed();
    fAccessKey = s.nS3AccessKey.trimmed();
    // The result comes from TakeOverArchivePassword. It is true only when the secret has just
    // moved into the keyring and the file did not already mark it there.
    return TakeOverArchivePassword(keyring, S3SecretEntry(uid), fSecret, fSecretPlace, s.nS3Secret,
                                   s.nS3SecretModified, s.nS3SecretInKeyring);
}

void TS3Access::CopyTo(TS3Settings& s) const {
    s.nS3Endpoint = fEndpoint;
    s.nS3Region = fRegion;
    s.nS3AccessKey = fAccessKey;
    s.nS3Secret = fSecret;
    // The record receives the stored form, so both flags are false. A record saved back unchanged
    // is then not taken for a newly typed secret.
    s.nS3SecretModified = false;
    s.nS3SecretInKeyring = false;
}

void TS3Access::ReadKeyringAgain(TPasswordKeyring& keyring, const QString& uid) {
    // Only a secret still unread from the keyring is retried. With changed and marked false,
    // KeepArchivePassword asks the keyring again and otherwise keeps or downgrades the place.
    if (fSecretPlace == TPasswordPlace::ppKeyringUnread)
        fSecretPlace = KeepArchivePassword(keyring, S3SecretEntry(uid), fSecret, fSecretPlace, false, false);
}

TRemoteCredentials TS3Access::Credentials() const {
    TRemoteCredentials credentials;
    credentials.S3Endpoint = fEndpoint;
    credentials.S3Region = fRegion;
    credentials.S3AccessKey = fAccessKey;
    // An empty secret stays empty rather than going through ScrambleText.
    credentials.S3Secret = fSecret.isEmpty() ? QString() : ScrambleText(fSecret);
    return credentials;
}

void ReadS3Settings(const IniDocument& ini, const QString& section, TS3Settings& s) { S3Fields().Read(ini, section, s); }

void WriteS3Settings(IniDocument& ini, const QString& section, const TS3Access& access) {
    S3Fields().Write(ini, section, access);
}

void WriteExportedS3Secret(IniDocument& ini, const QString& section, const TS3Access& access, bool withSecret) {
    WriteExportedSecret(ini, section, S3SecretKeys(), access.Secret(), access.SecretPlace(), withSecret);
}

TS3Fault S3SettingsFault(const QString& folder, const TS3Settings& s) {
    const std::optional<TRemotePlace> place = ParseRemotePlace(folder.trimmed());
    // Only a folder that parses as an S3 place is checked; local folders and other remote kinds
    // pass.
    if (!place || place->Kind != TRemoteKind::rkS3)
        return TS3Fault::sfNone;
    if (!IsAcceptableS3Endpoint(s.nS3Endpoint.trimmed(), nullptr))
        return TS3Fault::sfEndpoint;
    if (s.nS3AccessKey.trimmed().isEmpty())
        return TS3Fault::sfAccessKey;
    return TS3Fault::sfNone;
}
