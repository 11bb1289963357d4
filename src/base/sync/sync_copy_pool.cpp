#include "sync/sync_copy_pool.h"

namespace {

// Batches waiting for a helper: enough to keep every helper busy while the
// worker makes the next folders.
constexpr std::size_t kQueuedBatches = 4;
// A batch ends at this many copies, or where the folder changes once it
// holds kFolderBatch: a folder's files stay together, and folders of a few
// files each still share a hand-over.
constexpr std::size_t kMaxBatch = 64;
constexpr std::size_t kFolderBatch = 8;

} // namespace

TCopyPool::TCopyPool(unsigned threads, const std::atomic<bool>& stop, bool keepMetadata)
    : fStop(stop), fKeepMetadata(keepMetadata) {
    for (unsigned i = 0; i < threads; ++i)
        fThreads.emplace_back([this] { Work(); });
}

TCopyPool::~TCopyPool() {
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fClosing = true;
        fQueue.clear();
    }
    fWork.notify_all();
    for (std::thread& thread : fThreads)
        thread.join();
}

void TCopyPool::Submit(TJob job) {
    if (!fForming.empty() && (fForming.size() >= kMaxBatch ||
                              (fForming.size() >= kFolderBatch && fForming.back().folder != job.folder)))
        Hand(std::exchange(fForming, {}));
    fForming.push_back(std::move(job));
}

void TCopyPool::Hand(TBatch batch) {
    std::unique_lock<std::mutex> lock(fMutex);
    fWorkerWaits = true;
    fRoom.wait(lock, [this] { return fQueue.size() < kQueuedBatches; });
    fWorkerWaits = false;
    fQueue.push_back(std::move(batch));
    lock.unlock();
    fWork.notify_one();
}

std::vector<TCopyPool::TDone> TCopyPool::TakeDone() {
    std::lock_guard<std::mutex> lock(fMutex);
    return std::exchange(fDone, {});
}

std::vector<TCopyPool::TDone> TCopyPool::Finish() {
    if (!fForming.empty())
        Hand(std::exchange(fForming, {}));
    std::unique_lock<std::mutex> lock(fMutex);
    fWorkerWaits = true;
    fRoom.wait(lock, [this] { return fQueue.empty() && fBusy == 0; });
    fWorkerWaits = false;
    return std::exchange(fDone, {});
}

void TCopyPool::Work() {
    std::unique_lock<std::mutex> lock(fMutex);
    for (;;) {
        fWork.wait(lock, [this] { return fClosing || !fQueue.empty(); });
        if (fQueue.empty())
            return;
        TBatch batch = std::move(fQueue.front());
        fQueue.pop_front();
        ++fBusy;
        // Only the worker ever waits for room; it is woken only when it does.
        if (fWorkerWaits)
            fRoom.notify_one();
        lock.unlock();
        std::vector<TDone> finished;
        finished.reserve(batch.size());
        for (TJob& job : batch) {
            TDone done;
            done.index = job.index;
            // After a stop the copies still queued are not begun.
            done.outcome = fStop.load(std::memory_order_relaxed)
                               ? TCopyOutcome::Stopped
                               : CopyFileInto(*job.folder, job.source, job.name, job.size, fStop, {}, nullptr,
                                              &done.why, {fKeepMetadata, &done.notHeld});
            finished.push_back(std::move(done));
        }
        batch.clear(); // the folders are let go before the batch counts as done
        lock.lock();
        --fBusy;
        fDone.insert(fDone.end(), std::make_move_iterator(finished.begin()), std::make_move_iterator(finished.end()));
        if (fWorkerWaits)
            fRoom.notify_one();
    }
}
