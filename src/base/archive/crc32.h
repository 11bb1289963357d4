#pragma once

#include <cstddef>
#include <cstdint>

namespace archive {

// The CRC-32 of a ZIP entry, continued over one more piece of its data (crc
// 0 to begin). libdeflate's, where the build has it, runs several times
// faster than zlib's on the processors that carry-less multiply.
std::uint32_t UpdateCrc32(std::uint32_t crc, const unsigned char* data, std::size_t size);

} // namespace archive
