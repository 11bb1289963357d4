/*
 * Reads and writes a folder archiving job's stored form in the settings file: its title as the
 * uid's value in "ZipFolderList", the settings keys of its settings section, its S3 settings, the
 * folder exclusion lines and the numbered subfolder states in section uid. One field table,
 * FolderZipFields, drives both reading and writing, so each key's order, range and default are set
 * in one place, and ClampedFolderZipSetting applies the same ranges to values the task object
 * takes over. LoadFolderZip reads each listed uid into a settings record and hands it to a newly
 * created task object, which appends the stored elements because the reader sets fReplaceElList.
 */
#include "folderzip/folderzip_persistence.h"

#include "folderzip/folderzip_task.h"
#include "ini/ini_fields.h"
#include "ini/ini_lists.h"
#include "ini/ini_values.h"
#include "util/string_lists.h"
#include "zip/s3_access.h"
#include "zip/zip_password.h"

namespace {

const QString kZipFolderList = QStringLiteral("ZipFolderList");

using TFolderZipFields = TIniFields<TFolderZip_Settings, TLumo_FolderZip>;

// The key name is not used: the stored password and its keyring mark are read from the section
// through the zip password helpers.
void ReadPassword(const IniDocument& ini, const QString& section, const QString&, TFolderZip_Settings& s,
                  const TLoadSkipSink&) {
    s.nPassword = ReadStoredPassword(ini, section);
    // False tells the task object that nPassword is in stored form, not clear text that would be
    // taken as a newly typed password.
    s.nPasswordModified = false;
    s.nPasswordInKeyring = ReadPasswordMark(ini, section);
}

// Writes the stored password together with its place, so the keyring mark in the file matches
// where the password is kept.
void WritePassword(IniDocument& ini, const QString& section, const QString&, const TLumo_FolderZip& folderZip) {
    WriteArchivePassword(ini, section, folderZip.Password(), folderZip.PasswordPlace());
}

// The method is read by its own helper, which reports an unreadable value to skipped instead of
// failing.
void ReadEncryption(const IniDocument& ini, const QString& section, const QString& key, TFolderZip_Settings& s,
                    const TLoadSkipSink& skipped) {
    s.nEncryptionMethod = ReadEncryptionMethod(ini, section, key, skipped);
}

void WriteEncryption(IniDocument& ini, const QString& section, const QString& key, const TLumo_FolderZip& folderZip) {
    WriteEncryptionMethod(ini, section, key, folderZip.EncryptionMethod());
}

// The keys of uid + "_st", in the order they are written.
const TFolderZipFields& FolderZipFields() {
    using F = TFolderZipFields;
    using S = TFolderZip_Settings;
    using T = TLumo_FolderZip;
    // Built once on the first call. The TInt entries carry the ranges that Read and Clamped apply;
    // only nCompression and nSpanningSizeValue have one.
    static const F fields{
        {QStringLiteral("LastActive"), F::TStamp{&S::fLastActive, &T::LastActive}},
        {QStringLiteral("SaveTo"), F::TText{&S::nSaveToFolder, &T::StorageFolder}},
        {QStringLiteral("FolderZip"), F::TText{&S::nSourceFolder, &T::SourceFolder}},
        {QStringLiteral("Compression"), F::TInt{&S::nCompression, &T::Compression, S::kMinCompression, S::kMaxCompression}},
        {QStringLiteral("Password"), F::TCustom{&ReadPassword, &WritePassword}},
        {QStringLiteral("EncryptionMethod"), F::TCustom{&ReadEncryption, &WriteEncryption}},
        {QStringLiteral("CleanFolder"), F::TBool{&S::nCleanFolder, &T::CleanFolder}},
        {QStringLiteral("CleanFolderToTrash"), F::TBool{&S::nDeleteToRecycle, &T::CleanFolderToTrash}},
        {QStringLiteral("SpanningEnabled"), F::TBool{&S::nSpanningEnabled, &T::SpanningEnabled}},
        {QStringLiteral("SpanningSizeValue"),
         F::TInt{&S::nSpanningSizeValue, &T::SpanningSizeValue, S::kMinSpanSize, S::kMaxSpanSize}},
        {QStringLiteral("DiskSourceID"), F::TText{&S::nDiskSourceID, &T::DiskSourceID}},
        {QStringLiteral("DiskStorageID"), F::TText{&S::nDiskStorageID, &T::DiskStorageID}},
        {QStringLiteral("VerifyArchive"), F::TBool{&S::nVerifyArchive, &T::VerifyArchive, TAtDefault::Omitted}},
    };
    return fields;
}

// The excluded subfolders.
const QString kFolderExcludeSuffix = QStringLiteral("_FolderEx");
// Left by older versions; erased with the profile.
const QString kOldElementSuffix = QStringLiteral("_El");
// For example, uid "X" gives the section "X_FolderEx".
QString FolderExcludeSection(const QString& uid) { return uid + kFolderExcludeSuffix; }

// The subfolder states, numbered from 1.
const QString kNameField = QStringLiteral("n_");
const QString kDateField = QStringLiteral("d_");
const QString kSpanField = QStringLiteral("s_");
const QString kCountField = QStringLiteral("c_");
const QString kSizeField = QStringLiteral("z_");

// The lines of a line list without repeats.
QStringList ReadLines(const IniDocument& ini, const QString& section) {
    // Repeated lines in the file are read only once, so a list edited by hand cannot hold the same
    // mask twice.
    QStringList lines = IniReadLines(ini, section);
    RemoveDuplicateLines(lines);
    return lines;
}

} // namespace

// Looks up the TInt entry of member in the field table; a value outside that entry's range gives
// the key's default.
int ClampedFolderZipSetting(int TFolderZip_Settings::*member, int value) {
    return FolderZipFields().Clamped(member, value);
}

// Passes an empty sink, so keys that cannot be taken as stored go unreported.
TFolderZip_Settings ReadFolderZipSettings(const IniDocument& ini, const QString& uid) { return ReadFolderZipSettings(ini, uid, {}); }

TFolderZip_Settings ReadFolderZipSettings(const IniDocument& ini, const QString& uid, const TLoadSkipSink& skipped) {
    TFolderZip_Settings s;
    // The title is read from the list section, not from the settings section.
    s.nTitle = ReadProfileTitle(ini, kZipFolderList, uid, skipped);

    FolderZipFields().Read(ini, ProfileSettingsSection(uid), s, skipped);
    // S3 settings live in the same section but are read outside the field table.
    ReadS3Settings(ini, ProfileSettingsSection(uid), s);
    // Makes ApplyNewSettings take over fLastActive, which the LastActive stamp field has just
    // filled.
    s.fSetLastActive = true;

    s.nExcludeList = ReadLines(ini, ProfileExcludeSection(uid));
    s.nExcludeFolderList = ReadLines(ini, FolderExcludeSection(uid));

    // Each numbered item from 1 becomes one element; a missing count or size gives -1 (not known)
    // and a missing span count gives 0.
    IniReadNumberedList(ini, uid, kNameField, 1, [&s](const TIniItemReader& item) {
        TFolderZipElement element;
        element.pFolder = item.String(kNameField);
        element.pDateModified = item.DateTime(kDateField);
        element.pSpanCount = item.Integer(kSpanField, 0);
        element.pFileCount = item.Int64(kCountField, -1);
        element.pTotalSize = item.Int64(kSizeField, -1);
        s.fElementsList.push_back(element);
    });
    // ApplyNewSettings appends these elements to the task object's list rather than clearing it
    // first.
    s.fReplaceElList = true;
    return s;
}

void LoadFolderZip(const IniDocument& ini, const TProfileMaker<TLumo_FolderZip>& maker) {
    // Settings are read before Create, so an exception thrown while reading, such as
    // EConvertError, leaves no half-made profile for that uid.
    LoadProfileList(ini, kZipFolderList, maker, [&ini, &maker](const QString& uid) {
        const TFolderZip_Settings settings = ReadFolderZipSettings(ini, uid, maker.Skipped);
        TLumo_FolderZip& folderZip = maker.Create(uid);
        // nSaveAll is false: loading posts a save only when the password or S3 credentials move to
        // the keyring.
        folderZip.ApplyNewSettings(settings, false);
        // Rebuilds the last-run line from the fLastActive just taken over; RebuildText then fills
        // every element's "Modified" text.
        folderZip.UpdateLastActive();
        folderZip.RebuildText();
    });
}

void WriteFolderZipProfile(IniDocument& ini, const TLumo_FolderZip& folderZip) {
    const QString& uid = folderZip.UID();
    // The title is the uid's value in the list section, where ReadProfileTitle reads it back.
    ini.SetValue(kZipFolderList, uid, folderZip.Title());

    FolderZipFields().Write(ini, ProfileSettingsSection(uid), folderZip);
    WriteS3Settings(ini, ProfileSettingsSection(uid), folderZip.S3());

    IniWriteLines(ini, FolderExcludeSection(uid), folderZip.FolderExcludeList());
}

void WriteFolderZipStates(IniDocument& ini, const TLumo_FolderZip& folderZip) {
    // The span count is stored only while spanning is on; without it, reading gives 0.
    const bool spanning = folderZip.SpanningEnabled();
    IniWriteNumberedList(ini, folderZip.UID(), 1, folderZip.Elements(),
                         [spanning](TIniItemWriter& item, const auto& element) {
                             item.SetString(kNameField, element->pFolder);
                             item.SetDateTime(kDateField, element->pDateModified);
                             if (spanning)
                                 item.SetInteger(kSpanField, element->pSpanCount);
                             // Known only once the subfolder was archived by a run that counted its files.
                             if (element->pFileCount >= 0 && element->pTotalSize >= 0) {
                                 // Count and size are written together or not at all.
                                 item.SetInteger(kCountField, element->pFileCount);
                                 item.SetInteger(kSizeField, element->pTotalSize);
                             }
                         });
}

const TProfileKindInfo& FolderZipProfileKind() {
    // The UID prefix "FZP" is what Create uses when it makes a new UID; the suffix list names the
    // sections besides uid that belong to the profile.
    static const TProfileKindInfo kind{kZipFolderList,
                                       QStringLiteral("FZP"),
                                       {QString(), kFolderExcludeSuffix, kOldElementSuffix},
                                       LoaderWithMaker(&LoadFolderZip)};
    return kind;
}
