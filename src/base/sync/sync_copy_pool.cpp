#include "sync/sync_copy_pool.h"

namespace {

// Enough to keep every helper busy while the worker makes the next folders.
constexpr std::size_t kQueued = 64;

} // namespace

TCopyPool::TCopyPool(unsigned threads, const std::atomic<bool>& stop) : fStop(stop) {
    for (unsigned i = 0; i < threads; ++i)
        fThreads.emplace_back([this] { Work(); });
}

TCopyPool::~TCopyPool() {
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fClosing = true;
        fQueue.clear();
    }
    fChanged.notify_all();
    for (std::thread& thread : fThreads)
        thread.join();
}

void TCopyPool::Submit(TJob job) {
    std::unique_lock<std::mutex> lock(fMutex);
    fChanged.wait(lock, [this] { return fQueue.size() < kQueued; });
    fQueue.push_back(std::move(job));
    lock.unlock();
    fChanged.notify_all();
}

std::vector<TCopyPool::TDone> TCopyPool::TakeDone() {
    std::lock_guard<std::mutex> lock(fMutex);
    return std::exchange(fDone, {});
}

std::vector<TCopyPool::TDone> TCopyPool::Finish() {
    std::unique_lock<std::mutex> lock(fMutex);
    fChanged.wait(lock, [this] { return fQueue.empty() && fBusy == 0; });
    return std::exchange(fDone, {});
}

void TCopyPool::Work() {
    std::unique_lock<std::mutex> lock(fMutex);
    for (;;) {
        fChanged.wait(lock, [this] { return fClosing || !fQueue.empty(); });
        if (fQueue.empty())
            return;
        TJob job = std::move(fQueue.front());
        fQueue.pop_front();
        ++fBusy;
        lock.unlock();
        fChanged.notify_all();
        TDone done;
        done.index = job.index;
        // After a stop the copies still queued are not begun.
        done.outcome = fStop.load(std::memory_order_relaxed)
                           ? TCopyOutcome::Stopped
                           : CopyFileInto(*job.folder, job.source, job.name, job.size, fStop, {}, nullptr, &done.why);
        job = TJob{};
        lock.lock();
        --fBusy;
        fDone.push_back(std::move(done));
        fChanged.notify_all();
    }
}
