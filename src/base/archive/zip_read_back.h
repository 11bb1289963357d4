#pragma once

// Reads a finished archive back before it replaces a previous one: the end
// records are found, the central directory is parsed, every entry's local
// header must match it, every entry is decrypted and inflated and its CRC-32
// and sizes checked, and the number of entries must be the number written.
// A split set is read across all its segments. What a failing disk, memory
// or a fault of the writer would leave is found here, not when the archive is
// needed. Standard library and zlib only.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace archive {

struct ReadBackRequest {
    // The archive's files in order: a split set's segments, the last holding
    // the end records; a single file otherwise. UTF-8 paths.
    std::vector<std::string> files;
    // The password bytes the entries were encrypted with; empty for none.
    std::string password;
    // The number of entries the writer wrote.
    std::uint64_t expectedEntries = 0;
    // Threads that check entries side by side; 0 uses every core.
    unsigned threads = 0;
    // Polled between chunks; may be null.
    const std::atomic<bool>* stop = nullptr;
};

struct ReadBackResult {
    bool ok = false;
    bool stopped = false;
    // The fault is a password that does not open an entry (checked by its
    // verifier); the archive itself may well be sound.
    bool wrongPassword = false;
    // The stored name of the entry at fault; empty when the fault lies in no
    // one entry (the end records, the entry count).
    std::string entry;
    // What was found, in words; empty when ok.
    std::string problem;
    std::uint64_t entriesChecked = 0;
};

ReadBackResult ReadBackArchive(const ReadBackRequest& request);

} // namespace archive
