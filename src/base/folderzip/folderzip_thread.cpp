/*
 * Runs a folder-zip backup on a worker thread, turning each subfolder of the source folder into
 * one archive of the same name in the storage folder, which is either on a disk or in a remote
 * place. StartZip refreshes the password and keyring state, clears the last error and hands a new
 * TFolderZipThread to the head task of the queue. Execute then runs the before-scripts, resolves
 * and checks both folders, and scans and plans on the main thread. Next it writes each archive
 * under a temporary name, checks it, and only then puts it in place of the previous one. After
 * that it drops the rows of vanished subfolders, may clean the storage folder, and always ends in
 * Finish. The worker reads settings copied at construction and changes element rows, progress and
 * error fields of TLumo_FolderZip through RunOnMainThread or PostToMainThread calls, while the
 * shared flag fAbortZip is checked between the steps.
 */
#include "folderzip/folderzip_thread.h"

#include "profiles/engine_services.h"
#include "profiles/task_queue.h"
#include "archive/writer_leftovers.h"
#include "archive/zip_writer.h"
#include "folderzip/folderzip_task.h"
#include "lang/language.h"
#include "os/dir_listing.h"
#include "os/file_ops.h"
#include "profiles/backup_profile.h"
#include "profiles/storage_marker.h"
#include "settings/save_settings.h"
#include "sync/sync_analysis.h"
#include "util/drives.h"
#include "util/main_thread.h"
#include "util/native_path.h"
#include "util/os_error_text.h"
#include "util/path_compare.h"
#include "util/path_delim.h"
#include "util/path_rule.h"
#include "util/string_lists.h"
#include "util/trash.h"
#include "zip/zip_files.h"
#include "zip/zip_names.h"
#include "zip/zip_remote.h"
#include "remote/remote_store.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Appended to a subfolder name to give its archive name, and, upper-cased, to build the names
// CleanStorage keeps.
const QString kZipExt = QStringLiteral(".zip");

// Wraps a path in single quotes for the detail lines of an error.
QString Quoted(const QString& path) { return QLatin1Char('\'') + path + QLatin1Char('\''); }

// The segments present beside the archive named base in folder: base.z01, base.z02, ...
int CountSegments(const QString& folder, const QString& base) {
    // Counting stops at the first missing number, so a gap leaves later segments uncounted: with
    // base.z01 and base.z02 present and no third, k goes 0, 1, 2 and 2 is returned.
    int k = 0;
    while (PathTaken(folder + base + SplitVolumeSuffix(k + 1)))
        ++k;
    return k;
}

} // namespace

// The queue calls this for each folder-zip task it starts, and the task's profile starts its own
// run with that task.
void RegisterFolderZipEngine(TTaskQueue& queue) {
    queue.SetEngineStart(TBackupClass::bcFolderZip, [](TBackupTask& task) { task.Profile().Task().StartRun(task); });
}

// Returns without doing anything when there is no profile or the queue has no head task. nOnlyScan
// makes the run list and compare only, with no scripts, archives or saves.
void TLumo_FolderZip::StartZip(bool nOnlyScan, const std::optional<QStringList>& extSettings) {
    if (!fLumoBackup)
        return;
    TBackupTask* head = fLumoBackup->Context().TaskQueue().First();
    if (!head)
        return;
    // A keyring locked at start may have been opened since.
    if (fPasswordPlace == TPasswordPlace::ppKeyringUnread)
        fPasswordPlace =
            KeepArchivePassword(fLumoBackup->Context().Keyring(), fUID, fPassword, fPasswordPlace, false, false);
    // The remote credentials are read from the keyring again on each start, as that keyring may
    // also have been opened since.
    fS3.ReadKeyringAgain(fLumoBackup->Context().Keyring(), fUID);
    fLastError = TLumo_Error::feNone;
    fLastErrorDetail.clear();
    // A stop asked for before the start is carried over, so the worker skips its steps and Finish
    // reports a cancel.
    fAbortZip = head->AbortRequested();
    fProgress = 0;
    // The reference is taken before the move, because the unique_ptr is empty afterwards. The head
    // task owns the thread before start() runs it.
    auto thread = std::make_unique<TFolderZipThread>(*this, nOnlyScan, extSettings);
    TFolderZipThread& worker = *thread;
    head->SetThread(std::move(thread));
    worker.start();
}

// Each call overwrites Error, so the last failure's code is the one reported. Details gather from
// every call, and an empty detail adds no line.
void TFolderZipThread::TRunOutcome::Fail(TLumo_Error error, const QString& detail) {
    Error = error;
    if (!detail.isEmpty())
        Details << detail;
}

// The worker reads these copies during the run rather than the fields of folderZip. The subfolder
// list of a partial run is held upper-cased. Without a profile the archive hook, staging root and
// remote options keep their defaults.
TFolderZipThread::TFolderZipThread(TLumo_FolderZip& folderZip, bool onlyScan, std::optional<QStringList> extSettings)
    : TEngineThread(folderZip.Profile()), fFolderZipThread(folderZip), fOnlyScan(onlyScan),
      fExtSettings(extSettings ? std::optional<QStringList>(UpperCased(*extSettings)) : std::nullopt) {
    fSettings.SourceFolder = folderZip.fSourceFolder;
    fSettings.StorageFolder = folderZip.fStorageFolder;
    fSettings.DiskSourceID = folderZip.fDiskSourceID;
    fSettings.DiskStorageID = folderZip.fDiskStorageID;
    fSettings.Compression = folderZip.fCompression;
    fSettings.Password = folderZip.fPassword;
    fSettings.Encryption = folderZip.fEncryptionMethod;
    fSettings.PasswordUnread = folderZip.fPasswordPlace == TPasswordPlace::ppKeyringUnread;
    fSettings.ExcludeList = folderZip.fExcludeList;
    fSettings.FolderExcludeUpper = UpperCased(folderZip.fFolderExcludeList);
    fSettings.CleanFolder = folderZip.fCleanFolder;
    fSettings.CleanFolderToTrash = folderZip.fCleanFolderToTrash;
    fSettings.SpanningEnabled = folderZip.fSpanningEnabled;
    fSettings.SpanningSizeValue = folderZip.fSpanningSizeValue;
    fSettings.VerifyArchive = folderZip.fVerifyArchive;
    fSettings.UID = folderZip.fUID;
    fSettings.S3 = folderZip.fS3;
    if (folderZip.Profile()) {
        fSettings.WrittenArchiveHook = folderZip.Profile()->Context().WrittenArchiveHook;
        fSettings.StagingRoot = RemoteStagingRoot(folderZip.Profile()->Context().Saver());
        fSettings.RemoteOptions = folderZip.Profile()->Context().RemoteOptions;
    }
}

// Blocks until Execute has returned, so no member is destroyed while the worker still uses it.
TFolderZipThread::~TFolderZipThread() { wait(); }

bool TFolderZipThread::Aborted() const { return fFolderZipThread.fAbortZip; }

// Besides the shared flag, the scanner's own flag is set so a listing in progress stops too. The
// progress shown is reset at once rather than at the end of the run.
void TFolderZipThread::AbortTask() {
    fFolderZipThread.fAbortZip = true;
    fMS.AbortIt = true;
    StopScripts();
    fFolderZipThread.fProgress = 0;
    fFolderZipThread.fProgressFull = 0;
    fFolderZipThread.fOperation = TLumo_Operation::fsNone;
}

void TFolderZipThread::Execute() {
    ApplyWantedPriority();
    // The display state of the previous run is cleared before any step, so a run that fails early
    // shows no stale progress or text.
    RunOnMainThread([this] {
        TLumo_FolderZip& fz = fFolderZipThread;
        fz.fResultText.clear();
        fz.fLastOnlyScan = fOnlyScan;
        fz.fLastScanUpdated = 0;
        fz.fProgress = 0;
        fz.fProgressFull = 0;
        fz.fProgressFullCount = 1;
        fz.fProgressFullIndex = 1;
        fz.fCurrentElement = nullptr;
    });
    ShowOperation(TLumo_Operation::fsScriptBefore);
    if (!Aborted() && !fOnlyScan)
        RunProfileScripts(true);

    TRunOutcome outcome;
    // When ResolveFolders fails, outcome already holds the error, and nothing is scanned or
    // written.
    if (!Aborted() && ResolveFolders(outcome)) {
        std::vector<TArchiveJob> toArchive;
        std::vector<TFolderZipElement*> toRemove;
        ScanAndPlan(outcome, toArchive, toRemove);
        if (fOnlyScan) {
            RunOnMainThread([this] { fFolderZipThread.RebuildText(); });
        } else if (!Aborted()) {
            // Archives are written before vanished rows are removed. CleanStorage then builds its
            // keep set from the rows that remain, so a removed subfolder's archive is no longer
            // kept.
            ArchiveAll(outcome, toArchive);
            RemoveVanished(outcome, toRemove);
            // An off-site place is not cleaned: only the profile's own archives are ever removed there.
            if (fSettings.CleanFolder && !fRemote && !Aborted() && outcome.Error != TLumo_Error::feFolderCreate)
                CleanStorage(outcome);
            if (!Aborted())
                StorageGate().MarkAfterRun(outcome.Details);
        }
    }
    fRemote.reset(); // the staging folder goes before the after-scripts run
    // Finish runs on every path, including a stop or a failed check, so the result and the
    // after-scripts are always handled there.
    Finish(outcome);
}

bool TFolderZipThread::ResolveFolders(TRunOutcome& outcome) {
    // A storage text naming a remote place skips every disk check below, and OpenRemoteStorage
    // decides alone.
    if (IsRemotePlaceText(fSettings.StorageFolder))
        return OpenRemoteStorage(outcome);
    // With a disk ID set, the path is moved to the drive currently carrying that disk. The
    // trailing delimiter lets subfolder and archive names be appended directly.
    const QString source = WithTrailingDelim(fSettings.DiskSourceID.isEmpty()
                                                 ? fSettings.SourceFolder
                                                 : RebindPathToDrive(fSettings.SourceFolder, fSettings.DiskSourceID));
    const QString storage =
        WithTrailingDelim(fSettings.DiskStorageID.isEmpty()
                              ? fSettings.StorageFolder
                              : RebindPathToDrive(fSettings.StorageFolder, fSettings.DiskStorageID));
    // Both paths are recorded before any check, so Finish can show the folders even of a run that
    // failed here.
    outcome.RealSource = source;
    outcome.RealStorage = storage;
    // A folder that breaks the path rule (a settings file edited by hand) is never used.
    // (Empty: a disk that is not connected, told below.)
    const auto breaksRule = [](const QString& folder) {
        return !folder.isEmpty() && PathFault(folder) != TPathFault::pfNone;
    };
    if (breaksRule(source) || breaksRule(storage)) {
        outcome.Fail(TLumo_Error::feSourceElements, Quoted(VisiblePath(source)) + QStringLiteral(" / ") +
                                                        Quoted(VisiblePath(storage)));
        return false;
    }
    // Checked after the rule, so an empty result from rebinding reports a missing disk rather than
    // a bad path.
    if (source.isEmpty() || !IsDriveReady(source) || storage.isEmpty() || !IsDriveReady(storage)) {
        outcome.Fail(TLumo_Error::feNoDisk);
        return false;
    }
    // Only the source must already exist; a missing storage folder is created later by ArchiveAll.
    if (!QFileInfo(source).isDir()) {
        outcome.Fail(TLumo_Error::feNoZipFolder, Quoted(source));
        return false;
    }
    // With one folder inside the other, the archives would become data of
    // the next archive, or the cleaning would take the user's subfolders.
    if (SamePath(source, storage) || RootsOverlap(source, storage)) {
        outcome.Fail(TLumo_Error::feOverlappingFolders, Quoted(source) + QStringLiteral(" / ") + Quoted(storage));
        return false;
    }
    // The gate gets both the configured storage text and the resolved path, together with the stop
    // flag and the scan-only mode.
    return StorageGate().Admit({{fSettings.StorageFolder, storage}}, fOnlyScan, fFolderZipThread.fAbortZip,
                               outcome.Error, outcome.Details);
}

void TFolderZipThread::ScanAndPlan(TRunOutcome& outcome, std::vector<TArchiveJob>& toArchive,
                                   std::vector<TFolderZipElement*>& toRemove) {
    // The scan uses the upper-cased folder excludes and, for a partial run, the upper-cased
    // subfolder list.
    const TSourceScan listed =
        ScanSubfolders(fMS, outcome.RealSource, fSettings.FolderExcludeUpper, fExtSettings, fSettings.ExcludeList);
    // A listing error is recorded but does not end the run: the subfolders that were listed are
    // still planned.
    if (!listed.Error.isEmpty())
        outcome.Fail(TLumo_Error::feFolderNotListed, listed.Error);
    if (listed.Stopped || Aborted())
        return;
    // Subfolders are told apart ignoring letter case (their archives would
    // too on many file systems); a second one of the same name is not
    // archived, and the run says so rather than leaving it out unnoticed.
    TSourceScan scan;
    scan.Error = listed.Error;
    QSet<QString> seen;
    for (const TSubfolderState& state : listed.Folders) {
        // For example, with "Docs" listed before "DOCS", only "Docs" is kept; "DOCS" adds an
        // feArchiving detail and marks the run as failed.
        if (seen.contains(state.Name.toUpper())) {
            outcome.Fail(TLumo_Error::feArchiving,
                         Quoted(outcome.RealSource + state.Name) + QStringLiteral(": ") +
                             LngText(Lng::lng_Global_ErrStSameNameButCase));
            outcome.AnyFailed = true;
            continue;
        }
        seen.insert(state.Name.toUpper());
        scan.Folders.push_back(state);
    }

    // The lambda captures the locals by reference, which relies on the call returning only after
    // it has run on the main thread. GetItems sees the filtered scan, not the raw listing.
    RunOnMainThread([&] {
        TLumo_FolderZip& fz = fFolderZipThread;
        fz.fRealSource = outcome.RealSource;
        fz.fRealStorage = outcome.RealStorage;
        fz.GetItems(scan, fExtSettings);
        if (fRemote)
            MarkMissingRemoteArchives();
        // Names are matched ignoring case, as in the filter above, by a linear search over the
        // kept folders.
        const auto stateOf = [&scan](const QString& name) -> const TSubfolderState* {
            for (const TSubfolderState& state : scan.Folders)
                if (state.Name.compare(name, Qt::CaseInsensitive) == 0)
                    return &state;
            return nullptr;
        };
        // A row with no matching folder in the scan gets Found false, which ArchiveOne treats as
        // vanished.
        const auto addJob = [&](TFolderZipElement* element) {
            TArchiveJob job;
            job.Element = element;
            job.Name = element->pFolder;
            if (const TSubfolderState* state = stateOf(element->pFolder)) {
                job.State = *state;
                job.Found = true;
            }
            toArchive.push_back(std::move(job));
        };
        // A partial run archives each named row that exists, whatever its state, in the order of
        // the list. A name given twice is added once, and no row is removed.
        if (fExtSettings) {
            for (const QString& name : *fExtSettings)
                if (TFolderZipElement* element = fz.FindElement(name))
                    if (std::none_of(toArchive.begin(), toArchive.end(),
                                     [element](const TArchiveJob& job) { return job.Element == element; }))
                        addJob(element);
        } else {
            // In a full run, only rows the comparison marked as modified are archived, and only
            // those marked to delete are removed.
            for (const auto& element : fz.fElements) {
                if (element->pZipState == TLumo_FileStatus::flsModified)
                    addJob(element.get());
                else if (element->pZipState == TLumo_FileStatus::flsToDelete)
                    toRemove.push_back(element.get());
            }
        }
        // The queue length becomes both the total shown and the count the last scan reports as
        // updated.
        fz.fProgressFullCount = static_cast<int>(toArchive.size());
        fz.fLastScanUpdated = static_cast<int>(toArchive.size());
        fz.fProgressFullIndex = 1;
    });
}

void TFolderZipThread::ArchiveAll(TRunOutcome& outcome, std::vector<TArchiveJob>& jobs) {
    // With nothing to archive, the storage folder is neither created nor touched.
    if (jobs.empty())
        return;
    // A password still locked in the keyring fails the run before any archive is written without
    // it.
    if (fSettings.PasswordUnread) {
        outcome.Fail(TLumo_Error::feArchiving, LngText(Lng::lng_SetF_txtPasswordKeyringUnread));
        outcome.AnyFailed = true;
        return;
    }
    const QString& storage = outcome.RealStorage;
    if (!QFileInfo(storage).isDir()) {
        // Its reason comes along, as the storage volume may be missing or full.
        if (const os::Status made = os::MakeFolders(PathToNative(storage)); !made || !QFileInfo(storage).isDir()) {
            outcome.Fail(TLumo_Error::feFolderCreate,
                         made ? Quoted(storage) : Quoted(storage) + ": " + QString::fromStdString(made.error().text));
            return;
        }
    }
    // A swap of segment sets cut off by a kill is finished or undone before
    // anything else, as its files may hold the only whole archive.
    std::string leftoverError;
    if (!archive::RemoveWriterLeftovers(PathToNative(storage), leftoverError)) {
        outcome.Fail(TLumo_Error::feArchiving, QString::fromUtf8(leftoverError));
        outcome.AnyFailed = true;
        return;
    }
    // Temporary files of an earlier run of this engine go next, after the writer's own leftovers
    // are settled.
    RemoveRunLeftovers(storage);

    // fArchiveCount and the 1-based fArchiveIndex are what OnProgress turns into the overall
    // percentage.
    fArchiveCount = static_cast<int>(jobs.size());
    for (std::size_t i = 0; i < jobs.size() && !Aborted(); ++i) {
        const TArchiveJob& job = jobs[i];
        fArchiveIndex = static_cast<int>(i) + 1;
        const TArchiveResult result = ArchiveOne(outcome, job);
        if (result.Placed)
            outcome.StatesChanged = true;
        // The stop is read once here, so the row's state agrees with what the worker saw after
        // that archive.
        const bool stopped = Aborted();
        RunOnMainThread([&, this] {
            TLumo_FolderZip& fz = fFolderZipThread;
            TFolderZipElement& e = *job.Element;
            fz.fProgressFullIndex = fArchiveIndex + 1;
            e.pOperation = TLumo_Operation::fsNone;
            e.pProgress = 0;
            // A vanished subfolder is marked to delete, so the next run drops its row; the row is
            // flagged as an error until then.
            if (result.Vanished) {
                e.pError = true;
                e.pZipState = TLumo_FileStatus::flsToDelete;
            } else if (result.Done && !stopped) {
                e.pDateModified = job.State.Newest;
                e.pFileCount = job.State.FileCount;
                e.pTotalSize = job.State.TotalSize;
                e.pZipState = TLumo_FileStatus::flsOk;
                e.pError = false;
            } else {
                e.pError = true;
            }
            // The segment count follows the archive in place even when files were left out, so
            // CleanStorage keeps all its segments.
            if (result.Placed)
                e.pSpanCount = result.SpanCount;
            fz.UpdateRows({&e});
        });
    }
    RunOnMainThread([this] { fFolderZipThread.fCurrentElement = nullptr; });
}

TFolderZipThread::TArchiveResult TFolderZipThread::ArchiveOne(TRunOutcome& outcome, const TArchiveJob& job) {
    TArchiveResult result;
    const QString& source = outcome.RealSource;
    const QString& storage = outcome.RealStorage;
    // The folder is checked again, because it may have gone between the listing and this archive.
    if (!job.Found || !QFileInfo(source + job.Name).isDir()) {
        // Gone since the listing: dropped by the next run, not an error.
        result.Vanished = true;
        return result;
    }
    if (!job.State.Error.isEmpty()) {
        // What cannot be read is not known: the previous archive stays.
        outcome.Fail(TLumo_Error::feFolderNotListed, job.State.Error);
        outcome.AnyFailed = true;
        return result;
    }
    const QString target = storage + job.Name + kZipExt;
    // The length limit is tested on the archive's own name, not on the whole storage path.
    if (!ArchiveNameFits(job.Name + kZipExt)) {
        outcome.Fail(TLumo_Error::feArchiveNameTooLong, job.Name + kZipExt);
        outcome.AnyFailed = true;
        return result;
    }

    RunOnMainThread([&, this] {
        TLumo_FolderZip& fz = fFolderZipThread;
        fz.fCurrentElement = job.Element;
        job.Element->pOperation = TLumo_Operation::fsZip;
        job.Element->pZipState = TLumo_FileStatus::flsActive;
        job.Element->pProgress = 0;
        fz.UpdateRows({job.Element});
    });
    ShowOperation(TLumo_Operation::fsZip);

    // Segments are never made for a remote place; there a single archive is staged and uploaded.
    const bool split = fSettings.SpanningEnabled && !fRemote;
    const QString tempBase = FreeTempBase(storage);
    const QString tempFile = storage + tempBase + kZipExt;
    TWrittenArchive written;
    // A stop during writing also discards the partial file, and the previous archive stays as it
    // was.
    if (!WriteTemporary(outcome, job, tempFile, target, written) || Aborted()) {
        DiscardTemporary(storage, tempBase, split);
        outcome.AnyFailed = true;
        return result;
    }
    // An archive that does not read back never replaces the previous one.
    if (const QString problem = CheckBeforePlacing(written, fSettings.VerifyArchive, fSettings.WrittenArchiveHook,
                                                   &fFolderZipThread.fAbortZip);
        !problem.isEmpty() || Aborted()) {
        DiscardTemporary(storage, tempBase, split);
        if (!problem.isEmpty())
            outcome.Fail(TLumo_Error::feReadBack, Quoted(job.Name) + QStringLiteral(": ") + problem);
        outcome.AnyFailed = true;
        return result;
    }
    if (!fLeftOut.Texts().isEmpty()) {
        outcome.Fail(TLumo_Error::feLeftOut);
        outcome.Details << fLeftOut.Texts();
        outcome.AnyFailed = true;
        // An archive that lacks files never replaces one that may hold them;
        // as the first archive of the subfolder it is better than none.
        if (fRemote ? fRemote->Listed(job.Name + kZipExt) : PathTaken(target)) {
            DiscardTemporary(storage, tempBase, split);
            return result;
        }
    }
    QString cause;
    // Only at this point is the previous archive replaced; every failure before it leaves that
    // archive untouched.
    if (!PlaceArchive(storage, tempBase, target, split, cause)) {
        outcome.Fail(TLumo_Error::feDeleteTarget, cause.isEmpty() ? Quoted(target) : cause);
        outcome.AnyFailed = true;
        return result;
    }
    // On a failed upload Placed stays false, so the row keeps its old state and segment count.
    if (fRemote && !UploadArchive(outcome, target, job.Name + kZipExt))
        return result;
    result.Placed = true;
    // Done is false when files were left out, so the row is shown with an error while the archive
    // is still counted as placed.
    result.Done = fLeftOut.Texts().isEmpty();
    result.SpanCount = split ? CountSegments(storage, ArchiveBaseName(target)) : 0;
    return result;
}

bool TFolderZipThread::WriteTemporary(TRunOutcome& outcome, const TArchiveJob& job, const QString& tempFile,
                                      const QString& target, TWrittenArchive& written) {
    const QString& storage = outcome.RealStorage;
    const bool split = fSettings.SpanningEnabled && !fRemote;
    // Left-out files and progress pacing are per archive, so each starts empty.
    fLeftOut.Clear();
    fProgressPacer.Reset();
    // What the archives before this one did stays counted.
    Meter().EndPart();
    // Off-site the staging copy must fit: checked once the writer has chosen
    // its files, before it writes any of them.
    TLumo_Error roomError = TLumo_Error::feNone;
    QStringList roomDetails;
    try {
        TZipWriter writer;
        TArchiveWriterSetup setup;
        setup.TempFile = tempFile;
        setup.Compression = fSettings.Compression;
        setup.StoredPassword = fSettings.Password;
        setup.Encryption = fSettings.Encryption;
        setup.ExcludeList = fSettings.ExcludeList;
        // The run's temporary files, the target archive and the storage marker are kept out of the
        // entries.
        setup.ExtraExcludes << storage + kRunTempBasePrefix + QStringLiteral("*") << target
                            << storage + QLatin1String(kStorageMarkerName);
        setup.Split = split;
        setup.SpanSizeMiB = fSettings.SpanningSizeValue;
        setup.Stop = &fFolderZipThread.fAbortZip;
        ConfigureArchiveWriter(writer, setup, fLeftOut);
        // Every entry lies below a top folder of the subfolder's own name.
        writer.SetBaseDir(PathToNative(outcome.RealSource));
        writer.FileMasks().clear();
        // Only the current subfolder's contents are selected, below the source base, so each entry
        // path begins with that subfolder's name.
        writer.FileMasks().push_back(PathToNative(outcome.RealSource + job.Name + kPathDelim + QStringLiteral("*.*")));
        writer.OnFileProgress = [this](TZipWriterBase&, const std::string&, double, TZWProcessOperation,
                                       TZWProgressPhase, bool& cancel) { cancel = Aborted(); };
        writer.OnOverallProgress = [this](TZipWriterBase& w, double progress, TZWProcessOperation, TZWProgressPhase,
                                          bool& cancel) {
            // The run's totals are not known: only this subfolder's are.
            const TZWProgressCounts& counts = w.ProgressCounts();
            // The totals are given as -1 because only this subfolder's counts are known.
            Meter().SetPart({static_cast<qint64>(counts.filesDone), -1, static_cast<qint64>(counts.bytesDone), -1});
            OnProgress(progress, cancel);
        };
        if (fRemote)
            writer.OnFilesSelected = [&](TZipWriterBase&, std::uint64_t entries, std::uint64_t bytes, bool& cancel) {
                // Setting cancel when the room check fails ends the writer; the catch below then
                // reports roomError instead of the writer's own message.
                cancel = !fRemote->RoomForStaging(StagingSizeBound(entries, bytes), roomError, roomDetails);
            };
        // Segments left under the temporary base name are removed first, so old ones are not taken
        // as part of the new set.
        if (split)
            DeleteSplitVolumes(QFileInfo(tempFile).completeBaseName(), storage);
        writer.OpenArchive(TZWOpenMode::omCreate);
        writer.AddFiles();
        writer.SetInMemory(false);
        writer.CloseArchive();
        // Files the writer itself skipped are added to those the setup already reported, which
        // ArchiveOne checks next.
        fLeftOut.AddWritersOwn(writer);
        written = WrittenArchiveOf(writer);
    } catch (const std::exception& error) {
        // A room failure has the first claim on the message. A stop adds no message, as Finish
        // reports it as a cancel.
        if (roomError != TLumo_Error::feNone)
            outcome.Fail(roomError, Quoted(job.Name) + QStringLiteral(": ") + roomDetails.join(QStringLiteral("; ")));
        else if (!Aborted())
            outcome.Fail(TLumo_Error::feArchiving, Quoted(job.Name) + QStringLiteral(": ") +
                                                       QString::fromUtf8(error.what()));
        return false;
    } catch (...) {
        if (!Aborted())
            outcome.Fail(TLumo_Error::feArchiving, Quoted(job.Name));
        return false;
    }
    return true;
}

void TFolderZipThread::RemoveVanished(TRunOutcome& outcome, const std::vector<TFolderZipElement*>& toRemove) {
    if (toRemove.empty())
        return;
    // Marked as changed so Finish saves the rows even if the run fails.
    outcome.StatesChanged = true;
    RunOnMainThread([&, this] {
        auto& elements = fFolderZipThread.fElements;
        // The rows leave the view before erase_if destroys the elements these pointers name. The
        // current element is cleared because it may be one of them.
        fFolderZipThread.RemoveRows(toRemove);
        for (TFolderZipElement* gone : toRemove)
            std::erase_if(elements, [gone](const auto& element) { return element.get() == gone; });
        fFolderZipThread.fCurrentElement = nullptr;
    });
}

void TFolderZipThread::CleanStorage(TRunOutcome& outcome) {
    const QString& storage = outcome.RealStorage;
    if (!QFileInfo(storage).isDir())
        return;
    // The files of a segment swap cut off by a kill may hold the only whole
    // archive: the swap is finished or undone first, and nothing is cleaned
    // while that cannot be done.
    std::string leftoverError;
    if (!archive::RemoveWriterLeftovers(PathToNative(storage), leftoverError)) {
        outcome.Fail(TLumo_Error::feCleanFolder, QString::fromUtf8(leftoverError));
        return;
    }
    QSet<QString> keep;
    RunOnMainThread([&, this] {
        for (const auto& element : fFolderZipThread.fElements) {
            if (element->pZipState == TLumo_FileStatus::flsToDelete)
                continue;
            // The keep set holds the upper-cased archive name of every row not marked to delete.
            // For example, Docs with pSpanCount 2 keeps DOCS.ZIP and its first two segment names.
            keep.insert((element->pFolder + kZipExt).toUpper());
            if (fSettings.SpanningEnabled)
                for (int k = 1; k <= element->pSpanCount; ++k)
                    keep.insert((element->pFolder + SplitVolumeSuffix(k)).toUpper());
        }
    });
    ShowOperation(TLumo_Operation::fsDelete);

    QStringList names;
    // Every entry of the storage folder not in the keep set is collected, including folders and
    // files foreign to this backup.
    const int listError = os::ListFolder(PathToNative(storage), [&](const os::DirEntry& entry) {
        const QString name = PathFromNative(entry.name);
        // The storage folder's marker stays: it proves the folder is this backup's.
        if (!keep.contains(name.toUpper()) && !name.startsWith(QLatin1String(kStorageMarkerName)))
            names << name;
        return true;
    });
    // The names listed before the failure are still removed below; only the error is added.
    if (listError != 0) {
        // What was not seen is not removed either: only the entries listed go.
        outcome.Fail(TLumo_Error::feCleanFolder,
                     Quoted(storage) + QStringLiteral(": ") + QString::fromStdString(os::ListErrorText(listError)));
    }
    for (const QString& name : names) {
        // A stop ends the cleaning at once, and the remaining entries stay.
        if (Aborted())
            return;
        const QString path = storage + name;
        QString why;
        bool removed = false;
        if (fSettings.CleanFolderToTrash) {
            removed = MoveToTrash(path, nullptr, &why);
        } else {
            // A link is removed itself, never what it points to.
            const std::string native = PathToNative(path);
            const os::Status status = QFileInfo(path).isDir() && !QFileInfo(path).isSymLink() ? os::RemoveTree(native)
                                                                                               : os::RemoveFile(native);
            removed = status.ok();
            // The entry that stayed is named when it lies inside the folder.
            if (!removed)
                why = status.error().path == native ? QString::fromStdString(status.error().text)
                                                    : OsErrorText(status.error());
        }
        // A failure whose entry no longer exists is not reported.
        if (!removed && PathTaken(path))
            outcome.Fail(TLumo_Error::feCleanFolder, why.isEmpty() ? Quoted(path) : Quoted(path) + ": " + why);
    }
}

void TFolderZipThread::ShowOperation(TLumo_Operation operation) {
    // The status goes through fNewStatus, which the main-thread call reads when it runs.
    fNewStatus = operation;
    RunOnMainThread([this] { fFolderZipThread.SetOperationState(fNewStatus); });
}

void TFolderZipThread::OnProgress(double progress, bool& cancel) {
    // Even with no new percentage, each callback passes on a stop request and the wanted thread
    // priority.
    cancel = Aborted();
    ApplyWantedPriority();
    if (cancel)
        return;
    // A negative value from the pacer means no update is due yet.
    const int percent = fProgressPacer.Next(progress);
    if (percent < 0)
        return;
    if (!QCoreApplication::instance())
        return;
    const int count = std::max(fArchiveCount, 1);
    double elementDone = percent / 100.0;
    if (fRemote)
        elementDone = (fUploading ? 0.5 : 0.0) + elementDone / 2;
    // For example, with 4 archives, index 2 and 50 percent: (1 + 0.5) / 4 * 100 is 37.5, which
    // lround makes 38, capped at 100.
    const int full = std::min(100, static_cast<int>(std::lround((fArchiveIndex - 1 + elementDone) / count * 100.0)));
    // Not waited for: the worker goes on compressing. Posted calls run in
    // order, so all of them have run before the end routine's call.
    TLumo_FolderZip* fz = &fFolderZipThread;
    PostToMainThread([fz, percent, full] {
        // Posted updates that run after a stop are dropped, so they do not overwrite the progress
        // AbortTask has cleared.
        if (fz->fAbortZip)
            return;
        fz->fProgress = static_cast<quint8>(percent);
        fz->fProgressFull = static_cast<quint8>(std::max(0, full));
        if (fz->fCurrentElement) {
            fz->fCurrentElement->pProgress = static_cast<quint8>(percent);
            fz->UpdateRows({fz->fCurrentElement});
        }
        fz->UpdateProgress();
    });
}

void TFolderZipThread::Finish(TRunOutcome& outcome) {
    // A failure recorded only by AnyFailed, with no error code, still ends as feArchiving, so the
    // run is not shown as a success.
    if (outcome.AnyFailed && outcome.Error == TLumo_Error::feNone)
        outcome.Error = TLumo_Error::feArchiving;
    fNewStatus = TLumo_Operation::fsScriptAfter;
    RunOnMainThread([this, &outcome] {
        TLumo_FolderZip& fz = fFolderZipThread;
        if (!outcome.RealSource.isEmpty())
            fz.fRealSource = outcome.RealSource;
        if (!outcome.RealStorage.isEmpty())
            fz.fRealStorage = outcome.RealStorage;
        fz.fCurrentElement = nullptr;
        fz.fProgress = 0;
        fz.fProgressFull = 0;
        fz.fResultText.clear();
        // A stop is never a success, whatever outcome holds.
        const bool success = !fz.fAbortZip && outcome.Error == TLumo_Error::feNone;
        if (!fOnlyScan) {
            TSaveSettings* saver = fz.Profile() ? &fz.Profile()->Context().Saver() : nullptr;
            if (success)
                fz.fLastActive = Now();
            // The states follow the archives on disk even after a run with an
            // error, so that a program that ends before the next save does not
            // archive again what is already in place.
            if (saver && (success || outcome.StatesChanged))
                saver->AddNewTask(TSaveSetType::stZipFileversion, fz.fUID);
            // The profile is saved only after a full success, which is also the only case that
            // sets fLastActive.
            if (saver && success)
                saver->AddNewTask(TSaveSetType::stProfile, fz.fUID);
        }
        fz.SetOperationState(fNewStatus);
    });
    // The after-scripts run outside the main thread, between the two result calls, and only for a
    // real run that was not stopped.
    if (!Aborted() && !fOnlyScan)
        RunProfileScripts(false);
    fNewStatus = TLumo_Operation::fsNone;
    RunOnMainThread([this, &outcome] {
        TLumo_FolderZip& fz = fFolderZipThread;
        // A stop wins over whatever the run recorded.
        fz.fLastError = fz.fAbortZip ? TLumo_Error::feCanceledByUser : outcome.Error;
        // After a stop the details are dropped along with the recorded error.
        fz.fLastErrorDetail = fz.fAbortZip ? QString() : DetailText(outcome.Details);
        fz.SetOperationState(fNewStatus);
        fz.UpdateLastActive();
        fz.RebuildText();
        if (TLumo_BackupProfile* profile = fz.Profile())
            profile->Context().TaskQueue().CurrentRunEnded();
        fz.UpdateNode();
    });
}
