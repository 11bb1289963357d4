/*
 * Wraps one libdeflate decompressor so that a whole raw deflate stream is inflated in a single
 * call, and maps libdeflate's result to Done, Larger or Damaged. Without libdeflate in the build,
 * the same calls report nothing available and every Inflate as Damaged.
 */
#include "archive/whole_inflate.h"

#ifdef NORVANE_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace archive {

#ifdef NORVANE_HAVE_LIBDEFLATE

struct WholeInflate::Decompressor {
    // The allocation can fail and leave d null, and Available then reports false.
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor() {
        if (d)
            libdeflate_free_decompressor(d);
    }
};

WholeInflate::WholeInflate() : fDecompressor(std::make_unique<Decompressor>()) {}
WholeInflate::~WholeInflate() = default;
bool WholeInflate::Available() const { return fDecompressor->d != nullptr; }

WholeInflate::Result WholeInflate::Inflate(const unsigned char* in, std::size_t size, unsigned char* out,
                                           std::size_t room, std::size_t& used, std::size_t& produced) {
    // Both counts start at zero whatever the result, and libdeflate fills them in on success.
    used = produced = 0;
    switch (libdeflate_deflate_decompress_ex(fDecompressor->d, in, size, out, room, &used, &produced)) {
    case LIBDEFLATE_SUCCESS: return Result::Done;
    case LIBDEFLATE_INSUFFICIENT_SPACE: return Result::Larger;
    default: return Result::Damaged;
    }
}

#else

struct WholeInflate::Decompressor {};

WholeInflate::WholeInflate() = default;
WholeInflate::~WholeInflate() = default;
bool WholeInflate::Available() const { return false; }
WholeInflate::Result WholeInflate::Inflate(const unsigned char*, std::size_t, unsigned char*, std::size_t,
                                           std::size_t& used, std::size_t& produced) {
    used = produced = 0;
    return Result::Damaged;
}

#endif

} // namespace archive
