#pragma once

// Inflate of a whole raw deflate stream in one call through libdeflate,
// where the build has it (NORVANE_HAVE_LIBDEFLATE): several times faster
// than zlib's streaming inflate, for entries whose sizes are known and small
// enough to hold in memory. Without libdeflate nothing is available and zlib
// does all.

#include <cstddef>
#include <memory>

namespace archive {

class WholeInflate {
public:
    WholeInflate();
    ~WholeInflate();
    WholeInflate(const WholeInflate&) = delete;
    WholeInflate& operator=(const WholeInflate&) = delete;

    // False when this build (or the memory) has no one-call inflate.
    bool Available() const;

    enum class Result { Done, Damaged, Larger };
    // Inflates the stream at in (size bytes) into out (room bytes). Done: a
    // complete stream, used bytes of in giving produced bytes of out (the
    // stream may end before in does). Larger: it would give more than room.
    // Damaged: it is no valid deflate stream.
    Result Inflate(const unsigned char* in, std::size_t size, unsigned char* out, std::size_t room, std::size_t& used,
                   std::size_t& produced);

private:
    struct Decompressor;
    std::unique_ptr<Decompressor> fDecompressor;
};

} // namespace archive
