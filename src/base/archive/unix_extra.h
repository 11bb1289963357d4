#pragma once

// The Unix extra fields of an entry (Info-ZIP's, as the APPNOTE lists them):
// the extended timestamp 0x5455 ("UT": last write and last access to the
// second) and the Unix owner 0x7875 ("ux": user and group numbers), so that
// unzip -X and other readers restore times and owners.

#include <cstdint>
#include <ctime>
#include <string>

namespace archive {

inline constexpr std::uint16_t kExtendedTimestampId = 0x5455;
inline constexpr std::uint16_t kUnixOwnerId = 0x7875;

struct FileFacts;

struct UnixExtra {
    bool timesKnown = false;
    std::time_t lastWrite = 0;
    std::time_t lastAccess = 0;
    bool ownerKnown = false;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
};

// The fields as the local header carries them (both times), and as the
// central header does (the last-write time only); empty when nothing is
// known. A time outside what 32 signed bits hold is left out.
std::string UnixExtraLocal(const UnixExtra& extra);
std::string UnixExtraCentral(const UnixExtra& extra);

// The times and owner of a file as the fields carry them.
UnixExtra UnixExtraOf(const FileFacts& facts);

} // namespace archive
