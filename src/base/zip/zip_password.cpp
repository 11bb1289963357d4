/*
 * Stores archive passwords and S3 secrets either in the settings file or in the system keyring.
 * TakeOverArchivePassword turns a record's field into the stored form, and KeepArchivePassword
 * decides where it lives. WriteSecret then writes the value, or just an "InKeyring" mark. Each
 * kind of secret is named by a TSecretKeys, so both kinds share every step.
 */
#include "zip/zip_password.h"

#include "ini/ini_document.h"
#include "ini/ini_values.h"
#include "settings/password_keyring.h"
#include "util/scramble.h"

#include <algorithm>

QString TakeOverPassword(const QString& current, const QString& nPassword, bool nPasswordModified) {
    // A modified field holds clear text: empty removes the password, and anything else is
    // scrambled. An unmodified field already holds the stored form, where empty means keep
    // current.
    if (nPasswordModified)
        return nPassword.isEmpty() ? QString() : ScrambleText(nPassword);
    return nPassword.isEmpty() ? current : nPassword;
}

namespace {

bool FitsOnOneLine(const QString& text) {
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

QString HexKey(const TSecretKeys& keys) { return keys.Key + QStringLiteral("Hex"); }
QString MarkKey(const TSecretKeys& keys) { return keys.Key + QStringLiteral("InKeyring"); }

} // namespace

const TSecretKeys& ArchivePasswordKeys() {
    static const TSecretKeys keys{QStringLiteral("Password"), false};
    return keys;
}

const TSecretKeys& S3SecretKeys() {
    static const TSecretKeys keys{QStringLiteral("S3Secret"), true};
    return keys;
}

TArchiveEncryption ReadEncryptionMethod(const IniDocument& ini, const QString& section, const QString& key,
                                        const TLoadSkipSink& skipped) {
    // Only a stored 1 selects AES-256; any other value gives traditional encryption.
    return IniReadChoice(ini, section, key, {0, 1}, 0, skipped) == 1 ? TArchiveEncryption::aeAes256
                                                                      : TArchiveEncryption::aeTraditional;
}

void WriteEncryptionMethod(IniDocument& ini, const QString& section, const QString& key, TArchiveEncryption method) {
    if (method == TArchiveEncryption::aeAes256)
        IniWriteInteger(ini, section, key, 1);
    else
        ini.DeleteKey(section, key);
}

QString ReadStoredSecret(const IniDocument& ini, const QString& section, const TSecretKeys& keys) {
    const QByteArray hex = ini.Value(section, HexKey(keys)).trimmed().toLatin1();
    if (!hex.isEmpty()) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        // fromHex skips characters that are not hex, so the round trip rejects damaged text and
        // falls back to the plain key. Comparing with toLower accepts the upper-case hex that
        // WriteStoredSecret writes.
        if (bytes.toHex() == hex.toLower())
            return QString::fromUtf8(bytes);
    }
    return ini.Value(section, keys.Key);
}

void WriteStoredSecret(IniDocument& ini, const QString& section, const TSecretKeys& keys, const QString& stored) {
    // Only Optional keys vanish when empty; the others keep an empty Key line.
    if (keys.Optional && stored.isEmpty()) {
        ini.DeleteKey(section, keys.Key);
        ini.DeleteKey(section, HexKey(keys));
    } else if (FitsOnOneLine(stored)) {
        ini.SetValue(section, keys.Key, stored);
        ini.DeleteKey(section, HexKey(keys));
    } else {
        ini.SetValue(section, keys.Key, QString());
        ini.SetValue(section, HexKey(keys), QString::fromLatin1(stored.toUtf8().toHex().toUpper()));
    }
}

QString ReadStoredPassword(const IniDocument& ini, const QString& section) {
    return ReadStoredSecret(ini, section, ArchivePasswordKeys());
}

void WriteStoredPassword(IniDocument& ini, const QString& section, const QString& stored) {
    WriteStoredSecret(ini, section, ArchivePasswordKeys(), stored);
}

TPasswordPlace KeepArchivePassword(TPasswordKeyring& keyring, const QString& uid, QString& stored,
                                   TPasswordPlace place, bool changed, bool marked) {
    QString error;
    // A marked file, or a keyring entry not yet read and unchanged since, means the keyring is
    // asked first. A non-empty answer is scrambled into stored.
    if (marked || (place == TPasswordPlace::ppKeyringUnread && !changed)) {
        if (const std::optional<QString> password = keyring.Read(uid, error); password && !password->isEmpty()) {
            stored = ScrambleText(*password);
            return TPasswordPlace::ppKeyring;
        }
        // A settings file that also holds the password (edited by hand) still has it.
        if (!stored.isEmpty())
            return TPasswordPlace::ppSettings;
        return TPasswordPlace::ppKeyringUnread;
    }
    if (stored.isEmpty()) {
        // An empty password also removes the keyring entry the place says exists.
        if (place == TPasswordPlace::ppKeyring || place == TPasswordPlace::ppKeyringUnread)
            keyring.Remove(uid, error);
        return TPasswordPlace::ppNone;
    }
    // An unchanged password already in the keyring is not written again, and a failed keyring
    // write below leaves it in the settings file.
    if (place == TPasswordPlace::ppKeyring && !changed)
        return place;
    return keyring.Write(uid, ScrambleText(stored), error) ? TPasswordPlace::ppKeyring : TPasswordPlace::ppSettings;
}

bool TakeOverArchivePassword(TPasswordKeyring* keyring, const QString& uid, QString& stored, TPasswordPlace& place,
                             const QString& nPassword, bool nPasswordModified, bool nPasswordInKeyring) {
    const QString previous = stored;
    const TPasswordPlace previousPlace = place;
    stored = TakeOverPassword(stored, nPassword, nPasswordModified);
    // Without a keyring the new stored form is still taken, but place stays as it was and nothing
    // is reported.
    if (!keyring)
        return false;
    // changed is also true when the stored form differs from before without the field being marked
    // modified, so the new value reaches the keyring.
    place = KeepArchivePassword(*keyring, uid, stored, place, nPasswordModified || stored != previous,
                                nPasswordInKeyring);
    return place == TPasswordPlace::ppKeyring && previousPlace != TPasswordPlace::ppKeyring && !nPasswordInKeyring;
}

bool ReadSecretMark(const IniDocument& ini, const QString& section, const TSecretKeys& keys) {
    return ini.Value(section, MarkKey(keys)).trimmed() == QLatin1String("1");
}

void WriteSecret(IniDocument& ini, const QString& section, const TSecretKeys& keys, const QString& stored,
                 TPasswordPlace place) {
    // ppKeyringUnread counts as in the keyring, so only the mark is written and the settings file
    // never gets the secret.
    const bool inKeyring = place == TPasswordPlace::ppKeyring || place == TPasswordPlace::ppKeyringUnread;
    WriteStoredSecret(ini, section, keys, inKeyring ? QString() : stored);
    if (inKeyring)
        ini.SetValue(section, MarkKey(keys), QStringLiteral("1"));
    else
        ini.DeleteKey(section, MarkKey(keys));
}

void WriteExportedSecret(IniDocument& ini, const QString& section, const TSecretKeys& keys, const QString& stored,
                         TPasswordPlace place, bool withSecret) {
    // The keys from the secret on are written again in their order, the
    // secret's as the export wants them, so that an export reads as a save.
    const auto values = ini.Values(section);
    // Keys compare without letter case and cover the plain, Hex and InKeyring keys.
    const auto isSecretKey = [&keys](const QString& key) {
        return key.compare(keys.Key, Qt::CaseInsensitive) == 0 || key.compare(HexKey(keys), Qt::CaseInsensitive) == 0 ||
               key.compare(MarkKey(keys), Qt::CaseInsensitive) == 0;
    };
    // For keys A, Password and B in that order, from points at Password. Password and B are
    // deleted, the secret's keys are written, and then B is written again after them.
    const auto from = std::find_if(values.begin(), values.end(), [&](const auto& value) { return isSecretKey(value.first); });
    for (auto it = from; it != values.end(); ++it)
        ini.DeleteKey(section, it->first);
    if (withSecret && !stored.isEmpty()) {
        WriteSecret(ini, section, keys, stored, TPasswordPlace::ppSettings);
    } else {
        // Without the secret itself, the export still marks a secret that exists, even one the
        // keyring did not give.
        const bool has = !stored.isEmpty() || place == TPasswordPlace::ppKeyringUnread;
        WriteSecret(ini, section, keys, QString(), has ? TPasswordPlace::ppKeyring : TPasswordPlace::ppNone);
    }
    for (auto it = from; it != values.end(); ++it)
        if (!isSecretKey(it->first))
            ini.SetValue(section, it->first, it->second);
}

bool ReadPasswordMark(const IniDocument& ini, const QString& section) {
    return ReadSecretMark(ini, section, ArchivePasswordKeys());
}

void WriteArchivePassword(IniDocument& ini, const QString& section, const QString& stored, TPasswordPlace place) {
    WriteSecret(ini, section, ArchivePasswordKeys(), stored, place);
}

void WriteExportedPassword(IniDocument& ini, const QString& section, const QString& stored, TPasswordPlace place,
                           bool withPassword) {
    WriteExportedSecret(ini, section, ArchivePasswordKeys(), stored, place, withPassword);
}
