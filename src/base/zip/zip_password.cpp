#include "zip/zip_password.h"

#include "ini/ini_document.h"
#include "ini/ini_values.h"
#include "settings/password_keyring.h"
#include "util/scramble.h"

#include <algorithm>

QString TakeOverPassword(const QString& current, const QString& nPassword, bool nPasswordModified) {
    if (nPasswordModified)
        return nPassword.isEmpty() ? QString() : ScrambleText(nPassword);
    return nPassword.isEmpty() ? current : nPassword;
}

namespace {

const QString kPassword = QStringLiteral("Password");
const QString kPasswordHex = QStringLiteral("PasswordHex");
const QString kPasswordMark = QStringLiteral("PasswordInKeyring");

bool FitsOnOneLine(const QString& text) {
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

} // namespace

TArchiveEncryption ReadEncryptionMethod(const IniDocument& ini, const QString& section, const QString& key,
                                        const TLoadSkipSink& skipped) {
    return IniReadChoice(ini, section, key, {0, 1}, 0, skipped) == 1 ? TArchiveEncryption::aeAes256
                                                                      : TArchiveEncryption::aeTraditional;
}

void WriteEncryptionMethod(IniDocument& ini, const QString& section, const QString& key, TArchiveEncryption method) {
    if (method == TArchiveEncryption::aeAes256)
        IniWriteInteger(ini, section, key, 1);
    else
        ini.DeleteKey(section, key);
}

QString ReadStoredPassword(const IniDocument& ini, const QString& section) {
    const QByteArray hex = ini.Value(section, kPasswordHex).trimmed().toLatin1();
    if (!hex.isEmpty()) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        if (bytes.toHex() == hex.toLower())
            return QString::fromUtf8(bytes);
    }
    return ini.Value(section, kPassword);
}

void WriteStoredPassword(IniDocument& ini, const QString& section, const QString& stored) {
    if (FitsOnOneLine(stored)) {
        ini.SetValue(section, kPassword, stored);
        ini.DeleteKey(section, kPasswordHex);
    } else {
        ini.SetValue(section, kPassword, QString());
        ini.SetValue(section, kPasswordHex, QString::fromLatin1(stored.toUtf8().toHex().toUpper()));
    }
}

TPasswordPlace KeepArchivePassword(TPasswordKeyring& keyring, const QString& uid, QString& stored,
                                   TPasswordPlace place, bool changed, bool marked) {
    QString error;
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
        if (place == TPasswordPlace::ppKeyring || place == TPasswordPlace::ppKeyringUnread)
            keyring.Remove(uid, error);
        return TPasswordPlace::ppNone;
    }
    if (place == TPasswordPlace::ppKeyring && !changed)
        return place;
    return keyring.Write(uid, ScrambleText(stored), error) ? TPasswordPlace::ppKeyring : TPasswordPlace::ppSettings;
}

bool TakeOverArchivePassword(TPasswordKeyring* keyring, const QString& uid, QString& stored, TPasswordPlace& place,
                             const QString& nPassword, bool nPasswordModified, bool nPasswordInKeyring) {
    const QString previous = stored;
    const TPasswordPlace previousPlace = place;
    stored = TakeOverPassword(stored, nPassword, nPasswordModified);
    if (!keyring)
        return false;
    place = KeepArchivePassword(*keyring, uid, stored, place, nPasswordModified || stored != previous,
                                nPasswordInKeyring);
    return place == TPasswordPlace::ppKeyring && previousPlace != TPasswordPlace::ppKeyring && !nPasswordInKeyring;
}

bool ReadPasswordMark(const IniDocument& ini, const QString& section) {
    return ini.Value(section, kPasswordMark).trimmed() == QLatin1String("1");
}

void WriteArchivePassword(IniDocument& ini, const QString& section, const QString& stored, TPasswordPlace place) {
    const bool inKeyring = place == TPasswordPlace::ppKeyring || place == TPasswordPlace::ppKeyringUnread;
    WriteStoredPassword(ini, section, inKeyring ? QString() : stored);
    if (inKeyring)
        ini.SetValue(section, kPasswordMark, QStringLiteral("1"));
    else
        ini.DeleteKey(section, kPasswordMark);
}

void WriteExportedPassword(IniDocument& ini, const QString& section, const QString& stored, TPasswordPlace place,
                           bool withPassword) {
    // The keys from the password on are written again in their order, the
    // password's as the export wants them, so that an export reads as a save.
    const auto values = ini.Values(section);
    const auto from = std::find_if(values.begin(), values.end(),
                                   [](const auto& value) { return value.first.compare(kPassword, Qt::CaseInsensitive) == 0; });
    for (auto it = from; it != values.end(); ++it)
        ini.DeleteKey(section, it->first);
    if (withPassword && !stored.isEmpty()) {
        WriteArchivePassword(ini, section, stored, TPasswordPlace::ppSettings);
    } else {
        const bool has = !stored.isEmpty() || place == TPasswordPlace::ppKeyringUnread;
        WriteArchivePassword(ini, section, QString(), has ? TPasswordPlace::ppKeyring : TPasswordPlace::ppNone);
    }
    for (auto it = from; it != values.end(); ++it) {
        const bool passwordKey = it->first.compare(kPassword, Qt::CaseInsensitive) == 0 ||
                                 it->first.compare(kPasswordHex, Qt::CaseInsensitive) == 0 ||
                                 it->first.compare(kPasswordMark, Qt::CaseInsensitive) == 0;
        if (!passwordKey)
            ini.SetValue(section, it->first, it->second);
    }
}
