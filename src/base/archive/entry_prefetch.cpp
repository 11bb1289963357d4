/*
 * A worker thread started in the constructor walks the entry list in order. For each entry small
 * enough to hold, it inflates and checks the entry through an EntryChecker over the archive's
 * segments, then appends the result to a queue under one mutex. Take consumes that queue on the
 * caller's thread. Both sides share fReady, fHeld, fWanted and fQuit, and every change is
 * announced on fChanged so the other side can wake. The worker ends when the caller's stop flag is
 * set, when the destructor raises fQuit, or after the last entry.
 */
#include "archive/entry_prefetch.h"

#include "archive/segmented_input.h"

namespace archive {

EntryPrefetch::EntryPrefetch(std::vector<std::string> files, std::string password, std::vector<CentralEntry> entries,
                             const std::atomic<bool>* stop)
    : fFiles(std::move(files)), fPassword(std::move(password)), fEntries(std::move(entries)), fStop(stop) {
    // Started in the body, after every member is initialised, because Work reads them all at once.
    fWorker = std::thread([this] { Work(); });
}

EntryPrefetch::~EntryPrefetch() {
    {
        std::lock_guard lock(fMutex);
        // Set under the lock so the worker's wait predicate and its quit lambda both see it; join
        // then waits until Work has returned.
        fQuit = true;
    }
    fChanged.notify_all();
    fWorker.join();
}

EntryPrefetch::Entry EntryPrefetch::Take(std::size_t position) {
    std::unique_lock lock(fMutex);
    fWanted = position;
    fChanged.notify_all();
    for (;;) {
        // Entries before position that were never taken are released here, lowering fHeld and
        // waking a worker blocked by the kHeldAhead budget.
        while (!fReady.empty() && fReady.front().first < position) {
            fHeld -= fReady.front().second.data.size();
            fReady.pop_front();
            fChanged.notify_all();
        }
        if (!fReady.empty() && fReady.front().first == position) {
            Entry entry = std::move(fReady.front().second);
            fHeld -= entry.data.size();
            fReady.pop_front();
            fWanted = position + 1;
            fChanged.notify_all();
            return entry;
        }
        // Past the end of the list nothing more can arrive, so waiting would never end.
        if (position >= fEntries.size()) {
            Entry none;
            none.problem = "it is not among the entries read ahead";
            return none;
        }
        fChanged.wait(lock);
    }
}

void EntryPrefetch::Work() {
    SegmentedInput input(fFiles);
    const auto quit = [this] {
        std::lock_guard lock(fMutex);
        return fQuit;
    };
    const auto stopped = [&] { return (fStop && fStop->load()) || quit(); };
    EntryChecker checker(input, fPassword, stopped);
    for (std::size_t position = 0; position < fEntries.size(); ++position) {
        const CentralEntry& central = fEntries[position];
        {
            // Entries the caller has passed are not read at all; the
            // memory held waits for the caller to take some.
            std::unique_lock lock(fMutex);
            fChanged.wait(lock, [&] {
                return fQuit || fReady.empty() ||
                       fHeld + std::min(central.uncompressedSize, kLargest) <= kHeldAhead;
            });
            if (fQuit)
                return;
            if (position < fWanted)
                continue;
        }
        Entry entry;
        // Larger entries are queued with prefetched false and no data, so the caller streams them
        // itself.
        if (central.uncompressedSize <= kLargest) {
            entry.prefetched = true;
            entry.data.reserve(static_cast<std::size_t>(central.uncompressedSize));
            const std::uint64_t stated = central.uncompressedSize;
            checker.SetSink([&](const unsigned char* data, std::size_t size) -> std::string {
                // The sink refuses data beyond the stated size, so a false size in the archive
                // cannot grow the buffer past what was reserved.
                if (entry.data.size() + size > stated)
                    return "it holds more data than its stated " + std::to_string(stated) + " bytes";
                entry.data.insert(entry.data.end(), data, data + size);
                return {};
            });
            // An error already on the input is reported as the problem without running the check.
            entry.problem = input.Error().empty() ? checker.Check(central) : input.Error();
            checker.SetSink({});
        }
        std::lock_guard lock(fMutex);
        fHeld += entry.data.size();
        fReady.emplace_back(position, std::move(entry));
        fChanged.notify_all();
    }
}

} // namespace archive
