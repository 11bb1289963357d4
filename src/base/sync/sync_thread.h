#pragma once

#include "profiles/engine_thread.h"
#include "profiles/enums.h"
#include "profiles/task_queue.h"
#include "sync/mass_deletion_guard.h"
#include "sync/sync_analysis.h"
#include "sync/sync_copy.h"
#include "sync/sync_copy_pool.h"
#include "sync/sync_metadata_notes.h"
#include "sync/sync_run_state.h"

#include <atomic>
#include <memory>

class TEngineServices;
class TLumo_BackupProfile;
class TLumo_Sync;
class TLumo_MegaScan;
class TSyncUiBatch;

// The worker of one sync run: before-scripts, analysis of every folder pair,
// then (unless analysis only) copying and deleting, the after-scripts and the
// end routine on the main thread. It works on its own copy of the settings
// and its own results, and hands those to the task object by value in its
// calls on the main thread; the result list gets rows of its own over the
// run's listings, which the two share once the analysis is done.
class TSyncThread : public TEngineThread {
    Q_OBJECT
public:
    // Takes a copy of the task object's settings and script lists; call on the main thread.
    TSyncThread(TLumo_Sync& task, bool onlyScan, TDeletionConsent consent = TDeletionConsent::dcAsk);
    ~TSyncThread() override;

    void AbortTask() override;

protected:
    void run() override { Execute(); }

private:
    void Execute();
    void PublishStatus(TLumo_Operation status);
    void PublishProgress();

    void ResolvePairs();
    void ScanPairs(const TSyncExclusions& exclusions);
    bool RootsOverlapAnywhere();
    // The storage folders are the backup's own (or new): false, every pair
    // skipped, when one is not.
    bool StorageAdmitted();
    void ScanPair(TPairScan& scan, const TSyncExclusions& exclusions);
    void TakeScanFindings(const TLumo_ScanListing& listing, const QString& otherRoot, bool storageSide);
    void Compare();
    void NumberAndListEntries();
    // Between the analysis and the first change: a run that would delete
    // most of a storage folder is held back unless its deletions are
    // confirmed; an analysis says that a run would be.
    void GuardMassDeletion();
    void CopyPhase();
    // Holds open the storage folder of the source folder that holds entry
    // (made when missing); false, with the entry marked, when it cannot be.
    bool EnterTargetFolder(TRunEntry& entry);
    void CopyFolderEntry(TRunEntry& entry);
    void CopyFileEntry(TRunEntry& entry);
    // A name of a group of hard links whose group's storage file exists is
    // made a link to it; false when it must be copied instead.
    bool LinkFileEntry(const TRunEntry& entry, const std::string& name);
    // Gives an entry equal in content the source's metadata.
    void CopyMetadataEntry(TRunEntry& entry);
    // Folders take their metadata and times once their content is written,
    // deepest first, so that a read-only one was still writable for it.
    void FinishFolders();
    TCopyMetadata MetadataOptions();
    // Hands a small file to the copy pool.
    void QueueFileEntry(TCopyPool& pool, std::size_t index);
    // Takes over the pool's finished copies: rows, errors and statistics.
    void TakeFinishedCopies(std::vector<TCopyPool::TDone> done);
    // What every copied file adds to the statistics and the overall progress.
    void AddCopied(qint64 size);
    QString FullPathOf(const TRunEntry& entry) const;
    void DeletionPhase();
    void DeleteToTrash();
    void DeleteForGoodPhase();
    void VerifyDeletions(bool deleteNow);
    void EndOfRun();
    void EndRoutine();
    bool Aborted() const { return fAbortIt.load(std::memory_order_relaxed); }
    // Takes a done entry's row out of the result list and marks it done;
    // counted as copied or deleted unless the run did nothing to it.
    void DropDone(TRunEntry& entry, bool changed = true);
    // The history's view of the run: the first entries the analysis found
    // (kind and full path), then at the end what became of them and what
    // the run left out.
    void RecordChanges();
    void SettleChanges();
    // Keeps the cause of a failed copy for the run's error text; after the
    // first few the rest are left to the rows, which stay listed with their error.
    void NoteCopyProblem(const QString& why);
    // The copy phase's files and bytes for whoever shows progress, with
    // bytesInFile of the file being copied.
    void CountCopied(qint64 bytesInFile);

    // The task object, the profile and the context: main thread only (inside RunOnMainThread).
    TLumo_Sync& fTask;
    TLumo_BackupProfile& fProfile;
    TEngineServices& fContext;
    // The run's settings and results; the worker's alone.
    TSyncRunState fSyncThread;
    TLumo_Operation fNewStatus = TLumo_Operation::fsNone;
    quint8 fProgress = 0;
    quint8 fProgressFull = 0;
    std::atomic<bool> fAbortIt{false};
    bool fOnlyScan;
    const TDeletionConsent fConsent;
    // Each scanned pair's storage entries, then what the analysis would delete
    // of them; in scan order, as TRunEntry::Scan counts.
    std::vector<TPairDeletions> fPairDeletions;
    // The mass-deletion guard or the storage check stopped the run: nothing
    // is changed and no last run is recorded.
    bool fHeldBack = false;
    const TRunEntry* fNowEntry = nullptr;
    // The scanners of the two sides of a pair, which are listed at the same time.
    std::unique_ptr<TLumo_MegaScan> fMegaScan;
    std::unique_ptr<TLumo_MegaScan> fStorageScan;

    // Run data: the listings of the analysis, shared with the result list
    // once it is done (fListings), and what is to copy and delete in them.
    TPairScans fScans;
    std::shared_ptr<const TPairScans> fListings;
    TRunList fSourceList;
    TRunList fStorageList;
    std::unique_ptr<TSyncUiBatch> fBatch;
    TWrittenObjects fWritten;
    bool fRecordWritten = true;
    // The storage folder the entries being copied go into, held open while
    // the entries of one source folder follow each other, and the storage
    // root it was opened from (of the pair fRootScan).
    struct TTargetPlace {
        std::uint32_t scan = UINT32_MAX;
        std::uint32_t folder = UINT32_MAX;
    };
    TTargetPlace fTargetPlace;
    // Shared with the copies queued in the pool, which keep it open.
    std::shared_ptr<os::HeldFolder> fTargetFolder;
    std::string fSourceFolder; // the source folder of fTargetPlace, native, ending with the separator
    std::uint32_t fRootScan = UINT32_MAX;
    os::HeldFolder fStorageRoot;
    // The folders made or changed by the copy phase, for FinishFolders.
    std::vector<TRunEntry> fFoldersToFinish;
    unsigned fNotHeld = 0; // kMeta* bits of the entry being copied
    TMetadataNotes fMetadataNotes;
    qsizetype fCopyProblems = 0;
    qint64 fFilesToCopy = 0;
    qint64 fFilesCopied = 0;
    // What the analysis must leave alone, and the texts naming why.
    TKeptTrees fKeptSource;
    TKeptTrees fKeptStorage;
    QStringList fProblems;
};

// Registers the sync engine's start routine with the context's task queue.
class TTaskQueue;
void RegisterSyncEngine(TTaskQueue& queue);
