/*
 * Builds the extended-timestamp and Unix-owner extra fields for an entry's local and central
 * headers from a UnixExtra, which UnixExtraOf fills from a file's facts. Each field is a 2-byte id
 * and a 2-byte data size, then its data, all little-endian through Put. A field whose facts are
 * unknown is left out, so the result may be empty.
 */
#include "archive/unix_extra.h"

#include "archive/file_io.h"

#include <cstdint>
#include <limits>

namespace archive {

namespace {

// Writes the lowest bytes of value, least significant first: 0x5455 with bytes 2 gives 0x55, then
// 0x54.
void Put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFFu);
}

bool Fits(std::time_t t) {
    return t >= std::numeric_limits<std::int32_t>::min() && t <= std::numeric_limits<std::int32_t>::max();
}

void PutField(std::string& out, std::uint16_t id, const std::string& data) {
    Put(out, id, 2);
    Put(out, data.size(), 2);
    out += data;
}

// Flags bit 0: last write present, bit 1: last access present (in the local
// header; the central header carries the same flags with the first time only).
std::string Timestamp(const UnixExtra& extra, bool central) {
    if (!extra.timesKnown)
        return {};
    const bool write = Fits(extra.lastWrite);
    const bool access = Fits(extra.lastAccess);
    if (!write && !access)
        return {};
    std::string data;
    // The flag byte is 3 when both times fit, 1 when only the last write fits, and 2 when only the
    // last access fits.
    Put(data, (write ? 1u : 0u) | (access ? 2u : 0u), 1);
    if (write)
        Put(data, static_cast<std::uint32_t>(static_cast<std::int32_t>(extra.lastWrite)), 4);
    if (access && !central)
        Put(data, static_cast<std::uint32_t>(static_cast<std::int32_t>(extra.lastAccess)), 4);
    std::string field;
    PutField(field, kExtendedTimestampId, data);
    return field;
}

// Version 1, then the user and the group number, each with its size (4).
std::string Owner(const UnixExtra& extra) {
    if (!extra.ownerKnown)
        return {};
    std::string data;
    Put(data, 1, 1);
    Put(data, 4, 1);
    Put(data, extra.uid, 4);
    Put(data, 4, 1);
    Put(data, extra.gid, 4);
    std::string field;
    PutField(field, kUnixOwnerId, data);
    return field;
}

} // namespace

std::string UnixExtraLocal(const UnixExtra& extra) { return Timestamp(extra, false) + Owner(extra); }

std::string UnixExtraCentral(const UnixExtra& extra) { return Timestamp(extra, true) + Owner(extra); }

UnixExtra UnixExtraOf(const FileFacts& facts) {
    UnixExtra extra;
    extra.timesKnown = facts.timeKnown;
    extra.lastWrite = facts.lastWrite;
    extra.lastAccess = facts.lastAccess;
    extra.ownerKnown = facts.ownerKnown;
    extra.uid = facts.uid;
    extra.gid = facts.gid;
    return extra;
}

} // namespace archive
