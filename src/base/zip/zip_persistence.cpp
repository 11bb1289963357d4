/*
 * Reads and writes the archive backup profiles in the settings file: the title in the list
 * section, the settings keys of one field table, the S3 settings, the numbered items and the
 * recorded versions. The table in ZipFields serves both ways, filling a TZip_Settings record on
 * read and taking values from the live TLumo_Zip on write. LoadZip reads each listed uid into a
 * record before it creates and fills that profile.
 */
#include "zip/zip_persistence.h"

#include "ini/ini_fields.h"
#include "ini/ini_lists.h"
#include "ini/ini_values.h"
#include "util/string_lists.h"
#include "zip/s3_access.h"
#include "zip/zip_names.h"
#include "zip/zip_password.h"
#include "zip/zip_task.h"

namespace {

// Keys are the profile uids and values their titles; the reader, the writer and ZipProfileKind all
// use this section.
const QString kZipList = QStringLiteral("ZipList");

using TZipFields = TIniFields<TZip_Settings, TLumo_Zip>;

// 0 no versions, 1 by count (zvItems), 2 by age (zvDates); anything else none.
void ReadVersionType(const IniDocument& ini, const QString& section, const QString& key, TZip_Settings& s,
                     const TLoadSkipSink& skipped) {
    // Any value but 0, 1 or 2 falls back to 0 and is reported to skipped; type 1 sets both flags,
    // type 2 sets only nUseVersions.
    const int type = IniReadChoice(ini, section, key, {0, 1, 2}, 0, skipped);
    s.nUseVersions = type == 1 || type == 2;
    s.nItemsVersions = type == 1;
}

void WriteVersionType(IniDocument& ini, const QString& section, const QString& key, const TLumo_Zip& zip) {
    IniWriteInteger(ini, section, key, static_cast<int>(zip.FVType()));
}

void ReadPassword(const IniDocument& ini, const QString& section, const QString&, TZip_Settings& s,
                  const TLoadSkipSink&) {
    // Marked as not modified, so TakeOverPassword keeps a non-empty value as the stored form
    // instead of scrambling it again, and an empty one leaves the current password; the keyring
    // mark is read on its own.
    s.nPassword = ReadStoredPassword(ini, section);
    s.nPasswordModified = false;
    s.nPasswordInKeyring = ReadPasswordMark(ini, section);
}

void WritePassword(IniDocument& ini, const QString& section, const QString&, const TLumo_Zip& zip) {
    WriteArchivePassword(ini, section, zip.Password(), zip.PasswordPlace());
}

void ReadEncryption(const IniDocument& ini, const QString& section, const QString& key, TZip_Settings& s,
                    const TLoadSkipSink& skipped) {
    s.nEncryptionMethod = ReadEncryptionMethod(ini, section, key, skipped);
}

void WriteEncryption(IniDocument& ini, const QString& section, const QString& key, const TLumo_Zip& zip) {
    WriteEncryptionMethod(ini, section, key, zip.EncryptionMethod());
}

// The keys of uid + "_st", in the order they are written.
const TZipFields& ZipFields() {
    using F = TZipFields;
    using S = TZip_Settings;
    using T = TLumo_Zip;
    // Built once; Read and Write both walk this table, so an entry added here is read and written
    // alike.
    static const F fields{
        {QStringLiteral("LastActive"), F::TStamp{&S::nLastActive, &T::LastActive}},
        {QStringLiteral("Filename"), F::TText{&S::nFilename, &T::Filename}},
        {QStringLiteral("Folder"), F::TText{&S::nFolder, &T::Folder}},
        {QStringLiteral("Compression"), F::TInt{&S::nCompression, &T::Compression, S::kMinCompression, S::kMaxCompression}},
        {QStringLiteral("Password"), F::TCustom{&ReadPassword, &WritePassword}},
        {QStringLiteral("EncryptionMethod"), F::TCustom{&ReadEncryption, &WriteEncryption}},
        {QStringLiteral("SpanningEnabled"), F::TBool{&S::nSpanEn, &T::SpanningEnabled}},
        {QStringLiteral("SpanningSizeValue"),
         F::TInt{&S::nSpanValue, &T::SpanningSizeValue, S::kMinSpanSize, S::kMaxSpanSize}},
        {QStringLiteral("DiskSourceID"), F::TText{&S::nDiskSourceID, &T::DiskSourceID}},
        {QStringLiteral("DiskStorageID"), F::TText{&S::nDiskStorageID, &T::DiskStorageID}},
        {QStringLiteral("FVType"), F::TCustom{&ReadVersionType, &WriteVersionType}},
        {QStringLiteral("FVValue"), F::TInt{&S::nVersionsValue, &T::FVValue, S::kMinVersions, S::kMaxVersions}},
        {QStringLiteral("FVLastIndex"), F::TInt{&S::nFVLastIndex, &T::FVLastIndex, 0, kMaxFVLastIndex}},
        {QStringLiteral("VerifyArchive"), F::TBool{&S::nVerifyArchive, &T::VerifyArchive, TAtDefault::Omitted}},
    };
    return fields;
}

// The recorded versions.
const QString kVersionSuffix = QStringLiteral("_Fv");
// For uid "A" the versions live in section "A_Fv".
QString VersionSection(const QString& uid) { return uid + kVersionSuffix; }

// The items, numbered from 1.
const QString kPathField = QStringLiteral("f_");
const QString kIsFolderField = QStringLiteral("i_");

} // namespace

// Uses the range the table gives that member, so this clamps the same way the loader does.
int ClampedZipSetting(int TZip_Settings::*member, int value) { return ZipFields().Clamped(member, value); }

TZip_Settings ReadZipSettings(const IniDocument& ini, const QString& uid) { return ReadZipSettings(ini, uid, {}); }

TZip_Settings ReadZipSettings(const IniDocument& ini, const QString& uid, const TLoadSkipSink& skipped) {
    TZip_Settings s;
    s.nTitle = ReadProfileTitle(ini, kZipList, uid, skipped);

    ZipFields().Read(ini, ProfileSettingsSection(uid), s, skipped);
    ReadS3Settings(ini, ProfileSettingsSection(uid), s);
    // Set so that applying this record takes over versions, last-run time and version index.
    s.nSetFileVerList = true;
    s.nSetLastActive = true;
    s.nSetFVLastIndex = true;

    s.nExcludeList = IniReadLines(ini, ProfileExcludeSection(uid));
    RemoveDuplicateLines(s.nExcludeList);

    IniReadNumberedList(ini, uid, kPathField, 1, [&s](const TIniItemReader& item) {
        // Each item appends two strings, the folder flag then the path, so the list alternates: a
        // folder C:/Data gives "1", "C:/Data", and a missing flag reads as "0".
        s.nValueList << (item.Bool(kIsFolderField, false) ? QStringLiteral("1") : QStringLiteral("0"))
                     << item.String(kPathField);
    });

    s.nFileVersionList = ReadFileVersions(ini, VersionSection(uid));
    return s;
}

void LoadZip(const IniDocument& ini, const TProfileMaker<TLumo_Zip>& maker) {
    LoadProfileList(ini, kZipList, maker, [&ini, &maker](const QString& uid) {
        // Reading comes before Create, so an error thrown here, such as EConvertError for an
        // impossible stamp, leaves this profile uncreated rather than half filled.
        const TZip_Settings settings = ReadZipSettings(ini, uid, maker.Skipped);
        TLumo_Zip& zip = maker.Create(uid);
        zip.ApplyNewSettings(settings, false);
        zip.UpdateLastActive();
    });
}

void WriteZipProfile(IniDocument& ini, const TLumo_Zip& zip) {
    const QString& uid = zip.UID();
    ini.SetValue(kZipList, uid, zip.Title());

    ZipFields().Write(ini, ProfileSettingsSection(uid), zip);
    WriteS3Settings(ini, ProfileSettingsSection(uid), zip.S3());

    // Numbered from 1, the first index ReadZipSettings reads.
    IniWriteNumberedList(ini, uid, 1, zip.ZipElements(), [](TIniItemWriter& item, const TZipElement& element) {
        item.SetString(kPathField, element.Fullname);
        item.SetBool(kIsFolderField, element.IsFolder);
    });
}

void WriteZipVersions(IniDocument& ini, const TLumo_Zip& zip) {
    // The versions section is written only here, apart from WriteZipProfile.
    WriteFileVersions(ini, VersionSection(zip.UID()), zip.FileVersionList());
}

const TProfileKindInfo& ZipProfileKind() {
    static const TProfileKindInfo kind{
        kZipList, QStringLiteral("ZIP"), {QString(), kVersionSuffix}, LoaderWithMaker(&LoadZip)};
    return kind;
}
