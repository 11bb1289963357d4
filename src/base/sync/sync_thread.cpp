#include "sync/sync_thread.h"

#include "profiles/backup_profile.h"
#include "profiles/engine_events.h"
#include "profiles/engine_questions.h"
#include "profiles/engine_services.h"
#include "profiles/storage_marker.h"
#include "profiles/task_queue.h"
#include "settings/save_settings.h"
#include "sync/sync_task.h"
#include "sync/sync_ui_batch.h"
#include "util/drives.h"
#include "util/main_thread.h"
#include "util/mega_scan.h"
#include "util/native_path.h"
#include "util/os_error_text.h"
#include "util/path_delim.h"
#include "util/path_rule.h"
#include "util/trash.h"

#include "lang/language.h"
#include "profiles/task_texts.h"
#include "util/text_format.h"

#include <algorithm>
#include <optional>
#include <set>
#include <thread>

namespace {

constexpr qint64 kMiB = 1048576;

QString AnalysisResultText(const TSyncRunResults& counts) {
    QString text = LngText(Lng::lng_Global_SyncAnalysisResult);
    text = FillPlaceholder(text, QLatin1StringView("%d"), QString::number(counts.fResultAllNewFiles));
    text = FillPlaceholder(text, QLatin1StringView("%s"), SizeToText(counts.fResultAllNewFilesSize));
    text = FillPlaceholder(text, QLatin1StringView("%d"), QString::number(counts.fResultToDeleteFiles));
    text = FillPlaceholder(text, QLatin1StringView("%s"), SizeToText(counts.fResultToDeleteFilesSize));
    return text;
}

} // namespace

TSyncThread::TSyncThread(TLumo_Sync& task, bool onlyScan, TDeletionConsent consent)
    : TEngineThread(task.Profile()), fTask(task), fProfile(*task.Profile()), fContext(task.Profile()->Context()),
      fOnlyScan(onlyScan), fConsent(consent), fMegaScan(std::make_unique<TLumo_MegaScan>()),
      fStorageScan(std::make_unique<TLumo_MegaScan>()) {
    static_cast<TSyncRunSettings&>(fSyncThread) = static_cast<const TSyncRunSettings&>(task);
    // A folder's marker belongs to the folder, not to its content: neither
    // copied from a source that is another backup's storage nor deleted.
    fMegaScan->RootMarkerPrefix = QLatin1String(kStorageMarkerName);
    fStorageScan->RootMarkerPrefix = QLatin1String(kStorageMarkerName);
}

TSyncThread::~TSyncThread() = default;

void TSyncThread::AbortTask() {
    fAbortIt = true;
    fMegaScan->AbortIt = true;
    fStorageScan->AbortIt = true;
    // A real error the run already handed over stays: the stop must not hide
    // it (one not handed over yet replaces the stop's when it comes).
    if (fTask.fLastError == TLumo_Error::feNone)
        fTask.fLastError = TLumo_Error::feCanceledByUser;
    StopScripts();
    fTask.fProgress = 0;
    fTask.fProgressFull = 0;
    fTask.fSyncStatus = TLumo_Operation::fsNone;
}

void TSyncThread::PublishStatus(TLumo_Operation status) {
    fNewStatus = status;
    fBatch->Flush();
    RunOnMainThread([this, status, results = fSyncThread.Results()] {
        fTask.TakeRunResults(results);
        fTask.SetSyncStatus(status);
    });
}

void TSyncThread::PublishProgress() {
    ApplyWantedPriority();
    fBatch->Progress(fProgress, fProgressFull, fNowEntry);
}

void TSyncThread::Execute() {
    fBatch = std::make_unique<TSyncUiBatch>(fTask);
    ApplyWantedPriority();
    RunOnMainThread([this] {
        fProfile.SetStatus(TTaskStatus::tsRun);
        if (fTask.fErrorAttempts > 1)
            fTask.fErrorAttempts = 0;
    });

    RunOnMainThread([this] {
        if (fContext.AppClosing)
            return;
        emit fContext.Events().resultRowsCleared(fTask.UID());
        fTask.fResultElements.Clear();
    });
    RunOnMainThread([this] {
        fTask.ResetStat();
        fTask.fResultText.clear();
    });

    PublishStatus(TLumo_Operation::fsScriptBefore);
    if (!Aborted() && !fOnlyScan)
        RunProfileScripts(true);
    PublishStatus(TLumo_Operation::fsAnalys);

    ResolvePairs();
    const TSyncExclusions exclusions = SplitExclusions(fSyncThread.fExcludeList, fAbortIt);
    ScanPairs(exclusions);
    if (!Aborted())
        Compare();
    if (!Aborted())
        GuardMassDeletion();

    if (!fOnlyScan && !Aborted() && !fHeldBack)
        CopyPhase();
    if (!fOnlyScan && !Aborted() && !fHeldBack)
        DeletionPhase();
    EndOfRun();
}

void TSyncThread::ResolvePairs() {
    TSyncRunState& task = fSyncThread;
    for (TSyncElement& pair : task.fElementList) {
        pair.fRealSource = task.fCanUseDriveSourceID && !task.fDiskSourceID.isEmpty()
                               ? RebindPathToDrive(pair.SourceFolder(), task.fDiskSourceID)
                               : pair.SourceFolder();
        pair.fRealStorage = task.fCanUseDriveStorageID && !task.fDiskStorageID.isEmpty()
                                ? RebindPathToDrive(pair.StorageFolder(), task.fDiskStorageID)
                                : pair.StorageFolder();
    }
}

// A source inside its storage (or the reverse) would have the run delete or
// copy its own output; such a profile does not run at all.
bool TSyncThread::RootsOverlapAnywhere() {
    for (const TSyncElement& pair : fSyncThread.fElementList)
        if (!pair.fRealSource.isEmpty() && !pair.fRealStorage.isEmpty() &&
            RootsOverlap(pair.fRealSource, pair.fRealStorage))
            fProblems << pair.fRealSource + QStringLiteral(" <-> ") + pair.fRealStorage;
    if (fProblems.isEmpty())
        return false;
    for (TSyncElement& pair : fSyncThread.fElementList)
        pair.fSkipIt = true;
    fSyncThread.fLastError = TLumo_Error::feOverlappingFolders;
    return true;
}

bool TSyncThread::StorageAdmitted() {
    QList<TStorageFolder> folders;
    for (const TSyncElement& pair : fSyncThread.fElementList)
        folders.push_back({pair.StorageFolder(), pair.fRealStorage});
    if (StorageGate().Admit(folders, fOnlyScan, fAbortIt, fSyncThread.fLastError, fProblems))
        return true;
    // Nothing is listed, made or changed, and no last run is recorded.
    for (TSyncElement& pair : fSyncThread.fElementList)
        pair.fSkipIt = true;
    fHeldBack = true;
    return false;
}

void TSyncThread::ScanPairs(const TSyncExclusions& exclusions) {
    TSyncRunState& task = fSyncThread;
    if (RootsOverlapAnywhere() || !StorageAdmitted())
        return;
    std::set<QString> present, missing;
    // Each volume is asked at most once per run.
    auto driveReady = [&](const QString& folder) {
        const QString volume = MountPointOf(folder);
        if (volume.isEmpty() || missing.count(volume))
            return false;
        if (present.count(volume))
            return true;
        const bool ready = IsDriveReady(folder);
        (ready ? present : missing).insert(volume);
        return ready;
    };

    qint32 ordinal = -1;
    for (TSyncElement& pair : task.fElementList) {
        if (Aborted())
            break;
        TLumo_Error error = TLumo_Error::feNone;
        // A folder that breaks the path rule (a settings file edited by hand)
        // is never scanned: the system would cut or read its name otherwise.
        if (PathFault(pair.fRealSource) != TPathFault::pfNone || PathFault(pair.fRealStorage) != TPathFault::pfNone) {
            error = TLumo_Error::feSourceElements;
            fProblems << QStringLiteral("\"%1\" -> \"%2\"")
                             .arg(VisiblePath(pair.SourceFolder()), VisiblePath(pair.StorageFolder()));
        } else {
            ++ordinal;
            if (!driveReady(pair.fRealSource) || !driveReady(pair.fRealStorage)) {
                error = TLumo_Error::feNoDisk;
                fProblems << (driveReady(pair.fRealSource) ? pair.fRealStorage : pair.fRealSource);
            } else if (QString why; !EntryExists(pair.fRealSource, true, &why)) {
                error = TLumo_Error::feSourceFilesFolder;
                fProblems << (why.isEmpty() ? pair.fRealSource : why);
            } else if (RootExcludedByOwnPath(pair.fRealSource, exclusions.Fragments) ||
                     RootExcludedByOwnPath(pair.fRealStorage, exclusions.Fragments)) {
                error = TLumo_Error::feRootExcluded;
                fProblems << pair.fRealSource;
            }
        }
        if (error != TLumo_Error::feNone) {
            pair.fSkipIt = true;
            task.fLastError = error;
            continue;
        }
        pair.fSkipIt = false;
        TPairScan& scan = fScans.emplace_back();
        scan.pair = &pair;
        scan.listIndex = ordinal;
        scan.sourceRoot = pair.fRealSource;
        scan.storageRoot = pair.fRealStorage;
        ScanPair(scan, exclusions);
        fPairDeletions.push_back({ordinal, pair.fRealStorage, 0, static_cast<qint64>(scan.storage.Entries.size())});
        TakeScanFindings(scan.source, pair.fRealStorage, false);
        TakeScanFindings(scan.storage, pair.fRealSource, true);
        scan.source.Failures.clear();
        scan.source.Leftovers.clear();
        scan.storage.Failures.clear();
        scan.storage.Leftovers.clear();
    }
}

void TSyncThread::ScanPair(TPairScan& scan, const TSyncExclusions& exclusions) {
    TSyncRunState& task = fSyncThread;
    qint64 limit = 0;
    if (task.fSkipBigFiles) {
        task.fBigFileSize = std::min(task.fBigFileSize, TLumo_Sync::kMaxBigFileSize);
        limit = static_cast<qint64>(task.fBigFileSize) * kMiB;
    }
    const bool skipHidden = task.fSkipHiddenSystem;
    // Lines naming one entry of this pair, by either side's folder.
    const TSyncElement& pair = *scan.pair;
    const TExactEntries exact = ExactEntriesOfPair(
        exclusions.Exact, {pair.SourceFolder(), pair.StorageFolder(), pair.fRealSource, pair.fRealStorage});
    fMegaScan->ExactExcluded = exact;
    fStorageScan->ExactExcluded = exact;
    {
        // The storage side is listed on a second thread while this one lists
        // the source: on separate disks both wait for their own, on one disk
        // the two listings still overlap their system calls.
        std::jthread storageSide([&] {
            // The storage listing also finds the temporary files a stopped run left there.
            fStorageScan->LeftoverPrefix = QString::fromLatin1(kSyncTempPrefix);
            fStorageScan->ListTree(scan.storageRoot, exclusions.Masks, exclusions.Fragments, limit, skipHidden,
                                   scan.storage);
        });
        fMegaScan->ListTree(scan.sourceRoot, exclusions.Masks, exclusions.Fragments, limit, skipHidden, scan.source);
    }
    if (Aborted()) {
        scan.source.Clear();
        scan.storage.Clear();
    }
}

void TSyncThread::TakeScanFindings(const TLumo_ScanListing& listing, const QString& otherRoot, bool storageSide) {
    KeepCounterpartsOfFailures(listing.Failures, otherRoot, storageSide ? fKeptSource : fKeptStorage, fProblems);
    if (!listing.Failures.empty())
        fSyncThread.fLastError = TLumo_Error::feFolderNotListed;
    if (!fOnlyScan && !listing.Leftovers.isEmpty() && !Aborted()) {
        const qsizetype before = fProblems.size();
        RemoveLeftovers(listing.Leftovers, fProblems);
        if (fProblems.size() != before)
            fSyncThread.fLastError = TLumo_Error::feDelete;
    }
}

void TSyncThread::Compare() {
    TSyncRunState& task = fSyncThread;
    // The end of the update batch goes out whenever its begin did, closing or not.
    bool begun = false;
    RunOnMainThread([this, &begun] {
        begun = !fContext.AppClosing;
        if (begun)
            emit fContext.Events().resultUpdateBegun(fTask.UID());
    });
    KeepNestedStorages(task.fElementList, fKeptStorage);
    CompareScans(fScans, fKeptSource, fKeptStorage, task.fCheckDateAndSize, fAbortIt, fSourceList, fStorageList,
                 task.fKeepMetadata);

    qint64 deleteCount = 0, deleteSize = 0;
    if (!Aborted()) {
        task.fResultToDeleteFilesSize = 0;
        for (TRunEntry& entry : fStorageList) {
            entry.SetStatus(TLumo_FileStatus::flsToDelete);
            ++deleteCount;
            deleteSize += fScans[entry.Scan].storage.Entries[entry.Entry].Size;
        }
        task.fResultToDeleteFiles = deleteCount;
        task.fResultToDeleteFilesSize = deleteSize;
    } else {
        fStorageList.clear();
    }

    qint64 newCount = 0, newSize = 0, modifiedCount = 0, modifiedSize = 0;
    for (const TRunEntry& entry : fSourceList) {
        // A change of metadata alone copies no content.
        const qint64 size = entry.MetaOnly ? 0 : fScans[entry.Scan].source.Entries[entry.Entry].Size;
        if (entry.Status() == TLumo_FileStatus::flsModified) {
            ++modifiedCount;
            modifiedSize += size;
        } else if (entry.Status() == TLumo_FileStatus::flsNew) {
            ++newCount;
            newSize += size;
        }
    }
    NumberAndListEntries();
    fBatch->Flush();
    RunOnMainThread([this, begun] {
        if (begun)
            emit fContext.Events().resultUpdateEnded(fTask.UID());
    });
    if (Aborted())
        return;
    task.fResultAllNewFilesSize = newSize + modifiedSize;
    task.fResultAllNewFiles = newCount + modifiedCount;
    // The texts come from the language tables, which the main thread may switch;
    // made and stored there, the text never crosses to this thread.
    RunOnMainThread([&task, counts = task.Results()] { task.fResultText = AnalysisResultText(counts); });
}

void TSyncThread::GuardMassDeletion() {
    // Every storage entry still listed here is one the run would delete;
    // the deletions were recorded in scan order, as entries name their scan.
    // Each pair is judged on its own part of its storage folder, which the
    // comparison counted along with the replacements.
    for (const TRunEntry& entry : fStorageList)
        ++fPairDeletions[entry.Scan].ToDelete;
    if (fListings)
        for (std::size_t s = 0; s < fListings->size() && s < fPairDeletions.size(); ++s) {
            const TPairScan::TStorageShare& share = (*fListings)[s].share;
            TPairDeletions& pair = fPairDeletions[s];
            pair.StorageEntries = share.ownEntries;
            pair.StorageFiles = share.ownFiles;
            pair.ToReplace = share.replaced;
            pair.ToEmpty = share.emptied;
        }
    const TMassDeletionLimits& limits = fSyncThread.fMassDeletion;
    const std::vector<TPairDeletions> held = PairsHeldBack(fPairDeletions, limits);
    if (held.empty() || (!fOnlyScan && fConsent == TDeletionConsent::dcGiven))
        return;
    // The texts come from the language tables, which the main thread may switch.
    QString pairs, detail, analysis, question, notice;
    RunOnMainThread([&] {
        pairs = MassDeletionText(held, limits);
        detail = FillPlaceholder(LngText(Lng::lng_Global_MassDeletionDetail), QLatin1StringView("%s"), pairs);
        analysis = FillPlaceholder(LngText(Lng::lng_Global_MassDeletionAnalysis), QLatin1StringView("%s"), pairs);
        // One pass each, so a title holding "%s" does not take the pairs' text.
        question = FillPlaceholders(LngText(Lng::lng_Global_MassDeletionQuestion), QLatin1StringView("%s"),
                                    {fTask.Title(), pairs});
        notice = FillPlaceholders(LngText(Lng::lng_Global_MassDeletionNotice), QLatin1StringView("%s"),
                                  {fTask.Title(), pairs});
    });
    if (fOnlyScan) {
        // What a run would do is the analysis's finding: the run would be
        // held back, which the analysis reports as its error (the tool's
        // status 1), though it changed nothing either way.
        fSyncThread.fResultText += QStringLiteral("  |  ") + analysis;
        fSyncThread.fLastError = TLumo_Error::feMassDeletion;
        return;
    }
    bool asked = false, confirmed = false;
    if (fConsent == TDeletionConsent::dcAsk) {
        RunOnMainThread([&] {
            IEngineQuestions& questions = fContext.Questions();
            asked = !fContext.AppClosing && !Aborted() && questions.SomeoneAnswers();
            if (asked)
                confirmed = questions.AskYesNo(TEngineQuestion{LngText(Lng::lng_Global_MassDeletionTitle), question,
                                                               false, LngText(Lng::lng_Global_btnContinue),
                                                               LngText(Lng::lng_MF_miStopTask)});
        });
    }
    if (confirmed || Aborted())
        return;
    fHeldBack = true;
    fSyncThread.fLastError = TLumo_Error::feMassDeletion;
    fProblems << detail;
    if (!asked)
        RunOnMainThread([&] {
            if (!fContext.AppClosing)
                emit fContext.Events().notify(LngText(Lng::lng_Global_MassDeletionTitle), notice,
                                              TNotifyKind::nkWarning);
        });
}

void TSyncThread::NumberAndListEntries() {
    // Only what is to copy or delete stays for the rest of the run, and the
    // listings no longer change: from here on the result list shares them.
    KeepOnlyWhatEntriesNeed(fScans, fSourceList, fStorageList);
    fListings = std::make_shared<const TPairScans>(std::move(fScans));
    fScans.clear();
    quint32 id = 0;
    for (TRunList* list : {&fSourceList, &fStorageList})
        for (TRunEntry& entry : *list)
            entry.Id = ++id;
    std::vector<TRunEntry> rows;
    rows.reserve(fSourceList.size() + fStorageList.size());
    rows.insert(rows.end(), fSourceList.begin(), fSourceList.end());
    rows.insert(rows.end(), fStorageList.begin(), fStorageList.end());
    fBatch->AddResults(fListings, std::move(rows));
    RecordChanges();
}

void TSyncThread::RecordChanges() {
    TRunTally& tally = Tally();
    const std::size_t total = fSourceList.size() + fStorageList.size();
    const std::size_t kept = std::min<std::size_t>(total, TRunTally::kChangesKept);
    tally.Changes.reserve(kept);
    // Entries are numbered source side first, as they were listed: change i is entry Id i + 1.
    for (const TRunList* list : {&fSourceList, &fStorageList})
        for (const TRunEntry& entry : *list) {
            if (tally.Changes.size() >= kept)
                break;
            TRunChange change;
            change.Kind = entry.StorageSide                                ? TChangeKind::ckDelete
                          : entry.Status() == TLumo_FileStatus::flsModified ? TChangeKind::ckModified
                                                                             : TChangeKind::ckNew;
            const std::string path = PathToNative(FullPathOf(entry));
            change.Path = QByteArray(path.data(), static_cast<qsizetype>(path.size()));
            tally.Changes.push_back(std::move(change));
        }
    tally.ChangesNotKept = static_cast<qint64>(total - kept);
}

void TSyncThread::SettleChanges() {
    TRunTally& tally = Tally();
    // An analysis, or a run held back, changed nothing: every entry stays planned.
    if (fOnlyScan || fHeldBack)
        return;
    for (TRunChange& change : tally.Changes)
        change.Outcome = TChangeOutcome::coDone;
    // What is still listed was not done: it failed, or the stop came first.
    for (const TRunList* list : {&fSourceList, &fStorageList})
        for (const TRunEntry& entry : *list) {
            if (entry.Done)
                continue;
            if (entry.Error) {
                ++tally.LeftOutFiles;
                const TPairScan& scan = (*fListings)[entry.Scan];
                tally.LeftOutBytes += (entry.StorageSide ? scan.storage : scan.source).Entries[entry.Entry].Size;
            }
            if (entry.Id >= 1 && entry.Id <= tally.Changes.size())
                tally.Changes[entry.Id - 1].Outcome = entry.Error ? TChangeOutcome::coFailed : TChangeOutcome::coPlanned;
        }
}

QString TSyncThread::FullPathOf(const TRunEntry& entry) const {
    return (*fListings)[entry.Scan].Root(entry.StorageSide) + RelativePathOf(*fListings, entry);
}

void TSyncThread::NoteCopyProblem(const QString& why) {
    constexpr qsizetype kCopyProblemsKept = 10;
    if (fCopyProblems++ < kCopyProblemsKept)
        fProblems << why;
}

void TSyncThread::CountCopied(qint64 bytesInFile) {
    const TSyncRunState& task = fSyncThread;
    Meter().SetPart({fFilesCopied, fFilesToCopy, task.fResultAllNewCopied + bytesInFile, task.fResultAllNewFilesSize});
}

void TSyncThread::DropDone(TRunEntry& entry, bool changed) {
    fBatch->RemoveRow(entry);
    entry.Done = true;
    if (!changed)
        return;
    TRunTally& tally = Tally();
    const TPairScan& scan = (*fListings)[entry.Scan];
    if (entry.StorageSide) {
        ++tally.DeletedFiles;
        tally.DeletedBytes += scan.storage.Entries[entry.Entry].Size;
    } else {
        ++tally.CopiedFiles;
        tally.CopiedBytes += scan.source.Entries[entry.Entry].Size;
    }
}

void TSyncThread::CopyPhase() {
    PublishStatus(TLumo_Operation::fsCopy);
    // The analysis counts the new folders with the files; the copy's progress counts files.
    fFilesToCopy = std::count_if(fSourceList.begin(), fSourceList.end(), [this](const TRunEntry& entry) {
        return !(*fListings)[entry.Scan].source.Entries[entry.Entry].IsFolder();
    });
    CountCopied(0);
    // Only the deletion phase asks what was written: a run with nothing to
    // delete records nothing (a first run over a million files would keep a
    // million of them and examine every folder once more).
    fRecordWritten = !fStorageList.empty();
    // Small files go to helper threads, unless the run must record what it
    // wrote, which only the worker does.
    std::optional<TCopyPool> pool;
    if (!fRecordWritten)
        pool.emplace(std::clamp(std::thread::hardware_concurrency(), 1u, 4u), fAbortIt, fSyncThread.fKeepMetadata);
    for (std::size_t i = 0; i < fSourceList.size(); ++i) {
        if (Aborted())
            break;
        TRunEntry& entry = fSourceList[i];
        if (!EnterTargetFolder(entry))
            continue;
        const TLumo_ListedEntry& listed = (*fListings)[entry.Scan].source.Entries[entry.Entry];
        if (listed.IsFolder())
            CopyFolderEntry(entry);
        else if (entry.MetaOnly)
            CopyMetadataEntry(entry);
        // Names of hard links stay on this thread, which links them to their group's first copy.
        else if (pool && listed.Size <= kCopyBlockSize && !listed.SeveralLinks())
            QueueFileEntry(*pool, i);
        else
            CopyFileEntry(entry);
        if (pool)
            TakeFinishedCopies(pool->TakeDone());
    }
    if (pool)
        TakeFinishedCopies(pool->Finish());
    pool.reset();
    fTargetFolder.reset();
    FinishFolders();
    fStorageRoot = os::HeldFolder();
    fTargetPlace = {};
    fRootScan = UINT32_MAX;
    if (!fMetadataNotes.empty()) {
        QStringList notes;
        RunOnMainThread([&] { notes = fMetadataNotes.Texts(); });
        fSyncThread.fResultNotes = notes.join(QStringLiteral("  |  "));
    }
    if (Aborted())
        return;
    // What is left failed: it stays listed with its error.
    bool failed = false;
    for (const TRunEntry& entry : fSourceList)
        failed = failed || !entry.Done;
    std::erase_if(fSourceList, [](const TRunEntry& entry) { return entry.Done; });
    if (failed)
        fSyncThread.fLastError = TLumo_Error::feCopy;
}

bool TSyncThread::EnterTargetFolder(TRunEntry& entry) {
    const TPairScan& scan = (*fListings)[entry.Scan];
    const TLumo_ScanListing& listing = scan.source;
    const std::uint32_t folder = listing.Entries[entry.Entry].Folder;
    // Entries of one source folder follow each other in scan order: its
    // storage folder is entered once for all of them.
    if (fTargetPlace.scan == entry.Scan && fTargetPlace.folder == folder && fTargetFolder && fTargetFolder->ok())
        return true;
    fTargetPlace = {};
    const std::string root = PathToNative(scan.pair->fRealStorage);
    if (fRootScan != entry.Scan || !fStorageRoot.ok()) {
        // The storage folder the user chose may be reached through links, and is made when missing.
        os::MakeFoldersBelow(root, std::string(), &fStorageRoot);
        fRootScan = entry.Scan;
    }
    const std::string below = listing.FolderPath(folder);
    // Source folders come before their content, so the folder was made by
    // its own entry; it is made here only when that failed or was left out.
    struct THolder {
        os::HeldFolder folder;
        std::optional<os::OwnerWriteAccess> access;
    };
    auto holder = std::make_shared<THolder>();
    std::shared_ptr<os::HeldFolder> held(holder, &holder->folder);
    if (!os::OpenFolderBelow(fStorageRoot, below, *held) && !os::MakeFoldersBelow(root, below, held.get())) {
        NoteCopyProblem(PathFromNative(held->path()) + QStringLiteral(": ") + QString::fromStdString(held->errorText()));
        entry.Error = true;
        fBatch->RefreshRow(entry);
        return false;
    }
    // A storage folder that keeps its source's read-only mode is writable
    // while copies go into it (the last one gives the mode back).
    if (fSyncThread.fKeepMetadata) {
        std::string path = held->path();
        path.pop_back();
        holder->access.emplace(path);
    }
    fTargetFolder = std::move(held);
    fTargetPlace = {entry.Scan, folder};
    fSourceFolder = PathToNative(scan.sourceRoot) + below;
    // Another pair may list this folder as stale; it now holds what this run writes.
    if (fRecordWritten)
        fWritten.Add(PathFromNative(fTargetFolder->path()));
    return true;
}

void TSyncThread::CopyFolderEntry(TRunEntry& entry) {
    const TLumo_ScanListing& listing = (*fListings)[entry.Scan].source;
    const std::string name(listing.NameOf(listing.Entries[entry.Entry]));
    const os::HeldFolder& parent = *fTargetFolder;
    const QString target = PathFromNative(parent.path() + name);
    entry.SetStatus(TLumo_FileStatus::flsOk);
    std::string why;
    os::FolderMade made = os::MakeFolderIn(parent, name, why);
    if (made == os::FolderMade::Blocked) {
        // A link (or file) at this path is replaced by the folder, so that
        // nothing below is written through it; source folders come before
        // their content, so a link higher up is gone before anything below.
        made = ClearWayForFolder(target, fSyncThread.fDelToRecycle) ? os::MakeFolderIn(parent, name, why)
                                                                     : os::FolderMade::Blocked;
    }
    if (made == os::FolderMade::Blocked || made == os::FolderMade::Failed) {
        entry.Error = true;
        NoteCopyProblem(target + QStringLiteral(": ") +
                        (made == os::FolderMade::Blocked ? QStringLiteral("an entry in the way could not be removed")
                                                         : QString::fromStdString(why)));
        fBatch->RefreshRow(entry);
        return;
    }
    if (made == os::FolderMade::Made || entry.MetaOnly)
        fFoldersToFinish.push_back(entry);
    if (made == os::FolderMade::Made) {
        if (const os::Status timed = CopyFolderTimesIn(parent, name, fSourceFolder + name); !timed) {
            // The folder exists now, so its row leaves the list; the run still reports the failure.
            NoteCopyProblem(OsErrorText(timed.error()));
            entry.SetStatus(TLumo_FileStatus::flsModified);
            entry.Error = true;
            fSyncThread.fLastError = TLumo_Error::feCopy;
        }
    }
    if (fRecordWritten)
        fWritten.Add(target);
    fNowEntry = &entry;
    DropDone(entry);
    fNowEntry = nullptr;
}

void TSyncThread::CopyFileEntry(TRunEntry& entry) {
    const TLumo_ScanListing& listing = (*fListings)[entry.Scan].source;
    const TLumo_ListedEntry& listed = listing.Entries[entry.Entry];
    const std::string name(listing.NameOf(listed));
    const TLumo_FileStatus kept = entry.Status();
    entry.SetStatus(TLumo_FileStatus::flsActive);
    fNowEntry = &entry;
    fBatch->RefreshRow(entry);

    QString why;
    fNotHeld = 0;
    const bool linked = listed.SeveralLinks() && LinkFileEntry(entry, name);
    const TCopyOutcome outcome =
        linked ? TCopyOutcome::Copied
               : CopyFileInto(
                     *fTargetFolder, fSourceFolder + name, name, listed.Size, fAbortIt,
                     [this, &listed](quint8 percent) {
                         fProgress = percent;
                         PublishProgress();
                         CountCopied(listed.Size * percent / 100);
                     },
                     fRecordWritten ? &fWritten : nullptr, &why, MetadataOptions());
    fMetadataNotes.Add(fNotHeld, (*fListings)[entry.Scan].storageRoot);
    if (!why.isEmpty())
        NoteCopyProblem(why);
    fProgress = 0;
    PublishProgress();
    entry.Error = outcome != TCopyOutcome::Copied;
    entry.SetStatus(kept);

    // A link copies no content.
    AddCopied(linked ? 0 : listed.Size);
    if (entry.Error)
        fBatch->RefreshRow(entry);
    else {
        entry.SetStatus(TLumo_FileStatus::flsOk);
        DropDone(entry);
    }
    fNowEntry = nullptr;
}

TCopyMetadata TSyncThread::MetadataOptions() { return {fSyncThread.fKeepMetadata, &fNotHeld}; }

bool TSyncThread::LinkFileEntry(const TRunEntry& entry, const std::string& name) {
    const TPairScan& scan = (*fListings)[entry.Scan];
    const os::PathStatus source = os::StatusOf(fSourceFolder + name);
    if (source.kind != os::PathKind::File || source.links < 2)
        return false;
    const auto first = scan.linkFirst.find({source.device, source.inode});
    const std::string own = scan.source.FolderPath(scan.source.Entries[entry.Entry].Folder) + name;
    if (first == scan.linkFirst.end() || first->second == own)
        return false;
    // The group's first name was copied before this one (listing order) or
    // was already there; its storage copy is linked only when its size and
    // time show the same content as the source's.
    const std::string& path = first->second;
    const std::size_t slash = path.rfind('/');
    os::HeldFolder folder;
    if (!os::OpenFolderBelow(fStorageRoot, slash == std::string::npos ? std::string() : path.substr(0, slash + 1),
                             folder))
        return false;
    const os::CopyReport report =
        os::LinkIntoFolder(folder, path.substr(slash + 1), source.size, source.modifiedNs, *fTargetFolder, name,
                           kSyncTempPrefix);
    if (report.result != os::CopyResult::Ok)
        return false;
    if (fRecordWritten)
        fWritten.Add(report.device, report.inode);
    return true;
}

void TSyncThread::CopyMetadataEntry(TRunEntry& entry) {
    const TLumo_ScanListing& listing = (*fListings)[entry.Scan].source;
    const std::string name(listing.NameOf(listing.Entries[entry.Entry]));
    fNowEntry = &entry;
    QString why;
    fNotHeld = 0;
    entry.Error = !CopyMetadataInto(*fTargetFolder, fSourceFolder + name, name, MetadataOptions(), &why);
    fMetadataNotes.Add(fNotHeld, (*fListings)[entry.Scan].storageRoot);
    if (!why.isEmpty())
        NoteCopyProblem(why);
    AddCopied(0);
    if (entry.Error) {
        fBatch->RefreshRow(entry);
    } else {
        if (fRecordWritten)
            fWritten.Add(PathFromNative(fTargetFolder->path() + name));
        entry.SetStatus(TLumo_FileStatus::flsOk);
        DropDone(entry);
    }
    fNowEntry = nullptr;
}

void TSyncThread::FinishFolders() {
    std::uint32_t rootScan = UINT32_MAX;
    os::HeldFolder root;
    for (auto it = fFoldersToFinish.rbegin(); it != fFoldersToFinish.rend(); ++it) {
        if (Aborted())
            break;
        const TPairScan& scan = (*fListings)[it->Scan];
        const TLumo_ScanListing& listing = scan.source;
        if (rootScan != it->Scan) {
            root = os::HeldFolder(PathToNative(scan.storageRoot));
            rootScan = it->Scan;
        }
        const TLumo_ListedEntry& listed = listing.Entries[it->Entry];
        const std::string below = listing.FolderPath(listed.Folder);
        const std::string name(listing.NameOf(listed));
        const std::string source = PathToNative(scan.sourceRoot) + below + name;
        os::HeldFolder parent;
        QString why;
        fNotHeld = 0;
        const os::Status opened = os::OpenFolderBelow(root, below, parent);
        bool done = opened && CopyMetadataInto(parent, source, name, MetadataOptions(), &why);
        fMetadataNotes.Add(fNotHeld, scan.storageRoot);
        if (!opened)
            why = OsErrorText(opened.error());
        // The content written into the folder changed its times.
        if (done) {
            const os::Status timed = CopyFolderTimesIn(parent, name, source);
            done = timed.ok();
            if (!done)
                why = OsErrorText(timed.error());
        }
        if (!done) {
            NoteCopyProblem(why.isEmpty() ? PathFromNative(parent.path() + name) : why);
            fSyncThread.fLastError = TLumo_Error::feCopy;
        }
    }
    fFoldersToFinish.clear();
}

void TSyncThread::AddCopied(qint64 size) {
    TSyncRunState& task = fSyncThread;
    task.fResultAllNewCopied += size;
    ++fFilesCopied;
    CountCopied(0);
    fProgressFull = PercentOf(task.fResultAllNewCopied, task.fResultAllNewFilesSize);
    PublishProgress();
}

void TSyncThread::QueueFileEntry(TCopyPool& pool, std::size_t index) {
    const TRunEntry& entry = fSourceList[index];
    const TLumo_ScanListing& listing = (*fListings)[entry.Scan].source;
    const TLumo_ListedEntry& listed = listing.Entries[entry.Entry];
    std::string name(listing.NameOf(listed));
    pool.Submit(TCopyPool::TJob{fTargetFolder, fSourceFolder + name, name, listed.Size, index});
}

void TSyncThread::TakeFinishedCopies(std::vector<TCopyPool::TDone> done) {
    for (TCopyPool::TDone& copy : done) {
        // A copy the stop cut short or never began leaves its entry as it was, not done.
        if (copy.outcome == TCopyOutcome::Stopped)
            continue;
        TRunEntry& entry = fSourceList[copy.index];
        fMetadataNotes.Add(copy.notHeld, (*fListings)[entry.Scan].storageRoot);
        if (!copy.why.isEmpty())
            NoteCopyProblem(copy.why);
        entry.Error = copy.outcome != TCopyOutcome::Copied;
        AddCopied((*fListings)[entry.Scan].source.Entries[entry.Entry].Size);
        if (entry.Error) {
            fBatch->RefreshRow(entry);
        } else {
            entry.SetStatus(TLumo_FileStatus::flsOk);
            DropDone(entry);
        }
    }
}

void TSyncThread::DeletionPhase() {
    PublishStatus(TLumo_Operation::fsDelete);
    // An entry that names an object this run has just written (a rename that
    // changed only letter case on a volume that ignores case) is not deleted.
    if (!fWritten.empty()) {
        for (TRunEntry& entry : fStorageList)
            if (fWritten.Contains(FullPathOf(entry)))
                DropDone(entry, false);
        std::erase_if(fStorageList, [](const TRunEntry& entry) { return entry.Done; });
    }
    if (fSyncThread.fDelToRecycle)
        DeleteToTrash();
    else
        DeleteForGoodPhase();
}

void TSyncThread::DeleteToTrash() {
    QStringList folders, files;
    for (const TRunEntry& entry : fStorageList)
        (fListings->at(entry.Scan).storage.Entries[entry.Entry].IsFolder() ? folders : files) << FullPathOf(entry);
    if (!Aborted()) {
        for (const QString& path : OutermostPaths(folders, files, fAbortIt)) {
            if (Aborted())
                break;
            QString why;
            if (!MoveEntryToTrash(path, &why)) {
                fSyncThread.fLastError = TLumo_Error::feDelete;
                fProblems << why;
            }
        }
    }
    VerifyDeletions(false);
}

void TSyncThread::DeleteForGoodPhase() { VerifyDeletions(true); }

void TSyncThread::VerifyDeletions(bool deleteNow) {
    const qint64 n = static_cast<qint64>(fStorageList.size());
    qint64 k = 0;
    for (auto it = fStorageList.rbegin(); it != fStorageList.rend(); ++it) {
        if (Aborted())
            break;
        ++k;
        fProgress = 0;
        fProgressFull = PercentOf(k, n);
        PublishProgress();
        TRunEntry& t = *it;
        const bool isFolder = fListings->at(t.Scan).storage.Entries[t.Entry].IsFolder();
        const QString path = FullPathOf(t);
        QString why;
        t.Error = deleteNow ? !DeleteForGood(path, isFolder, &why) : !EntryGone(path, isFolder, &why);
        if (!why.isEmpty())
            fProblems << why;
        fNowEntry = &t;
        if (t.Error) {
            fSyncThread.fLastError = TLumo_Error::feDelete;
            fBatch->RefreshRow(t);
        } else {
            DropDone(t);
        }
        fNowEntry = nullptr;
    }
    std::erase_if(fStorageList, [](const TRunEntry& entry) { return entry.Done; });
}

void TSyncThread::EndOfRun() {
    TSyncRunState& task = fSyncThread;
    fBatch->Flush();
    if (Aborted()) {
        // A stopped run leaves no statistics, but a real error it had stays.
        TSyncRunResults kept;
        kept.fLastError = task.fLastError;
        static_cast<TSyncRunResults&>(task) = kept;
        RunOnMainThread([this, error = task.fLastError] {
            fTask.ResetStat();
            fTask.fLastError = error;
        });
    } else if (!fOnlyScan && !fHeldBack) {
        StorageGate().MarkAfterRun(fProblems);
        RunOnMainThread([this] {
            fTask.fLastActive = Now();
            fContext.Saver().AddNewTask(TSaveSetType::stProfile, fTask.UID());
        });
    }
    if (!fProblems.isEmpty())
        RunOnMainThread([this, detail = fProblems.join(QStringLiteral("; "))] { fTask.fLastErrorDetail = detail; });
    if (fListings)
        SettleChanges();
    // Only the findings go: AbortTask may still reach the scanner during the
    // after-scripts, so the scanner itself lives as long as this worker.
    fMegaScan->CleanResult();
    fScans.clear();
    fSourceList.clear();
    fStorageList.clear();
    fListings.reset();

    fProgress = 0;
    fProgressFull = 0;
    fNowEntry = nullptr;
    PublishStatus(fNewStatus);
    PublishProgress();
    fBatch->Flush();

    if (!fOnlyScan) {
        const QString keptText = task.fResultText;
        task.fResultText.clear();
        PublishStatus(TLumo_Operation::fsScriptAfter);
        if (!Aborted()) {
            RunProfileScripts(false);
            task.fResultText = keptText;
        }
    }
    fBatch->Flush();
    RunOnMainThread([this, results = task.Results(), pairs = task.fElementList] {
        fTask.TakeRunResults(results);
        // The resolved folders and skip marks of this run; the pairs cannot
        // have changed meanwhile, as a busy profile takes no new settings.
        if (pairs.size() == fTask.fElementList.size()) {
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                fTask.fElementList[i].fRealSource = pairs[i].fRealSource;
                fTask.fElementList[i].fRealStorage = pairs[i].fRealStorage;
                fTask.fElementList[i].fSkipIt = pairs[i].fSkipIt;
            }
        }
        if (!fContext.AppClosing)
            fTask.SetSyncStatus(TLumo_Operation::fsNone);
        if (!fContext.TaskQueue().IsEmpty())
            EndRoutine();
    });
}

void TSyncThread::EndRoutine() {
    TLumo_Sync& task = fTask;
    TTaskQueue& queue = fContext.TaskQueue();
    if (Aborted()) {
        // A stopped run is no failure: the stop's own error goes and the
        // automatic retry does not count it.
        if (task.fLastError == TLumo_Error::feCanceledByUser) {
            task.fLastError = TLumo_Error::feNone;
            task.fLastErrorDetail.clear();
        }
    } else if (task.fLastError != TLumo_Error::feNone) {
        ++task.fErrorAttempts;
    }
    task.UpdateLastActive();
    // Reset before Finished: its retry rule may queue the profile again, and
    // that queued state must stay.
    task.fProgress = 0;
    task.fProgressFull = 0;
    task.SetSyncStatus(TLumo_Operation::fsNone);
    queue.CurrentRunEnded();
    task.UpdateNode();
}

void RegisterSyncEngine(TTaskQueue& queue) {
    queue.SetEngineStart(TBackupClass::bcSync, [](TBackupTask& task) { task.Profile().Task().StartRun(task); });
}
