// The off-site steps of a folder archiving run: the place opened and listed
// before anything is written, subfolders whose archive the server no longer
// holds archived again, each read-back archive uploaded from the staging folder.

#include "folderzip/folderzip_task.h"
#include "folderzip/folderzip_thread.h"
#include "profiles/engine_services.h"
#include "util/drives.h"
#include "util/main_thread.h"
#include "util/path_delim.h"
#include "util/path_rule.h"
#include "zip/zip_remote.h"

#include <QFile>
#include <QFileInfo>

bool TFolderZipThread::OpenRemoteStorage(TRunOutcome& outcome)
{
    const QString source = fSettings.DiskSourceID.isEmpty()
                               ? fSettings.SourceFolder
                               : RebindPathToDrive(fSettings.SourceFolder, fSettings.DiskSourceID);
    outcome.RealSource = source.isEmpty() || source.endsWith(kPathDelim) ? source : source + kPathDelim;
    if (!outcome.RealSource.isEmpty() && PathFault(outcome.RealSource) != TPathFault::pfNone) {
        outcome.Fail(TLumo_Error::feSourceElements, VisiblePath(outcome.RealSource));
        return false;
    }
    if (outcome.RealSource.isEmpty() || !IsDriveReady(outcome.RealSource)) {
        outcome.Fail(TLumo_Error::feNoDisk);
        return false;
    }
    if (!QFileInfo(outcome.RealSource).isDir()) {
        outcome.Fail(TLumo_Error::feNoZipFolder, outcome.RealSource);
        return false;
    }
    fRemote = std::make_unique<TRemoteArchivePlace>(fSettings.StorageFolder, fSettings.StagingRoot, fSettings.UID,
                                                    fSettings.S3, fSettings.RemoteOptions, fFolderZipThread.fAbortZip);
    // The place holds this profile's archives alone (it may be cleaned), so
    // every part a killed upload left there is its own.
    if (fSettings.StagingRoot.isEmpty() || !fRemote->Prepare(QString(), outcome.Error, outcome.Details)) {
        if (outcome.Error == TLumo_Error::feNone)
            outcome.Error = TLumo_Error::feRemoteStore;
        fRemote.reset();
        return false;
    }
    outcome.RealStorage = fRemote->StagingFolder();
    return true;
}

// Main thread, right after the items took the scan: an archive removed from
// the server makes its subfolder one to archive, changed or not.
void TFolderZipThread::MarkMissingRemoteArchives()
{
    for (const auto& element : fFolderZipThread.fElements)
        if (element->pZipState == TLumo_FileStatus::flsOk && !fRemote->Listed(element->pFolder + QStringLiteral(".zip")))
            element->pZipState = TLumo_FileStatus::flsModified;
    fFolderZipThread.RebuildText();
}

bool TFolderZipThread::UploadArchive(TRunOutcome& outcome, const QString& staged, const QString& name)
{
    RunOnMainThread([this] {
        TLumo_FolderZip& fz = fFolderZipThread;
        if (fz.fCurrentElement) {
            fz.fCurrentElement->pOperation = TLumo_Operation::fsUpload;
            fz.fCurrentElement->pProgress = 0;
            fz.UpdateRows({fz.fCurrentElement});
        }
    });
    ShowOperation(TLumo_Operation::fsUpload);
    fProgressPacer.Reset();
    fUploading = true;
    QStringList details;
    TLumo_Error error = TLumo_Error::feNone;
    const bool sent = fRemote->Upload(
        staged, name,
        [this](qint64 done, qint64 total) {
            Meter().SetPart({0, -1, done, -1});
            bool cancel = false;
            OnProgress(total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total) : 100.0, cancel);
        },
        error, details);
    fUploading = false;
    QFile::remove(staged);
    if (!sent) {
        if (error != TLumo_Error::feCanceledByUser)
            outcome.Fail(error, details.join(QStringLiteral("; ")));
        outcome.AnyFailed = true;
    }
    return sent;
}
