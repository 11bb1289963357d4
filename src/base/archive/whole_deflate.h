#pragma once

// Deflate of a whole buffer in one call through libdeflate, where the build
// has it (NORVANE_HAVE_LIBDEFLATE), and the test for data that deflate would
// hardly shrink. Without libdeflate nothing is available and zlib does all.

#include <cstddef>
#include <memory>

namespace archive {

class WholeDeflate {
public:
    // level 1 to 9, as zlib's.
    explicit WholeDeflate(int level);
    ~WholeDeflate();
    WholeDeflate(const WholeDeflate&) = delete;
    WholeDeflate& operator=(const WholeDeflate&) = delete;

    // False when this build (or the memory) has no one-call deflate.
    bool Available() const;
    // Whether this build has the one-call deflate at all.
    static bool InBuild();
    // Room the output of size bytes of input may need.
    std::size_t Bound(std::size_t size) const;
    // A complete raw deflate stream (final block included) of data into out;
    // returns its length, 0 on failure. Data that LooksIncompressible goes
    // into stored blocks: deflating it at the level asked for would cost
    // most of an archive's time for a gain of a few bytes.
    std::size_t Compress(const unsigned char* data, std::size_t size, unsigned char* out, std::size_t room);
    // Above this size data is deflated one level higher at levels 4 to 7:
    // libdeflate's own level makes a little more than zlib's there on long
    // text, which a whole large file would otherwise get.
    static constexpr std::size_t kLongFrom = 1u << 20;
    // True when a few samples spread over data deflate by less than 2%, as
    // photos, videos and compressed archives do; small data is never judged so.
    bool LooksIncompressible(const unsigned char* data, std::size_t size);

private:
    struct Compressors;
    std::unique_ptr<Compressors> fCompressors;
};

} // namespace archive
