#pragma once

#include "ini/ini_load_report.h"

#include <QString>

// The stored (scrambled) archive password after taking over a settings record.
// A password the user has just typed (modified) is scrambled, the empty text
// removing it; otherwise a non-empty value is already in stored form and is
// taken as it is, and an empty one keeps the current password.
QString TakeOverPassword(const QString& current, const QString& nPassword, bool nPasswordModified);

class IniDocument;
class TPasswordKeyring;

// Where an archive profile keeps its password between runs.
enum class TPasswordPlace {
    ppNone,          // it has none
    ppSettings,      // scrambled in the settings file (no keyring answered)
    ppKeyring,       // in the system keyring; the settings file holds a mark
    ppKeyringUnread  // marked as in the keyring, which did not give it: no run may go without it
};

// Keeps a profile's password where it belongs after a settings record was
// taken over. stored is the password in memory (scrambled form) after
// TakeOverPassword; changed says the record gave a new one (or removed it);
// marked says the settings file the record came from keeps it in the
// keyring. A marked (or not yet read) password is read from the keyring; a
// new one, or one still in the settings file, is moved into the keyring
// when it takes it; a removed one leaves it. Returns the new place.
TPasswordPlace KeepArchivePassword(TPasswordKeyring& keyring, const QString& uid, QString& stored,
                                   TPasswordPlace place, bool changed, bool marked);
// A settings record's password taken over into a profile's stored password
// and its place: TakeOverPassword, then, for a profile in a context (keyring
// not null), KeepArchivePassword. True when a password the settings file
// held went into the keyring, so that the file must be written again with
// only the mark.
bool TakeOverArchivePassword(TPasswordKeyring* keyring, const QString& uid, QString& stored, TPasswordPlace& place,
                             const QString& nPassword, bool nPasswordModified, bool nPasswordInKeyring);
// The keys of a secret kept the way the archive password is: Key holds its
// scrambled form (Key + "Hex" the hex of its UTF-8 when that form spans
// lines), Key + "InKeyring" = 1 marks it as kept in the keyring. The keys of
// an Optional secret stand only while there is one; the archive password
// keeps an empty "Password".
struct TSecretKeys {
    QString Key;
    bool Optional = false;
};
const TSecretKeys& ArchivePasswordKeys(); // "Password"
const TSecretKeys& S3SecretKeys();        // "S3Secret", optional
QString ReadStoredSecret(const IniDocument& ini, const QString& section, const TSecretKeys& keys);
void WriteStoredSecret(IniDocument& ini, const QString& section, const TSecretKeys& keys, const QString& stored);
bool ReadSecretMark(const IniDocument& ini, const QString& section, const TSecretKeys& keys);
// The mark with the scrambled form left empty, or the scrambled form, as the place says.
void WriteSecret(IniDocument& ini, const QString& section, const TSecretKeys& keys, const QString& stored,
                 TPasswordPlace place);
// See WriteExportedPassword.
void WriteExportedSecret(IniDocument& ini, const QString& section, const TSecretKeys& keys, const QString& stored,
                         TPasswordPlace place, bool withSecret);

// The key of the mark, "PasswordInKeyring", and the password keys as the
// place says: the mark with an empty "Password", or the stored password.
bool ReadPasswordMark(const IniDocument& ini, const QString& section);
void WriteArchivePassword(IniDocument& ini, const QString& section, const QString& stored, TPasswordPlace place);
// What an export of the profile holds: the stored password itself with
// withPassword, else only the mark when it has one (an import on a machine
// whose keyring holds it finds it again; elsewhere its runs ask for it).
void WriteExportedPassword(IniDocument& ini, const QString& section, const QString& stored, TPasswordPlace place,
                           bool withPassword);

// How an archive password encrypts the entries. Stored as the number under
// "EncryptionMethod": absent or 0 for the traditional method (profiles
// stored before AES keep it), 1 for AES-256, which is written only then.
enum class TArchiveEncryption { aeTraditional = 0, aeAes256 = 1 };
// Any other value reads as the traditional method and is reported to skipped.
TArchiveEncryption ReadEncryptionMethod(const IniDocument& ini, const QString& section, const QString& key,
                                        const TLoadSkipSink& skipped = {});
void WriteEncryptionMethod(IniDocument& ini, const QString& section, const QString& key, TArchiveEncryption method);

// The stored password in a settings section. The scrambled form can hold
// line breaks, which an INI value cannot: such a password is written as hex
// of its UTF-8 under "PasswordHex" (with "Password" left empty), every other
// one under "Password" as it is, so files stay as before for them.
QString ReadStoredPassword(const IniDocument& ini, const QString& section);
void WriteStoredPassword(IniDocument& ini, const QString& section, const QString& stored);
