/*
 * Implements the archive backup task object: its creation together with the profile that owns it,
 * the transfer of settings in and out, and the state changes behind the profile's row.
 * ApplyNewSettings clamps incoming values, hands the password and S3 credentials to the keyring
 * handling and may post a save; GetSettings returns the editable part only. PrepareRun,
 * SetOperationState and ResetStat change run state and rebuild the status and last-run texts, and
 * every text change repaints the profile's node when a profile exists. TZipThread, a friend, sets
 * the run fields while a run goes on.
 */
#include "zip/zip_task.h"

#include "lang/language.h"
#include "profiles/backup_profile.h"
#include "profiles/drive_binding.h"
#include "profiles/engine_services.h"
#include "profiles/profile_texts.h"
#include "profiles/profile_uid.h"
#include "profiles/task_texts.h"
#include "settings/save_settings.h"
#include "util/text_format.h"
#include "zip/zip_names.h"
#include "zip/zip_password.h"
#include "zip/zip_persistence.h"

#include <algorithm>
#include <memory>

TLumo_Zip::TLumo_Zip(QString uid) : fUID(std::move(uid)) {}

TLumo_Zip::~TLumo_Zip() = default;

TLumo_Zip& TLumo_Zip::Create(TEngineServices& context, const QString& uid) {
    std::unique_ptr<TLumo_Zip> task(
        new TLumo_Zip(uid.isEmpty() ? MakeProfileUID(context, ZipProfileKind().UIDPrefix) : uid));
    // The reference is taken before New receives the unique_ptr, which leaves task empty; the
    // profile owns the object from then on.
    TLumo_Zip& self = *task;
    self.fLumoBackup = &TLumo_BackupProfile::New(context, TBackupClass::bcZip, self.fUID, std::move(task));
    return self;
}

TLumo_Zip* TLumo_BackupProfile::Zip() const { return static_cast<TLumo_Zip*>(TaskOfKind(TBackupClass::bcZip)); }

void TLumo_Zip::ApplyNewSettings(const TZip_Settings& nSet, bool nSaveAll) {
    fTitle = NormalizedTitle(nSet.nTitle, kMaxTitleLength);
    fDiskSourceID = nSet.nDiskSourceID;
    fDiskStorageID = nSet.nDiskStorageID;
    fFilename = nSet.nFilename;
    fFolder = nSet.nFolder;
    fCompression = ClampedZipSetting(&TZip_Settings::nCompression, nSet.nCompression);
    // The version index comes only from the loader; an edit keeps the current one.
    if (nSet.nSetFVLastIndex)
        fFVLastIndex = ClampFVLastIndex(nSet.nFVLastIndex);
    fFVValue = ClampedZipSetting(&TZip_Settings::nVersionsValue, nSet.nVersionsValue);
    fSpanningEnabled = nSet.nSpanEn;
    fSpanningSizeValue = ClampedZipSetting(&TZip_Settings::nSpanValue, nSet.nSpanValue);
    fVerifyArchive = nSet.nVerifyArchive;
    // nItemsVersions counts only with nUseVersions: false/any gives zvNone, true/true zvItems,
    // true/false zvDates.
    if (!nSet.nUseVersions)
        fFVType = TZipVersion::zvNone;
    else
        fFVType = nSet.nItemsVersions ? TZipVersion::zvItems : TZipVersion::zvDates;
    // Without a profile there is no keyring to pass on.
    TPasswordKeyring* keyring = fLumoBackup ? &fLumoBackup->Context().Keyring() : nullptr;
    bool movedToKeyring = TakeOverArchivePassword(keyring, fUID, fPassword, fPasswordPlace, nSet.nPassword,
                                                  nSet.nPasswordModified, nSet.nPasswordInKeyring);
    // TakeOver is written first so it runs every time; with it on the right, || would skip it once
    // the password had moved.
    movedToKeyring = fS3.TakeOver(keyring, fUID, nSet) || movedToKeyring;
    fEncryptionMethod = nSet.nEncryptionMethod;
    fExcludeList = nSet.nExcludeList;

    fZipElements.clear();
    // Two lines make one element, so an odd last line is dropped: five lines give two elements.
    // Only an exact "1" marks a folder.
    for (qsizetype i = 0; i + 1 < nSet.nValueList.size(); i += 2)
        fZipElements.push_back(TZipElement{nSet.nValueList.at(i) == QLatin1String("1"), nSet.nValueList.at(i + 1)});
    // The shared-volume flag follows the new elements.
    UpdateCanUseDriveID();

    // Loaded versions are appended to the list, never replacing it.
    if (nSet.nSetFileVerList)
        fFileVersionList.insert(fFileVersionList.end(), nSet.nFileVersionList.begin(), nSet.nFileVersionList.end());
    if (nSet.nSetLastActive)
        fLastActive = nSet.nLastActive;
    // A secret moved into the keyring posts a full save even when nSaveAll is false.
    if ((nSaveAll || movedToKeyring) && fLumoBackup)
        fLumoBackup->Context().Saver().AddNewTask(TSaveSetType::stFullProfile, fUID);
    UpdateStatusText();
    UpdateNode();
}

TZip_Settings TLumo_Zip::GetSettings() const {
    TZip_Settings s;
    s.nTitle = fTitle;
    s.nFilename = fFilename;
    s.nFolder = fFolder;
    s.nCompression = fCompression;
    s.nPassword = fPassword;
    // False with the stored form keeps the password unchanged if these settings are applied back.
    s.nPasswordModified = false;
    s.nEncryptionMethod = fEncryptionMethod;
    fS3.CopyTo(s);
    s.nSpanEn = fSpanningEnabled;
    s.nSpanValue = fSpanningSizeValue;
    s.nVerifyArchive = fVerifyArchive;
    s.nDiskSourceID = fDiskSourceID;
    s.nDiskStorageID = fDiskStorageID;
    s.nExcludeList = fExcludeList;
    s.nUseVersions = fFVType != TZipVersion::zvNone;
    s.nItemsVersions = fFVType == TZipVersion::zvItems;
    s.nVersionsValue = fFVValue;
    for (const TZipElement& element : fZipElements)
        s.nValueList << (element.IsFolder ? QStringLiteral("1") : QStringLiteral("0")) << element.Fullname;
    return s;
}

void TLumo_Zip::AbortZip() {
    fZipProgress = 0;
    // Progress is zeroed before the flag is set.
    fAbortZip = true;
}

bool TLumo_Zip::PrepareRun(bool nOnlyScan) {
    // Refuses analyses and a task already in any operation, a queued one included.
    if (nOnlyScan || fOperation != TLumo_Operation::fsNone)
        return false;
    SetOperationState(TLumo_Operation::fsQueue);
    ResetStat();
    return true;
}

void TLumo_Zip::ResetUnqueued() {
    // Leaves the abort flag set and the task idle.
    AbortZip();
    SetOperationState(TLumo_Operation::fsNone);
}

void TLumo_Zip::WriteProfile(IniDocument& ini) const { WriteZipProfile(ini, *this); }

void TLumo_Zip::WriteRunRecords(IniDocument& ini) const { WriteZipVersions(ini, *this); }

void TLumo_Zip::ResetStat() {
    fZipProgress = 0;
    fLastError = TLumo_Error::feNone;
    fLastErrorDetail.clear();
    fSkippedSpecial = 0;
    // Rebuilds the texts from the cleared state, which also repaints the node.
    UpdateLastActive();
}

void TLumo_Zip::SetOperationState(TLumo_Operation value) {
    fOperation = value;
    UpdateStatusText();
    UpdateNode();
}

void TLumo_Zip::UpdateLastActive() {
    fResultText = LastRunText(Lng::lng_Global_LastZip, fLastActive);
    // The skipped count is added only after a last-run text, its "%d" replaced by the count.
    if (fSkippedSpecial > 0 && !fResultText.isEmpty())
        fResultText += QStringLiteral("; ") + FillPlaceholder(LngText(Lng::lng_Global_SkippedSpecial),
                                                              QLatin1StringView("%d"), QString::number(fSkippedSpecial));
    fLastErrorString = ErrorText(LngText(Lng::lng_Global_LastZipWithError), fLastError);
    // The detail follows only an actual error.
    if (fLastError != TLumo_Error::feNone && !fLastErrorDetail.isEmpty())
        fLastErrorString += QLatin1Char(' ') + fLastErrorDetail;
    UpdateNode();
}

void TLumo_Zip::UpdateStatusText() { fOperationText = OperationText(fOperation); }

void TLumo_Zip::UpdateNode() {
    if (!fLumoBackup)
        return;
    fLumoBackup->SetFullValues();
    fLumoBackup->RepaintNode();
}

void TLumo_Zip::UpdateProgress() {
    if (!fLumoBackup)
        return;
    fLumoBackup->SetProgress();
    fLumoBackup->RepaintNode();
}

void TLumo_Zip::UpdateCanUseDriveID() {
    QStringList paths;
    for (const TZipElement& element : fZipElements)
        paths << element.Fullname;
    // True only when PathsOnOneVolume, judging by VolumeOfPath, finds every item path on one
    // volume.
    fCanUseDriveSourceID = PathsOnOneVolume(paths, VolumeOfPath);
}

void TLumo_Zip::RefreshTexts() {
    UpdateStatusText();
    UpdateLastActive();
}
