#include "zip/zip_thread.h"

#include "archive/writer_leftovers.h"
#include "archive/zip_writer.h"
#include "lang/language.h"
#include "os/file_ops.h"
#include "profiles/backup_profile.h"
#include "profiles/engine_services.h"
#include "profiles/storage_marker.h"
#include "profiles/task_queue.h"
#include "settings/save_settings.h"
#include "util/drives.h"
#include "util/main_thread.h"
#include "util/native_path.h"
#include "util/path_delim.h"
#include "util/path_rule.h"
#include "util/scramble.h"
#include "zip/zip_files.h"
#include "zip/zip_names.h"
#include "zip/zip_placement.h"
#include "zip/zip_remote.h"
#include "remote/remote_store.h"
#include "util/text_format.h"
#include "zip/zip_task.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

const QString kZipExt = QStringLiteral(".zip");

// Keeps everything up to and including the last separator; a path without one gives an empty
// string, as -1 + 1 = 0 characters are kept.
QString FolderOf(const QString& path) { return path.left(path.lastIndexOf(kPathDelim) + 1); }

QString WithTrailingDelim(const QString& folder) {
    // An empty folder stays empty instead of becoming a bare separator.
    return folder.isEmpty() || folder.endsWith(kPathDelim) ? folder : folder + kPathDelim;
}

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }
// The settings name folders in UTF-8, which the standard library turns into the system's own form.
std::filesystem::path PathOf(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    // Built from a u8string, so the bytes are read as UTF-8 whatever the narrow locale is.
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()), static_cast<std::size_t>(utf8.size())));
}

} // namespace

void RegisterZipEngine(TTaskQueue& queue) {
    // Every archive run in the queue starts through the task object of its profile.
    queue.SetEngineStart(TBackupClass::bcZip, [](TBackupTask& task) { task.Profile().Task().StartRun(task); });
}

void TLumo_Zip::StartRun(TBackupTask& run) {
    // A keyring locked at start may have been opened since.
    if (fPasswordPlace == TPasswordPlace::ppKeyringUnread && fLumoBackup)
        fPasswordPlace =
            KeepArchivePassword(fLumoBackup->Context().Keyring(), fUID, fPassword, fPasswordPlace, false, false);
    if (fLumoBackup)
        fS3.ReadKeyringAgain(fLumoBackup->Context().Keyring(), fUID);
    fLastError = TLumo_Error::feNone;
    fLastErrorDetail.clear();
    // A stop asked for while the run was queued carries over.
    fAbortZip = run.AbortRequested();
    fZipProgress = 0;
    auto thread = std::make_unique<TZipThread>(*this);
    TZipThread& worker = *thread;
    // The run owns the worker before it starts, so the queue can reach it at once.
    run.SetThread(std::move(thread));
    worker.start();
}

TZipThread::TZipThread(TLumo_Zip& zip) : TEngineThread(zip.Profile()), fZipThread(zip) {
    // The worker uses these copies, so the run keeps the settings as they were at its start.
    fSettings.Folder = zip.fFolder;
    fSettings.DiskStorageID = zip.fDiskStorageID;
    fSettings.DiskSourceID = zip.fDiskSourceID;
    fSettings.CanUseDriveSourceID = zip.fCanUseDriveSourceID;
    fSettings.Filename = zip.fFilename;
    fSettings.FVType = zip.fFVType;
    fSettings.FVLastIndex = zip.fFVLastIndex;
    fSettings.Compression = zip.fCompression;
    fSettings.Password = zip.fPassword;
    fSettings.Encryption = zip.fEncryptionMethod;
    fSettings.PasswordUnread = zip.fPasswordPlace == TPasswordPlace::ppKeyringUnread;
    fSettings.ExcludeList = zip.fExcludeList;
    fSettings.Elements = zip.fZipElements;
    for (const TFileVersion& version : zip.fFileVersionList)
        fSettings.VersionFiles << version.Filename;
    fSettings.SpanningEnabled = zip.fSpanningEnabled;
    fSettings.SpanningSizeValue = zip.fSpanningSizeValue;
    fSettings.VerifyArchive = zip.fVerifyArchive;
    fSettings.FVValue = zip.fFVValue;
    fSettings.UID = zip.fUID;
    fSettings.S3 = zip.fS3;
    if (zip.Profile()) {
        fSettings.StagingRoot = RemoteStagingRoot(zip.Profile()->Context().Saver());
        fSettings.RemoteOptions = zip.Profile()->Context().RemoteOptions;
    }
    if (zip.Profile())
        fSettings.WrittenArchiveHook = zip.Profile()->Context().WrittenArchiveHook;
}

// Waits for the thread to end before the worker is destroyed.
TZipThread::~TZipThread() { wait(); }

bool TZipThread::Aborted() const { return fZipThread.fAbortZip; }

void TZipThread::AbortTask() {
    // Set straight from the caller's thread; Finish later turns a set flag into feCanceledByUser
    // whatever the run recorded.
    fZipThread.fAbortZip = true;
    fZipThread.fLastError = TLumo_Error::feCanceledByUser;
    StopScripts();
    fZipThread.fZipProgress = 0;
    fZipThread.fOperation = TLumo_Operation::fsNone;
}

void TZipThread::Execute() {
    ApplyWantedPriority();
    ShowOperation(TLumo_Operation::fsScriptBefore, false);
    // Each step checks the abort flag, but Finish always runs, so the result and the queue's end
    // are always recorded.
    if (!Aborted())
        RunProfileScripts(true);
    TRunOutcome outcome;
    if (!Aborted())
        WriteArchive(outcome);
    Finish(outcome);
}

void TZipThread::ShowOperation(TLumo_Operation operation, bool clearProgress) {
    // The status waits in a field, which the main-thread call reads.
    fNewStatus = operation;
    RunOnMainThread([this, clearProgress] {
        if (clearProgress)
            fZipThread.fZipProgress = 0;
        fZipThread.fResultText.clear();
        fZipThread.SetOperationState(fNewStatus);
    });
}

TZipThread::TSources TZipThread::CollectSources() const {
    TSources sources;
    QStringList readyVolumes, missingVolumes;
    for (const TZipElement& element : fSettings.Elements) {
        QString path = element.Fullname;
        // Items are rebound to the source disk only when all of them share one volume and a disk
        // is named.
        if (fSettings.CanUseDriveSourceID && !fSettings.DiskSourceID.isEmpty()) {
            path = RebindPathToDrive(path, fSettings.DiskSourceID);
            if (path.isEmpty()) {
                // The source disk is not connected.
                sources.Error = TLumo_Error::feNoDisk;
                sources.Details << element.Fullname;
                continue;
            }
        }
        // A blank path is skipped without an error.
        if (path.trimmed().isEmpty())
            continue;
        // An item that breaks the path rule (a settings file edited by hand) is never read.
        if (PathFault(path) != TPathFault::pfNone) {
            sources.Error = TLumo_Error::feSourceElements;
            sources.Details << VisiblePath(path);
            continue;
        }
        const QString volume = MountPointOf(path);
        // A volume found missing is reported once; its later items are skipped without another
        // check.
        if (missingVolumes.contains(volume))
            continue;
        if (!readyVolumes.contains(volume)) {
            if (!IsDriveReady(path)) {
                missingVolumes << volume;
                sources.Error = TLumo_Error::feNoDisk;
                sources.Details << path;
                continue;
            }
            readyVolumes << volume;
        }
        const QFileInfo info(path);
        // The kind must match: a file item that now names a folder fails like a missing one.
        if (element.IsFolder ? info.isDir() : info.exists() && !info.isDir()) {
            sources.Masks << (element.IsFolder ? WithTrailingDelim(path) + QStringLiteral("*.*") : path);
        } else {
            sources.Error = TLumo_Error::feSourceFilesFolder;
            // Only now is the system asked why: a folder above it may be closed to this user.
            const os::PathStatus status = os::StatusOf(PathToNative(path));
            sources.Details << (status.errorText.empty()
                                    ? path
                                    : path + QStringLiteral(": ") + QString::fromStdString(status.errorText));
        }
    }
    return sources;
}

void TZipThread::ConfigureWriter(TZipWriter& writer, const QString& tempFile, const QString& target,
                                 const TSources& sources, bool split) {
    TArchiveWriterSetup setup;
    setup.TempFile = tempFile;
    setup.Compression = fSettings.Compression;
    setup.StoredPassword = fSettings.Password;
    setup.Encryption = fSettings.Encryption;
    setup.ExcludeList = fSettings.ExcludeList;
    // With the target inside a source, neither this run's temporary files nor
    // the profile's archives nor the storage folder's marker become data of
    // the new archive.
    setup.ExtraExcludes << FolderOf(tempFile) + kRunTempBasePrefix + QStringLiteral("*") << target
                        << fSettings.VersionFiles << FolderOf(target) + QLatin1String(kStorageMarkerName);
    setup.Split = split;
    setup.SpanSizeMiB = fSettings.SpanningSizeValue;
    setup.Stop = &fZipThread.fAbortZip;
    ConfigureArchiveWriter(writer, setup, fLeftOut);
    writer.FileMasks().clear();
    for (const QString& mask : sources.Masks)
        writer.FileMasks().push_back(Utf8(mask));
    // The base folder is the first mask's folder; WriteArchive calls this only once Masks is not
    // empty.
    writer.SetBaseDir(Utf8(FolderOf(sources.Masks.first())));
    writer.OnFileProgress = [this](TZipWriterBase&, const std::string&, double, TZWProcessOperation,
                                   TZWProgressPhase, bool& cancel) { cancel = Aborted(); };
    writer.OnOverallProgress = [this](TZipWriterBase& w, double progress, TZWProcessOperation, TZWProgressPhase,
                                      bool& cancel) {
        const TZWProgressCounts& counts = w.ProgressCounts();
        Meter().SetPart({static_cast<qint64>(counts.filesDone), static_cast<qint64>(counts.filesTotal),
                         static_cast<qint64>(counts.bytesDone), static_cast<qint64>(counts.bytesTotal)});
        OnProgress(progress, cancel);
    };
}

void TZipThread::OnProgress(double progress, bool& cancel) {
    cancel = Aborted();
    ApplyWantedPriority();
    if (cancel)
        return;
    // A negative value from the pacer means there is no new percentage to show yet.
    const int percent = fProgressPacer.Next(progress);
    if (percent < 0)
        return;
    // Without an application object there is no main thread to post to.
    if (!QCoreApplication::instance())
        return;
    // Not waited for: the worker goes on compressing. Posted calls run in
    // order, so all of them have run before the end routine's call.
    TLumo_Zip* zip = &fZipThread;
    PostToMainThread([zip, percent] {
        // Checked again on the main thread, so a late post cannot overwrite the progress an abort
        // zeroed.
        if (zip->fAbortZip)
            return;
        zip->fZipProgress = static_cast<quint8>(percent);
        zip->UpdateProgress();
    });
}

void TZipThread::WriteArchive(TRunOutcome& outcome) {
    // A password the keyring has not given up fails the run before anything is touched.
    if (fSettings.PasswordUnread) {
        outcome.Error = TLumo_Error::feArchiving;
        outcome.Details << LngText(Lng::lng_SetF_txtPasswordKeyringUnread);
        return;
    }
    // An off-site archive is written to a staging folder and uploaded once
    // read back; one object holds it whole, so it is never split.
    const bool offSite = IsRemotePlaceText(fSettings.Folder);
    const std::unique_ptr<TRemoteArchivePlace> remote = offSite ? OpenRemotePlace(outcome) : nullptr;
    // Off-site an archive is never split, whatever the spanning setting says.
    const bool split = fSettings.SpanningEnabled && !offSite;
    QString realFolder;
    // OpenRemotePlace has already set the error and its details.
    if (offSite && !remote)
        return;
    if (remote)
        realFolder = remote->StagingFolder();
    else if (!LocalTargetFolder(outcome, realFolder))
        return;

    // The name is expanded with the task's clock, which tests can set.
    const QString name = ExpandNameTemplate(fSettings.Filename, QString(), fZipThread.CurrentTime());
    if (name.isEmpty() || name.endsWith(kPathDelim)) {
        // No file name to write to: nothing is touched.
        outcome.Error = TLumo_Error::feDeleteTarget;
        return;
    }
    // An object name with a separator would need a subfolder at the place, which an off-site run
    // refuses.
    if (remote && name.contains(kPathDelim)) {
        outcome.Error = TLumo_Error::feRemoteStore;
        outcome.Details << FillPlaceholders(LngText(Lng::lng_Global_RemoteSubfolderName), QLatin1StringView("%s"), {name});
        return;
    }
    // A name counts as taken off-site when the server's listing holds it, judged by its part after
    // the staging folder; locally when PathTaken says so.
    const TArchiveTarget target = ChooseArchiveTarget(
        realFolder, name, fSettings.FVType, fSettings.FVLastIndex,
        remote ? std::function<bool(const QString&)>(
                     [&](const QString& path) { return remote->Listed(path.mid(realFolder.size())); })
               : std::function<bool(const QString&)>(PathTaken));
    if (target.Path.isEmpty()) {
        outcome.Error = TLumo_Error::feDeleteTarget;
        return;
    }
    if (!ArchiveNameFits(target.Path.mid(realFolder.size()))) {
        // Caught before anything is created: the file system would refuse the name.
        outcome.Error = TLumo_Error::feArchiveNameTooLong;
        outcome.Details << target.Path.mid(realFolder.size());
        return;
    }
    const QString folder = FolderOf(target.Path);
    // create_directories also returns false without an error when nothing had to be made, so only
    // a set error code fails.
    if (std::error_code made; !QFileInfo(folder).isDir() &&
                              !std::filesystem::create_directories(PathOf(folder), made) && made) {
        outcome.Error = TLumo_Error::feFolderCreate;
        outcome.Details << folder + QStringLiteral(": ") + QString::fromStdString(made.message());
        return;
    }
    // A swap of archive sets cut off by a kill is finished or undone before
    // anything else, as its files may hold the only whole archive.
    std::string leftoverError;
    if (!archive::RemoveWriterLeftovers(Utf8(folder), leftoverError)) {
        outcome.Error = TLumo_Error::feArchiving;
        outcome.Details << QString::fromUtf8(leftoverError);
        return;
    }
    RemoveRunLeftovers(folder);
    // A temporary base name not yet used in the folder; the temporary archive is that base plus
    // .zip.
    const QString tempBase = FreeTempBase(folder);
    const QString tempFile = folder + tempBase + kZipExt;

    ShowOperation(TLumo_Operation::fsZip, false);
    const TSources sources = CollectSources();
    // Unreachable items are reported, yet the archive is still written from the rest when any
    // remain.
    outcome.Error = sources.Error;
    outcome.Details << sources.Details;
    if (sources.Masks.isEmpty()) {
        // Nothing can be reached: an empty archive would replace the last good
        // one and count as a version, so the target and the versions stay.
        if (outcome.Error == TLumo_Error::feNone)
            outcome.Error = TLumo_Error::feSourceElements;
        return;
    }

    bool failed = false;
    // Off-site the staging copy must fit: checked once the writer has chosen
    // its files, before it writes any of them.
    bool noRoom = false;
    // The list of left-out files starts empty each run.
    fLeftOut.Clear();
    TWrittenArchive written;
    try {
        TZipWriter writer;
        ConfigureWriter(writer, tempFile, target.Path, sources, split);
        if (remote)
            writer.OnFilesSelected = [&](TZipWriterBase&, std::uint64_t entries, std::uint64_t bytes, bool& cancel) {
                // RoomForStaging fills in the error itself; cancelling makes the writer throw, and
                // noRoom keeps that error.
                noRoom = !remote->RoomForStaging(StagingSizeBound(entries, bytes), outcome.Error, outcome.Details);
                cancel = noRoom;
            };
        if (split)
            DeleteSplitVolumes(tempBase, folder); // left behind by an earlier run that was cut off
        writer.OpenArchive(TZWOpenMode::omCreate);
        writer.AddFiles();
        writer.SetInMemory(false);
        writer.CloseArchive();
        fLeftOut.AddWritersOwn(writer);
        written = WrittenArchiveOf(writer);
        outcome.SkippedSpecial = static_cast<int>(writer.SkippedFiles().size());
    } catch (const std::exception& error) {
        failed = true;
        // With noRoom set, the room error stays instead of a general archiving error.
        if (!noRoom) {
            outcome.Error = TLumo_Error::feArchiving;
            outcome.Details << QString::fromUtf8(error.what());
        }
    } catch (...) {
        failed = true;
        if (!noRoom)
            outcome.Error = TLumo_Error::feArchiving;
    }
    if (failed || Aborted()) {
        // The temporary file, and any split parts, are deleted; the target and the versions stay
        // as they were.
        DiscardTemporary(folder, tempBase, split);
        return;
    }
    // An archive that does not read back never replaces the last good one.
    if (const QString problem = CheckBeforePlacing(written, fSettings.VerifyArchive, fSettings.WrittenArchiveHook,
                                                   &fZipThread.fAbortZip);
        !problem.isEmpty() || Aborted()) {
        DiscardTemporary(folder, tempBase, split);
        if (!problem.isEmpty()) {
            outcome.Error = TLumo_Error::feReadBack;
            outcome.Details << problem;
        }
        return;
    }
    if (!fLeftOut.Texts().isEmpty()) {
        // The archive is complete but for these; the run ends with an error naming them.
        outcome.Error = TLumo_Error::feLeftOut;
        outcome.Details << fLeftOut.Texts();
    }
    outcome.Target = target.Path;
    outcome.FVLastIndex = target.FVLastIndex;
    // Off-site this places the read-back archive under its name in the staging folder, from which
    // UploadArchive sends it.
    PlaceArchive(outcome, folder, tempBase, split);
    if (outcome.Placed && remote)
        UploadArchive(*remote, outcome);
    if (outcome.Placed) {
        // Runs only for a placed archive, so a failed upload marks nothing and records no version.
        StorageGate().MarkAfterRun(outcome.Details);
        CommitSuccess(outcome);
    }
}

bool TZipThread::LocalTargetFolder(TRunOutcome& outcome, QString& realFolder) {
    // With a storage disk named, the folder is rebound to where that disk is connected; empty when
    // it is not.
    realFolder = WithTrailingDelim(fSettings.DiskStorageID.isEmpty()
                                       ? fSettings.Folder
                                       : RebindPathToDrive(fSettings.Folder, fSettings.DiskStorageID));
    outcome.RealFolder = realFolder;
    // (Empty: the storage disk is not connected, told below.)
    if (!realFolder.isEmpty() && PathFault(realFolder) != TPathFault::pfNone) {
        outcome.Error = TLumo_Error::feFolderCreate;
        outcome.Details << VisiblePath(fSettings.Folder);
        return false;
    }
    if (realFolder.isEmpty() || !IsDriveReady(realFolder)) {
        outcome.Error = TLumo_Error::feNoDisk;
        outcome.Details << fSettings.Folder;
        return false;
    }
    // The last step decides: the storage folder must be admitted before anything is written.
    return StorageGate().Admit({{WithTrailingDelim(fSettings.Folder), realFolder}}, false, fZipThread.fAbortZip,
                               outcome.Error, outcome.Details);
}

void TZipThread::PlaceArchive(TRunOutcome& outcome, const QString& folder, const QString& tempBase,
                              bool split) const {
    QString cause;
    if (!::PlaceArchive(folder, tempBase, outcome.Target, split, cause)) {
        outcome.Error = TLumo_Error::feDeleteTarget;
        // A placement failure replaces the earlier details, the left-out list included, with its
        // own cause.
        outcome.Details.clear();
        if (!cause.isEmpty())
            outcome.Details << cause;
        return;
    }
    outcome.Placed = true;
}

void TZipThread::CommitSuccess(const TRunOutcome& outcome) {
    RunOnMainThread([this, &outcome] {
        TLumo_Zip& zip = fZipThread;
        const TDateTime now = zip.CurrentTime();
        // The index of the chosen target is kept, so the next run continues from it.
        zip.fFVLastIndex = outcome.FVLastIndex;
        zip.fLastActive = now;
        if (TLumo_BackupProfile* profile = zip.Profile())
            profile->Context().Saver().AddNewTask(TSaveSetType::stProfile, zip.fUID);
        if (fSettings.FVType != TZipVersion::zvNone) {
            zip.fFileVersionList.push_back(TFileVersion{now, outcome.Target});
            // Off-site, the versions the upload removed or found gone are dropped; locally
            // FVUpdate prunes by count or age and deletes the files.
            if (outcome.Remote)
                zip.DropVersions(outcome.RemoteDropped, zip.Profile() ? &zip.Profile()->Context().Saver() : nullptr);
            else
                zip.FVUpdate(zip.Profile() ? &zip.Profile()->Context().Saver() : nullptr);
        }
    });
}

void TZipThread::Finish(const TRunOutcome& outcome) {
    fNewStatus = TLumo_Operation::fsScriptAfter;
    RunOnMainThread([this, &outcome] {
        // Only a local run sets RealFolder, so an off-site run keeps the last local one.
        if (!outcome.RealFolder.isEmpty())
            fZipThread.fRealFolder = outcome.RealFolder;
        fZipThread.fZipProgress = 0;
        fZipThread.fResultText.clear();
        fZipThread.SetOperationState(fNewStatus);
    });
    // After-scripts are skipped once the run is stopped.
    if (!Aborted())
        RunProfileScripts(false);
    fNewStatus = TLumo_Operation::fsNone;
    RunOnMainThread([this, &outcome] {
        TLumo_Zip& zip = fZipThread;
        // A stop wins over whatever the run recorded.
        zip.fLastError = zip.fAbortZip ? TLumo_Error::feCanceledByUser : outcome.Error;
        zip.fLastErrorDetail = zip.fAbortZip ? QString() : DetailText(outcome.Details);
        // The skipped count is shown only for an archive that was placed.
        zip.fSkippedSpecial = outcome.Placed ? outcome.SkippedSpecial : 0;
        zip.SetOperationState(fNewStatus);
        zip.UpdateLastActive();
        if (TLumo_BackupProfile* profile = zip.Profile())
            profile->Context().TaskQueue().CurrentRunEnded();
        zip.UpdateNode();
    });
}
