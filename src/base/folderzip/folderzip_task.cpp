/*
 * Implements the folder archiving task object: its creation together with the profile that owns
 * it, taking over and handing out settings records, keeping the folder exclusion list sorted and
 * free of duplicates, and building the status, result and per-element texts it shows. Changes that
 * must be stored are posted to the context's saver as stProfile or stFullProfile tasks, not
 * written here. Display updates go through UpdateNode and UpdateProgress, which do nothing while
 * no profile is attached. A run is queued by PrepareRun and started by StartRun; ResetUnqueued
 * undoes a queued state.
 */
#include "folderzip/folderzip_task.h"

#include "folderzip/folderzip_persistence.h"
#include "lang/friendly_date.h"
#include "lang/language.h"
#include "profiles/backup_profile.h"
#include "profiles/engine_services.h"
#include "profiles/profile_texts.h"
#include "profiles/profile_uid.h"
#include "profiles/task_queue.h"
#include "profiles/task_texts.h"
#include "settings/save_settings.h"
#include "util/string_lists.h"
#include "util/text_format.h"
#include "zip/zip_password.h"

#include <algorithm>

namespace {

// Stable, so that of two names equal but for letter case the one already in
// the list stays.
void SortIgnoringCase(QStringList& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

} // namespace

TLumo_FolderZip::TLumo_FolderZip(QString uid) : fUID(std::move(uid)) {}

TLumo_FolderZip::~TLumo_FolderZip() = default;

TLumo_FolderZip& TLumo_FolderZip::Create(TEngineServices& context, const QString& uid) {
    // The constructor is private, so the object is made with new rather than make_unique; a UID is
    // made only when none is given, while loading passes the stored one.
    std::unique_ptr<TLumo_FolderZip> task(
        new TLumo_FolderZip(uid.isEmpty() ? MakeProfileUID(context, FolderZipProfileKind().UIDPrefix) : uid));
    TLumo_FolderZip& self = *task;
    // Ownership moves to the profile; self stays valid because the object itself does not move,
    // and fLumoBackup is set before the caller can apply settings, so keyring and saver are
    // reachable.
    self.fLumoBackup = &TLumo_BackupProfile::New(context, TBackupClass::bcFolderZip, self.fUID, std::move(task));
    return self;
}

TLumo_FolderZip* TLumo_BackupProfile::FolderZip() const {
    return static_cast<TLumo_FolderZip*>(TaskOfKind(TBackupClass::bcFolderZip));
}

void TLumo_FolderZip::ApplyNewSettings(const TFolderZip_Settings& nSet, bool nSaveAll) {
    fTitle = NormalizedTitle(nSet.nTitle, kMaxTitleLength);
    fDiskSourceID = nSet.nDiskSourceID;
    fDiskStorageID = nSet.nDiskStorageID;
    fSourceFolder = nSet.nSourceFolder;
    fStorageFolder = nSet.nSaveToFolder;
    fCompression = ClampedFolderZipSetting(&TFolderZip_Settings::nCompression, nSet.nCompression);
    // Null only while no profile is attached.
    TPasswordKeyring* keyring = fLumoBackup ? &fLumoBackup->Context().Keyring() : nullptr;
    bool movedToKeyring = TakeOverArchivePassword(keyring, fUID, fPassword, fPasswordPlace, nSet.nPassword,
                                                  nSet.nPasswordModified, nSet.nPasswordInKeyring);
    // TakeOver comes first so it runs even when the password already moved; with the operands
    // swapped, || would skip it.
    movedToKeyring = fS3.TakeOver(keyring, fUID, nSet) || movedToKeyring;
    fEncryptionMethod = nSet.nEncryptionMethod;
    fExcludeList = nSet.nExcludeList;
    fFolderExcludeList = nSet.nExcludeFolderList;
    fCleanFolder = nSet.nCleanFolder;
    fCleanFolderToTrash = nSet.nDeleteToRecycle;
    fSpanningEnabled = nSet.nSpanningEnabled;
    fSpanningSizeValue =
        ClampedFolderZipSetting(&TFolderZip_Settings::nSpanningSizeValue, nSet.nSpanningSizeValue);
    fVerifyArchive = nSet.nVerifyArchive;
    if (nSet.fReplaceElList) {
        std::vector<TFolderZipElement*> taken;
        for (const TFolderZipElement& element : nSet.fElementsList) {
            // Copies keep their address in fElements; pNode is reset so AddRows gives each copy a
            // fresh row number instead of a stale one from the record.
            fElements.push_back(std::make_unique<TFolderZipElement>(element));
            fElements.back()->pNode = 0;
            taken.push_back(fElements.back().get());
        }
        AddRows(taken);
    }
    if (nSet.fSetLastActive)
        fLastActive = nSet.fLastActive;
    // A save is posted when asked for or when a secret moved to the keyring, so the stored form is
    // rewritten; without a profile nothing is posted.
    if ((nSaveAll || movedToKeyring) && fLumoBackup)
        fLumoBackup->Context().Saver().AddNewTask(TSaveSetType::stFullProfile, fUID);
    UpdateStatusText();
    UpdateNode();
}

TFolderZip_Settings TLumo_FolderZip::GetSettings() const {
    TFolderZip_Settings s;
    s.nTitle = fTitle;
    s.nSourceFolder = fSourceFolder;
    s.nSaveToFolder = fStorageFolder;
    // fPassword is in stored form, so with nPasswordModified false a record applied back unchanged
    // keeps the password; elements and the last-run time stay out because both loader flags stay
    // false.
    s.nPassword = fPassword;
    s.nPasswordModified = false;
    s.nEncryptionMethod = fEncryptionMethod;
    fS3.CopyTo(s);
    s.nCompression = fCompression;
    s.nCleanFolder = fCleanFolder;
    s.nDeleteToRecycle = fCleanFolderToTrash;
    s.nSpanningEnabled = fSpanningEnabled;
    s.nSpanningSizeValue = fSpanningSizeValue;
    s.nVerifyArchive = fVerifyArchive;
    s.nDiskSourceID = fDiskSourceID;
    s.nDiskStorageID = fDiskStorageID;
    s.nExcludeList = fExcludeList;
    s.nExcludeFolderList = fFolderExcludeList;
    return s;
}

void TLumo_FolderZip::UpdateExFolderList(const QStringList* nAddList, const QStringList* nRemoveList, bool nClearIt,
                                         bool nDontSave) {
    if (nAddList) {
        // nClearIt acts only together with nAddList: then the added names replace the list.
        QStringList work = nClearIt ? QStringList() : fFolderExcludeList;
        work << *nAddList;
        SortIgnoringCase(work);
        RemoveDuplicateLines(work);
        fFolderExcludeList = work;
    }
    if (nRemoveList) {
        QStringList work = fFolderExcludeList;
        // Sorted and deduplicated again so the list keeps its rule after removal.
        RemoveListedLines(work, *nRemoveList);
        SortIgnoringCase(work);
        RemoveDuplicateLines(work);
        fFolderExcludeList = work;
    }
    // One save is posted even when both lists were given.
    if ((nAddList || nRemoveList) && !nDontSave && fLumoBackup)
        fLumoBackup->Context().Saver().AddNewTask(TSaveSetType::stProfile, fUID);
}

TFolderZipElement* TLumo_FolderZip::FindElement(const QString& name) const {
    // The first match in list order wins, so of "Docs" and "docs" the earlier element is returned.
    for (const auto& element : fElements)
        if (element->pFolder.compare(name, Qt::CaseInsensitive) == 0)
            return element.get();
    return nullptr;
}

void TLumo_FolderZip::RebuildText() {
    // A scan result text exists only after a scan-only run; for example 3 changed subfolders put
    // "3" in place of "%d".
    if (!fLastOnlyScan)
        fScanResultText.clear();
    else if (fLastScanUpdated != 0)
        fScanResultText = FillPlaceholder(LngText(Lng::lng_Global_ScanZipFolderChanges), QLatin1StringView("%d"),
                                          QString::number(fLastScanUpdated));
    else
        fScanResultText = LngText(Lng::lng_Global_ScanZipFolderNoChanges);

    const QString modifiedFormat = LngText(Lng::lng_Global_LastChange);
    for (const auto& element : fElements) {
        // The time found by the latest scan is preferred; until a scan found one, the time of the
        // last successful archive is shown.
        const TDateTime shown = element->pNewDateModified != 0 ? element->pNewDateModified : element->pDateModified;
        element->pLastModifiedText =
            FillPlaceholder(modifiedFormat, QLatin1StringView("%s"), FriendlyDateText(shown, true));
    }
    UpdateAllRows();
}

void TLumo_FolderZip::AbortZip() {
    fProgress = 0;
    fProgressFull = 0;
    fCurrentElement = nullptr;
    // The flag is set last, after progress and the current element are cleared; the worker's
    // remote place was given this same atomic flag.
    fAbortZip = true;
}

bool TLumo_FolderZip::PrepareRun(bool) {
    // Refuses while any operation is set, queued included, so a task is never queued twice; the
    // scan-only flag does not matter here.
    if (fOperation != TLumo_Operation::fsNone)
        return false;
    SetOperationState(TLumo_Operation::fsQueue);
    ResetStat();
    return true;
}

void TLumo_FolderZip::ResetUnqueued() {
    // AbortZip also sets the abort flag, which is left set here.
    AbortZip();
    SetOperationState(TLumo_Operation::fsNone);
}

void TLumo_FolderZip::StartRun(TBackupTask& run) { StartZip(run.OnlyScan(), run.List()); }

void TLumo_FolderZip::WriteProfile(IniDocument& ini) const { WriteFolderZipProfile(ini, *this); }

void TLumo_FolderZip::WriteRunRecords(IniDocument& ini) const { WriteFolderZipStates(ini, *this); }

void TLumo_FolderZip::ResetStat() {
    fProgress = 0;
    fProgressFull = 0;
    fProgressFullCount = 0;
    fProgressFullIndex = 0;
    fLastError = TLumo_Error::feNone;
    fResultText.clear();
    // fLastError is cleared first, so the rebuilt error line carries no error from the previous
    // run.
    UpdateLastActive();
}

void TLumo_FolderZip::SetOperationState(TLumo_Operation value) {
    fOperation = value;
    UpdateStatusText();
    UpdateNode();
}

void TLumo_FolderZip::UpdateLastActive() {
    fResultText = LastRunText(Lng::lng_Global_LastZip, fLastActive);
    fLastErrorString = ErrorText(LngText(Lng::lng_Global_LastZipWithError), fLastError);
    // The detail is added only when there is an error, so an old detail alone never shows.
    if (fLastError != TLumo_Error::feNone && !fLastErrorDetail.isEmpty())
        fLastErrorString += QLatin1Char(' ') + fLastErrorDetail;
    UpdateNode();
}

void TLumo_FolderZip::UpdateStatusText() {
    fStatusText = OperationText(fOperation);
    UpdateNode();
}

void TLumo_FolderZip::UpdateNode() {
    // No-op before Create attaches the profile.
    if (!fLumoBackup)
        return;
    fLumoBackup->SetFullValues();
    fLumoBackup->RepaintNode();
}

void TLumo_FolderZip::UpdateProgress() {
    if (!fLumoBackup)
        return;
    fLumoBackup->SetProgress();
    fLumoBackup->RepaintNode();
}

void TLumo_FolderZip::RefreshTexts() {
    UpdateStatusText();
    UpdateLastActive();
    // Runs last because it also announces every row through UpdateAllRows.
    RebuildText();
}
