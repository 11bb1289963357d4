/*
 * Continues a CRC-32 over one buffer, using libdeflate's routine when the build defines
 * NORVANE_HAVE_LIBDEFLATE and zlib's crc32_z otherwise.
 */
#include "archive/crc32.h"

#ifdef NORVANE_HAVE_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

namespace archive {

std::uint32_t UpdateCrc32(std::uint32_t crc, const unsigned char* data, std::size_t size) {
#ifdef NORVANE_HAVE_LIBDEFLATE
    return libdeflate_crc32(crc, data, size);
#else
    return static_cast<std::uint32_t>(crc32_z(crc, data, size));
#endif
}

} // namespace archive
