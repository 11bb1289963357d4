/*
 * Maps a sync profile between the settings file and its task object. ReadSyncSettings builds a
 * TSyncSettings record from four places: the title from the "SyncList" section, the scalar
 * settings through the SyncFields table, the folder pairs from a numbered list in section uid, and
 * the exclusion lines from their own section. LoadSync hands each record to a newly made task
 * object through ApplyNewSettings. WriteSyncProfile goes the other way from the task object's
 * getters, through the same table, so the keys it writes are the keys the reader looks for.
 */
#include "sync/sync_persistence.h"

#include "ini/ini_fields.h"
#include "ini/ini_lists.h"
#include "ini/ini_values.h"
#include "sync/sync_analysis.h"
#include "sync/sync_task.h"

namespace {

const QString kSyncList = QStringLiteral("SyncList");

using TSyncFields = TIniFields<TSyncSettings, TLumo_Sync>;

// The keys of uid + "_st", in the order they are written.
const TSyncFields& SyncFields() {
    using F = TSyncFields;
    using S = TSyncSettings;
    using T = TLumo_Sync;
    using L = TMassDeletionLimits;
    // Built once, on first use, and shared by reading, writing and clamping: each entry ties a key
    // to a member of the settings record and to the task getter that gives it back, and each
    // number entry also carries its allowed range.
    static const F fields{
        {QStringLiteral("LastActive"), F::TStamp{&S::fLastActive, &T::LastActive}},
        {QStringLiteral("CheckType"), F::TBool{&S::nCheckSizeAndDate, &T::CheckDateAndSize}},
        {QStringLiteral("DelToRecycle"), F::TBool{&S::nDeleteToRecycle, &T::DelToRecycle}},
        {QStringLiteral("AutoMode"), F::TBool{&S::nAutoMode, &T::AutoMode}},
        {QStringLiteral("SkipHiddenSystem"), F::TBool{&S::nSkipHidden, &T::SkipHiddenSystem}},
        {QStringLiteral("SkipBigFiles"), F::TBool{&S::nSkipBigFiles, &T::SkipBigFiles}},
        {QStringLiteral("BigFileSize"),
         F::TInt{&S::nBigFileSize, &T::BigFileSize, S::kMinBigFileSize, S::kMaxBigFileSize}},
        {QStringLiteral("DiskSourceID"), F::TText{&S::nDiskSourceID, &T::DiskSourceID}},
        {QStringLiteral("DiskStorageID"), F::TText{&S::nDiskStorageID, &T::DiskStorageID}},
        {QStringLiteral("MassDeletePercent"),
         F::TInt{&S::nMassDeleteShare, &T::MassDeleteShare, L::kMinSharePercent, L::kMaxSharePercent, TAtDefault::Omitted}},
        {QStringLiteral("KeepMetadata"), F::TBool{&S::nKeepMetadata, &T::KeepMetadata, TAtDefault::Omitted}},
        {QStringLiteral("MassDeleteMinimum"),
         F::TInt{&S::nMassDeleteMinimum, &T::MassDeleteMinimum, L::kMinMinimum, L::kMaxMinimum, TAtDefault::Omitted}},
        {QStringLiteral("MassReplacePercent"),
         F::TInt{&S::nMassReplaceShare, &T::MassReplaceShare, L::kMinSharePercent, L::kMaxSharePercent, TAtDefault::Omitted}},
    };
    return fields;
}

// The folder pairs, numbered from 1.
const QString kSourceField = QStringLiteral("f1_");
const QString kStorageField = QStringLiteral("f2_");

} // namespace

// The task object and the file reader bound a number by the same table entry, so a value the
// editor gives and a value read from the file end in the same range.
int ClampedSyncSetting(int TSyncSettings::*member, int value) { return SyncFields().Clamped(member, value); }

TSyncSettings ReadSyncSettings(const IniDocument& ini, const QString& uid) { return ReadSyncSettings(ini, uid, {}); }

TSyncSettings ReadSyncSettings(const IniDocument& ini, const QString& uid, const TLoadSkipSink& skipped) {
    TSyncSettings s;
    s.nTitle = ReadProfileTitle(ini, kSyncList, uid, skipped);

    SyncFields().Read(ini, ProfileSettingsSection(uid), s, skipped);
    // Marks the stored stamp as read, so ApplyNewSettings takes fLastActive over; a record from
    // the editor leaves this off and the task keeps its own stamp.
    s.fSetLastActive = true;

    IniReadNumberedList(ini, uid, kSourceField, 1, [&s](const TIniItemReader& pair) {
        // Both sides are appended, so nValueList alternates source and storage lines; each gets
        // its trailing separator here, before ApplyNewSettings pairs them.
        s.nValueList << WithTrailingDelim(pair.String(kSourceField)) << WithTrailingDelim(pair.String(kStorageField));
    });

    s.nExcludeList = IniReadLines(ini, ProfileExcludeSection(uid));
    return s;
}

void LoadSync(const IniDocument& ini, const TProfileMaker<TLumo_Sync>& maker) {
    // The settings are read before the task object is made, so a read that throws (a "LastActive"
    // stamp naming an impossible date) leaves no half-set object for that uid.
    LoadProfileList(ini, kSyncList, maker, [&ini, &maker](const QString& uid) {
        const TSyncSettings settings = ReadSyncSettings(ini, uid, maker.Skipped);
        TLumo_Sync& sync = maker.Create(uid);
        // false: loading posts no save task. The stamp set here is then turned into the last-run
        // text by UpdateLastActive.
        sync.ApplyNewSettings(settings, false);
        sync.UpdateLastActive();
    });
}

void WriteSyncProfile(IniDocument& ini, const TLumo_Sync& sync) {
    const QString& uid = sync.UID();
    ini.SetValue(kSyncList, uid, sync.Title());

    SyncFields().Write(ini, ProfileSettingsSection(uid), sync);

    // Pairs are numbered from 1, as ReadSyncSettings expects, and the folders are written as
    // configured, with their trailing separators.
    IniWriteNumberedList(ini, uid, 1, sync.ElementList(), [](TIniItemWriter& pair, const TSyncElement& element) {
        pair.SetString(kSourceField, element.SourceFolder());
        pair.SetString(kStorageField, element.StorageFolder());
    });
}

const TProfileKindInfo& SyncProfileKind() {
    static const TProfileKindInfo kind{kSyncList, QStringLiteral("SNK"), {QString()}, LoaderWithMaker(&LoadSync)};
    return kind;
}
