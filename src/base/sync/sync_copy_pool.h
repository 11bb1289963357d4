#pragma once

#include "os/file_ops.h"
#include "sync/sync_copy.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Copies small files on helper threads while the run's worker goes on with
// the entries after them. A first run over many small files spends nearly
// all its time in the file system's calls, which then overlap, as the
// processes of a copying tool overlap theirs. The worker keeps everything
// else: folders, large files (with their progress), rows and statistics.
class TCopyPool {
public:
    struct TJob {
        std::shared_ptr<const os::HeldFolder> folder; // held open until the copy is done
        std::string source;                           // native path of the source file
        std::string name;                             // the copy's name in folder
        qint64 size = 0;
        std::size_t index = 0;                        // the caller's number for the entry
    };
    struct TDone {
        std::size_t index = 0;
        TCopyOutcome outcome = TCopyOutcome::Failed;
        QString why;
        unsigned notHeld = 0; // kMeta* kinds of metadata the storage could not hold
    };

    // stop is polled as in CopyFileInto; it must outlive the pool. With
    // keepMetadata the copies carry owner, mode, ACLs and attributes.
    TCopyPool(unsigned threads, const std::atomic<bool>& stop, bool keepMetadata = false);
    // Waits for the copies under way; the ones not started are dropped.
    ~TCopyPool();
    TCopyPool(const TCopyPool&) = delete;
    TCopyPool& operator=(const TCopyPool&) = delete;

    // Queues a copy. Copies are handed to the helpers in batches, a folder's
    // files together where they are many, so that each hand-over wakes one
    // thread for many files and two helpers seldom write into one folder at
    // once (they would wait on each other's locks of it). Waits while the
    // queue is full: it holds only a few batches, so that few folders stay open.
    void Submit(TJob job);
    // The copies finished since the last call, in the order they finished.
    std::vector<TDone> TakeDone();
    // Hands over the batch begun, waits until every queued copy is finished
    // and hands them all over.
    std::vector<TDone> Finish();

private:
    using TBatch = std::vector<TJob>;
    void Hand(TBatch batch);
    void Work();

    const std::atomic<bool>& fStop;
    const bool fKeepMetadata;
    TBatch fForming; // the worker's alone, not yet handed over
    std::mutex fMutex;
    std::condition_variable fWork; // a batch was queued, or the pool closes
    std::condition_variable fRoom; // the queue has room again, or all is done
    std::deque<TBatch> fQueue;
    std::vector<TDone> fDone;
    std::size_t fBusy = 0;
    bool fWorkerWaits = false;
    bool fClosing = false;
    std::vector<std::thread> fThreads;
};
