/*
 * Holds one sync profile's settings and state on the main thread. Settings come in as a
 * TSyncSettings record through ApplyNewSettings, from the loader or the editor, and go out through
 * GetSettings and WriteProfile. A run passes through PrepareRun (status to queued, statistics
 * cleared), then StartRun, which makes a TSyncThread over this object; TakeRunResults later takes
 * over what the run found. The changes to shown state here end in UpdateNode, which refreshes the
 * profile's node once the profile exists.
 */
#include "sync/sync_task.h"

#include "lang/language.h"
#include "profiles/backup_profile.h"
#include "profiles/drive_binding.h"
#include "profiles/engine_services.h"
#include "profiles/profile_texts.h"
#include "profiles/profile_uid.h"
#include "profiles/task_queue.h"
#include "profiles/task_texts.h"
#include "settings/save_settings.h"
#include "sync/sync_analysis.h"
#include "sync/sync_persistence.h"
#include "sync/sync_run_state.h"
#include "sync/sync_thread.h"
#include "util/string_lists.h"
#include "util/text_format.h"

#include <memory>

TLumo_Sync::TLumo_Sync(QString uid) : fUID(std::move(uid)) {}

TLumo_Sync::~TLumo_Sync() = default;

TLumo_Sync& TLumo_Sync::Create(TEngineServices& context, const QString& uid) {
    // The unique_ptr is handed to TLumo_BackupProfile::New, which takes ownership; self stays
    // valid because only the owning pointer moves. SetSyncStatus runs while fLumoBackup is still
    // null, so its UpdateNode repaints nothing.
    std::unique_ptr<TLumo_Sync> task(
        new TLumo_Sync(uid.isEmpty() ? MakeProfileUID(context, SyncProfileKind().UIDPrefix) : uid));
    TLumo_Sync& self = *task;
    self.SetSyncStatus(TLumo_Operation::fsNone);
    self.fLumoBackup = &TLumo_BackupProfile::New(context, TBackupClass::bcSync, self.fUID, std::move(task));
    return self;
}

// The task of kind bcSync is taken as a TLumo_Sync, as Create registers it.
TLumo_Sync* TLumo_BackupProfile::Sync() const { return static_cast<TLumo_Sync*>(TaskOfKind(TBackupClass::bcSync)); }

bool TLumo_Sync::ApplyNewSettings(const TSyncSettings& nSet, bool nSaveAll) {
    // Without a profile there is no queue to ask, so the settings are taken.
    if (fLumoBackup && fLumoBackup->Context().TaskQueue().IsBusy(*fLumoBackup))
        return false;
    fTitle = NormalizedTitle(nSet.nTitle, kMaxTitleLength);

    fDiskSourceID = nSet.nDiskSourceID;
    fDiskStorageID = nSet.nDiskStorageID;
    fAutoMode = nSet.nAutoMode;
    fSkipHiddenSystem = nSet.nSkipHidden;
    fKeepMetadata = nSet.nKeepMetadata;
    fDelToRecycle = nSet.nDeleteToRecycle;
    fCheckDateAndSize = nSet.nCheckSizeAndDate;
    fSkipBigFiles = nSet.nSkipBigFiles;
    // Out-of-range numbers fall back to the key's default, not to the nearest bound: a big-file
    // size of 5 or 20000 MiB becomes 2000.
    fBigFileSize = ClampedSyncSetting(&TSyncSettings::nBigFileSize, nSet.nBigFileSize);
    fMassDeletion.SharePercent = ClampedSyncSetting(&TSyncSettings::nMassDeleteShare, nSet.nMassDeleteShare);
    fMassDeletion.Minimum = ClampedSyncSetting(&TSyncSettings::nMassDeleteMinimum, nSet.nMassDeleteMinimum);
    fMassDeletion.ReplaceSharePercent =
        ClampedSyncSetting(&TSyncSettings::nMassReplaceShare, nSet.nMassReplaceShare);

    // Trimming comes first, so the duplicate check sees the lines as they are kept.
    QStringList excludes;
    for (const QString& line : nSet.nExcludeList) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            excludes << trimmed;
    }
    RemoveDuplicateLines(excludes);
    fExcludeList = excludes;

    // Lines are taken strictly two by two, so a blank line can never shift a
    // storage folder into the source position of the next pair; a last unpaired
    // line is dropped. A pair with one blank side is kept as written, and each
    // run reports it as an error of that pair. Folders always end with the
    // separator: a folder text without it would name the folder's parent.
    fElementList.clear();
    // Example: "A/","B/","","","C/" keeps the pair A/ and B/, drops the all-blank second pair, and
    // drops the unpaired C/ because 4 + 1 < 5 fails.
    for (qsizetype i = 0; i + 1 < nSet.nValueList.size(); i += 2) {
        const QString& source = nSet.nValueList.at(i);
        const QString& storage = nSet.nValueList.at(i + 1);
        if (!source.trimmed().isEmpty() || !storage.trimmed().isEmpty())
            fElementList.emplace_back(WithTrailingDelim(source), WithTrailingDelim(storage));
    }

    // Whether drive IDs can be used depends on the pairs, so it is worked out again after they
    // change.
    UpdateCanUseDriveID();
    if (nSet.fSetLastActive)
        fLastActive = nSet.fLastActive;
    if (nSaveAll && fLumoBackup)
        fLumoBackup->Context().Saver().AddNewTask(TSaveSetType::stFullProfile, fUID);
    UpdateNode();
    return true;
}

TSyncSettings TLumo_Sync::GetSettings() const {
    TSyncSettings s;
    s.nTitle = fTitle;
    s.nAutoMode = fAutoMode;
    s.nSkipHidden = fSkipHiddenSystem;
    s.nKeepMetadata = fKeepMetadata;
    s.nDeleteToRecycle = fDelToRecycle;
    s.nCheckSizeAndDate = fCheckDateAndSize;
    s.nSkipBigFiles = fSkipBigFiles;
    s.nBigFileSize = fBigFileSize;
    s.nMassDeleteShare = fMassDeletion.SharePercent;
    s.nMassDeleteMinimum = fMassDeletion.Minimum;
    s.nMassReplaceShare = fMassDeletion.ReplaceSharePercent;
    s.nDiskSourceID = fDiskSourceID;
    s.nDiskStorageID = fDiskStorageID;
    s.nExcludeList = fExcludeList;
    for (const TSyncElement& element : fElementList)
        s.nValueList << element.SourceFolder() << element.StorageFolder();
    return s;
}

void TLumo_Sync::AddNewExclude(const QString& nExclude) {
    // The line is stored untrimmed, as given.
    if (nExclude.trimmed().isEmpty())
        return;
    QStringList excludes = fExcludeList;
    excludes << nExclude;
    RemoveDuplicateLines(excludes);
    fExcludeList = excludes;
    if (fLumoBackup)
        fLumoBackup->Context().Saver().AddNewTask(TSaveSetType::stExclude, fUID);
}

void TLumo_Sync::ResetStat() {
    // Assigning a fresh TSyncStatistics to the base clears every counter and both texts,
    // fResultNotes included, before UpdateLastActive rebuilds the shown lines.
    static_cast<TSyncStatistics&>(*this) = TSyncStatistics{};
    fProgress = 0;
    fProgressFull = 0;
    fLastError = TLumo_Error::feNone;
    fLastErrorDetail.clear();
    UpdateLastActive();
}

void TLumo_Sync::TakeRunResults(const TSyncRunResults& results) {
    // The stop's own error (set by the stop on the main thread) never covers
    // a real error of the run.
    if (results.fLastError != TLumo_Error::feNone)
        fLastError = results.fLastError;
    // The statistics are replaced whole on each call, so a later call replaces the counts of an
    // earlier one.
    static_cast<TSyncStatistics&>(*this) = results;
}

void TLumo_Sync::StartRun(TBackupTask& run) {
    // Set before the worker starts, so RowResultText shows the analysis text for a scan-only run.
    fLastOnlyScan = run.OnlyScan();
    fLastError = TLumo_Error::feNone;
    fLastErrorDetail.clear();
    fLastErrorString.clear();
    fProgress = 0;
    fProgressFull = 0;
    auto thread = std::make_unique<TSyncThread>(*this, run.OnlyScan(), run.DeletionConsent());
    // The reference is taken before the unique_ptr moves into run, which then owns the worker; the
    // worker is started only once run holds it.
    TSyncThread& worker = *thread;
    run.SetThread(std::move(thread));
    worker.start();
}

bool TLumo_Sync::PrepareRun(bool) {
    // A request while queued or running gives false and changes nothing.
    if (fSyncStatus != TLumo_Operation::fsNone)
        return false;
    SetSyncStatus(TLumo_Operation::fsQueue);
    ResetStat();
    return true;
}

void TLumo_Sync::ResetUnqueued() { SetSyncStatus(TLumo_Operation::fsNone); }

// Example: an automatic run failing with fErrorAttempts at 2 gives false even for an error outside
// the three excluded kinds.
bool TLumo_Sync::RetriesFailedRun(const TBackupTask& run) const {
    // A run held back by the mass-deletion guard or the storage check would only be held back again.
    return fAutoMode && fLastError != TLumo_Error::feNone && fLastError != TLumo_Error::feMassDeletion &&
           fLastError != TLumo_Error::feStorageNotFound && fLastError != TLumo_Error::feStorageNotProven &&
           fErrorAttempts == 1 && !run.OnlyScan() && !run.AbortRequested();
}

void TLumo_Sync::WriteProfile(IniDocument& ini) const { WriteSyncProfile(ini, *this); }

void TLumo_Sync::SetSyncStatus(TLumo_Operation value) {
    fSyncStatus = value;
    UpdateStatusText();
    UpdateNode();
}

void TLumo_Sync::UpdateLastActive() {
    // Result notes follow the last-run text after a "  |  " divider; the error detail is added
    // only while there is an error.
    fLastActiveString = LastRunText(Lng::lng_Global_LastSync, fLastActive);
    if (!fResultNotes.isEmpty())
        fLastActiveString += QStringLiteral("  |  ") + fResultNotes;
    fLastErrorString = ErrorText(LngText(Lng::lng_Global_LastSyncWithError), fLastError);
    if (fLastError != TLumo_Error::feNone && !fLastErrorDetail.isEmpty())
        fLastErrorString += QLatin1Char(' ') + fLastErrorDetail;
    UpdateNode();
}

void TLumo_Sync::UpdateStatusText() {
    fSyncStatusText = OperationText(fSyncStatus);
    UpdateNode();
}

void TLumo_Sync::UpdateNode() {
    // Before Create has set the profile there is no node to refresh.
    if (!fLumoBackup)
        return;
    fLumoBackup->SetFullValues();
    fLumoBackup->RepaintNode();
}

void TLumo_Sync::UpdateProgress() {
    if (!fLumoBackup)
        return;
    fLumoBackup->SetProgress();
    fLumoBackup->RepaintNode();
}

void TLumo_Sync::UpdateCanUseDriveID() {
    QStringList sources, storages;
    for (const TSyncElement& element : fElementList) {
        sources << element.SourceFolder();
        storages << element.StorageFolder();
    }
    // Each side is judged on its own: a drive ID for a side is usable only as PathsOnOneVolume
    // judges all of that side's folders.
    fCanUseDriveSourceID = PathsOnOneVolume(sources, VolumeOfPath);
    fCanUseDriveStorageID = PathsOnOneVolume(storages, VolumeOfPath);
}

void TLumo_Sync::RefreshTexts() {
    UpdateLastActive();
    UpdateStatusText();
}
