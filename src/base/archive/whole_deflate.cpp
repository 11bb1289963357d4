#include "archive/whole_deflate.h"

#include <algorithm>
#include <vector>

#ifdef NORVANE_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace archive {

#ifdef NORVANE_HAVE_LIBDEFLATE

namespace {

// Data shorter than this is deflated as asked: a sample would be most of it.
constexpr std::size_t kJudgedFrom = 64 * 1024;
constexpr std::size_t kSample = 4096;
constexpr std::size_t kSamples = 4;

} // namespace

struct WholeDeflate::Compressors {
    libdeflate_compressor* asked = nullptr;
    libdeflate_compressor* askedLong = nullptr;
    libdeflate_compressor* stored = nullptr;
    libdeflate_compressor* sampling = nullptr;
    std::vector<unsigned char> sampleOut;

    ~Compressors() {
        for (libdeflate_compressor* c : {asked, askedLong, stored, sampling})
            if (c)
                libdeflate_free_compressor(c);
    }
};

WholeDeflate::WholeDeflate(int level) : fCompressors(std::make_unique<Compressors>()) {
    // libdeflate's levels 1 to 9 stand where zlib's do, a little smaller and much faster.
    fCompressors->asked = libdeflate_alloc_compressor(level);
    fCompressors->askedLong = libdeflate_alloc_compressor(level >= 4 && level <= 7 ? level + 1 : level);
    fCompressors->stored = libdeflate_alloc_compressor(0);
    fCompressors->sampling = libdeflate_alloc_compressor(1);
}

WholeDeflate::~WholeDeflate() = default;

bool WholeDeflate::InBuild() { return true; }

bool WholeDeflate::Available() const {
    return fCompressors->asked && fCompressors->askedLong && fCompressors->stored && fCompressors->sampling;
}

std::size_t WholeDeflate::Bound(std::size_t size) const {
    // Stored blocks need more room than the level asked for in the worst case.
    return std::max({libdeflate_deflate_compress_bound(fCompressors->asked, size),
                     libdeflate_deflate_compress_bound(fCompressors->askedLong, size),
                     libdeflate_deflate_compress_bound(fCompressors->stored, size)});
}

bool WholeDeflate::LooksIncompressible(const unsigned char* data, std::size_t size) {
    if (size < kJudgedFrom || !Available())
        return false;
    std::vector<unsigned char>& out = fCompressors->sampleOut;
    out.resize(libdeflate_deflate_compress_bound(fCompressors->sampling, kSample));
    std::size_t deflated = 0;
    // The start, the end and two places between: a file that is only partly
    // compressed (a document with pictures, say) shows it in one of them.
    for (std::size_t i = 0; i < kSamples; ++i) {
        const std::size_t at = (size - kSample) / (kSamples - 1) * i;
        const std::size_t n = libdeflate_deflate_compress(fCompressors->sampling, data + at, kSample, out.data(),
                                                          out.size());
        deflated += n == 0 ? kSample : n;
    }
    return deflated * 100 >= kSample * kSamples * 98;
}

std::size_t WholeDeflate::Compress(const unsigned char* data, std::size_t size, unsigned char* out, std::size_t room) {
    libdeflate_compressor* compressor = LooksIncompressible(data, size) ? fCompressors->stored
                                        : size > kLongFrom              ? fCompressors->askedLong
                                                                        : fCompressors->asked;
    return libdeflate_deflate_compress(compressor, data, size, out, room);
}

#else

struct WholeDeflate::Compressors {};

WholeDeflate::WholeDeflate(int) {}
WholeDeflate::~WholeDeflate() = default;
bool WholeDeflate::InBuild() { return false; }
bool WholeDeflate::Available() const { return false; }
std::size_t WholeDeflate::Bound(std::size_t) const { return 0; }
bool WholeDeflate::LooksIncompressible(const unsigned char*, std::size_t) { return false; }
std::size_t WholeDeflate::Compress(const unsigned char*, std::size_t, unsigned char*, std::size_t) { return 0; }

#endif

} // namespace archive
