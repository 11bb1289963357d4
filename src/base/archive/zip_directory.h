#pragma once

// The central directory of an archive read without touching any entry's
// data: what a listing of versions and a restore start from. A split set is
// read from its last segment (the end records) and the segments before it.

#include "archive/entry_check.h"
#include "archive/segmented_input.h"
#include "archive/zip_records.h"

#include <string>
#include <vector>

namespace archive {

struct DirectoryFault {
    std::string entry;   // the stored name at fault; empty when no one entry is
    std::string problem; // in words
};

enum class EndSearch { Found, Missing, Damaged };

// Finds the end records in the last file of input.
EndSearch FindEnd(SegmentedInput& input, EndOfArchive& end, std::string& problem);
// Reads every central header the end records announce, in order.
bool ReadCentralDirectory(SegmentedInput& input, const EndOfArchive& end, std::vector<CentralEntry>& entries,
                          DirectoryFault& fault);

struct ArchiveDirectory {
    bool ok = false;
    DirectoryFault fault; // when not ok
    std::vector<CentralEntry> entries;
};

// The entries of the archive made of files (a split set's segments in order,
// else the one file). UTF-8 paths.
ArchiveDirectory ReadArchiveDirectory(const std::vector<std::string>& files);

// The UNIX host number of "version made by": its external attributes carry a mode.
inline constexpr unsigned kHostUnix = 3;
// The modification time of an extended-timestamp extra field (0x5455) in a
// central extra block, as seconds since 1970; false when there is none.
bool ExtendedModifiedTime(const std::string& extra, std::int64_t& seconds);

} // namespace archive
