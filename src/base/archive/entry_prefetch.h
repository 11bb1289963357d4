#pragma once

// Entries of an archive read, decrypted, inflated and checked ahead on a
// thread of their own, while the caller writes the ones before: a restore
// then keeps two cores busy, one inflating and one making files. Entries are
// taken in the order they were given; one larger than a limit is left to the
// caller to stream, so the memory held stays bounded whatever the archive says.

#include "archive/entry_check.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace archive {

class EntryPrefetch {
public:
    // One inflated entry, or why it could not be.
    struct Entry {
        bool prefetched = false; // false: too large to hold; the caller reads it itself
        std::vector<unsigned char> data;
        std::string problem; // as EntryChecker::Check tells it; data is then incomplete
    };

    // Reads entries (in this order) of the archive made of files; stop may be null.
    EntryPrefetch(std::vector<std::string> files, std::string password, std::vector<CentralEntry> entries,
                  const std::atomic<bool>* stop);
    ~EntryPrefetch();
    EntryPrefetch(const EntryPrefetch&) = delete;
    EntryPrefetch& operator=(const EntryPrefetch&) = delete;

    // The entry at position of the list given, waiting for it; those before
    // it that were not taken are dropped. Positions only go forward.
    Entry Take(std::size_t position);

    // Entries larger than this (as stated) are not held in memory.
    static constexpr std::uint64_t kLargest = 16u << 20;
    // Bytes held ahead at most (one entry larger than the rest alone).
    static constexpr std::uint64_t kHeldAhead = 64u << 20;

private:
    void Work();

    const std::vector<std::string> fFiles;
    const std::string fPassword;
    const std::vector<CentralEntry> fEntries;
    const std::atomic<bool>* fStop;

    std::mutex fMutex;
    std::condition_variable fChanged;
    std::deque<std::pair<std::size_t, Entry>> fReady; // by position, in order
    std::uint64_t fHeld = 0;                          // bytes in fReady
    std::size_t fWanted = 0;                          // the position the caller waits for or takes next
    bool fQuit = false;
    std::thread fWorker;
};

} // namespace archive
