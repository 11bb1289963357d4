/*
 * Reads an archive's central directory from one file or from a split set's segments. It opens
 * them, finds the end records, then reads the central headers, turning each failure into a
 * DirectoryFault message. It also reads a last-write time from an extended-timestamp extra block.
 */
#include "archive/zip_directory.h"

namespace archive {

ArchiveDirectory ReadArchiveDirectory(const std::vector<std::string>& files) {
    ArchiveDirectory directory;
    if (files.empty()) {
        directory.fault.problem = "no archive file was named";
        return directory;
    }
    SegmentedInput input(files);
    if (!input.Error().empty()) {
        directory.fault.problem = input.Error();
        return directory;
    }
    EndOfArchive end;
    std::string problem;
    switch (FindEnd(input, end, problem)) {
    case EndSearch::Found: break;
    case EndSearch::Missing:
        directory.fault.problem = "its end records are missing: the archive is cut off or not an archive";
        return directory;
    case EndSearch::Damaged: directory.fault.problem = problem; return directory;
    }
    directory.ok = ReadCentralDirectory(input, end, directory.entries, directory.fault);
    if (!directory.ok)
        directory.entries.clear();
    return directory;
}

bool ExtendedModifiedTime(const std::string& extra, std::int64_t& seconds) {
    const auto* p = reinterpret_cast<const unsigned char*>(extra.data());
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::size_t size = Get16(p + at + 2);
        // Flag bit 0 puts the last-write time right after the flag byte, so the field needs at
        // least 5 data bytes.
        if (Get16(p + at) == 0x5455 && size >= 5 && at + 4 + size <= extra.size() && (p[at + 4] & 1)) {
            // The cast through int32 makes FF FF FF FF mean -1, one second before 1970.
            seconds = static_cast<std::int32_t>(Get32(p + at + 5));
            return true;
        }
        at += 4 + size;
    }
    return false;
}

} // namespace archive
