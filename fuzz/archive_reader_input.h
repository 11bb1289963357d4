#pragma once

// One input of the archive reader's fuzzer, also read by the regression test
// of the inputs it found: the bytes become an archive file (or, when the
// first byte says so, a split set of two segments), which is listed from its
// central directory, whose entries are read (decrypted, inflated, checked)
// into a sink that takes at most a bounded amount, and which is read back as
// a whole. Standard library and the archive reader only.

#include "archive/entry_check.h"
#include "archive/segmented_input.h"
#include "archive/zip_directory.h"
#include "archive/zip_read_back.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fuzzing {

// What one input gave: the number of entries listed and of entries that read without a problem.
struct ArchiveInputResult {
    bool listed = false;
    std::size_t entries = 0;
    std::size_t readWell = 0;
};

inline ArchiveInputResult ReadArchiveInput(const std::uint8_t* data, std::size_t size, const std::string& folder) {
    constexpr std::size_t kMaxEntries = 32;
    constexpr std::uint64_t kMaxEntryBytes = 1 << 20;
    // One name per process, so runs side by side do not share files.
    static const std::string token = std::to_string(std::random_device{}());
    const std::string base = folder + "/norvane-fuzz-" + token;
    std::vector<std::string> files;
    const bool split = size > 2 && (data[0] & 1);
    const std::size_t cut = split ? 2 + (size - 2) * data[1] / 256 : 0;
    const auto write = [&](const std::string& path, const std::uint8_t* from, std::size_t count) {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(from),
                                                                      static_cast<std::streamsize>(count));
        files.push_back(path);
    };
    if (split) {
        write(base + ".z01", data + 2, cut - 2);
        write(base + ".zip", data + cut, size - cut);
    } else {
        write(base + ".zip", data, size);
    }
    const std::string password = size > 0 && (data[0] & 2) ? "secret" : "";

    ArchiveInputResult result;
    const archive::ArchiveDirectory directory = archive::ReadArchiveDirectory(files);
    result.listed = directory.ok;
    result.entries = directory.entries.size();
    if (directory.ok) {
        archive::SegmentedInput input(files);
        archive::EntryChecker checker(input, password, [] { return false; });
        std::uint64_t taken = 0;
        checker.SetSink([&taken](const unsigned char*, std::size_t count) -> std::string {
            taken += count;
            return taken > kMaxEntryBytes ? "more than the fuzzer takes" : "";
        });
        for (std::size_t i = 0; i < directory.entries.size() && i < kMaxEntries; ++i) {
            taken = 0;
            std::int64_t seconds = 0;
            archive::ExtendedModifiedTime(directory.entries[i].extra, seconds);
            if (checker.Check(directory.entries[i]).empty())
                ++result.readWell;
        }
    }
    if (size < (1 << 16)) {
        archive::ReadBackRequest request;
        request.files = files;
        request.password = password;
        request.expectedEntries = result.entries;
        request.threads = 1;
        archive::ReadBackArchive(request);
    }
    for (const std::string& file : files)
        std::remove(file.c_str());
    return result;
}

} // namespace fuzzing
