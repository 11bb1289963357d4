#pragma once

// Compresses the chunks of the files being archived, in worker threads when
// there are several cores. Each chunk of an entry is deflated as a piece of
// one raw deflate stream: primed with the last 32 KiB of the chunk before it
// and ended with a sync flush (the last chunk with the final block), so the
// pieces joined in order form the entry's data. An entry whose data is one
// chunk is deflated in one call by libdeflate where the build has it. The
// caller writes the pieces in order; the bytes do not depend on the number
// of threads.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace archive {

struct WinZipAesEntryKeys;

struct CompressJob {
    // Input: the chunk, the tail of the chunk before it, and whether the
    // entry ends with this chunk.
    std::vector<unsigned char> input;
    std::size_t inputSize = 0;
    std::vector<unsigned char> dictionary;
    bool finish = false;
    // Keys to derive alongside, for the first chunk of an AES-encrypted
    // entry: the derivation then runs in parallel like the deflating. May be null.
    WinZipAesEntryKeys* aesKeys = nullptr;
    // Results: the deflated bytes (the input itself is the data when the
    // level is 0) and the CRC-32 of the input.
    std::vector<unsigned char> output;
    std::size_t outputSize = 0;
    std::uint32_t crc = 0;
    std::string error;
    bool done = false;

    const unsigned char* Data() const { return output.empty() && outputSize == 0 ? input.data() : output.data(); }
};

class ChunkCompressor {
public:
    // level 0 only computes CRCs. threads 0 or 1 does all work in the
    // caller's thread.
    ChunkCompressor(int level, unsigned threads);
    ~ChunkCompressor();
    ChunkCompressor(const ChunkCompressor&) = delete;
    ChunkCompressor& operator=(const ChunkCompressor&) = delete;

    void Submit(CompressJob& job);
    // Blocks until job is done. One thread at a time waits.
    void Wait(CompressJob& job);
    unsigned Threads() const { return static_cast<unsigned>(fWorkers.size()); }

private:
    class Deflater;
    void WorkerLoop();

    int fLevel;
    std::unique_ptr<Deflater> fInline;
    std::unique_ptr<Deflater> fHelper; // the waiting thread's, once it has helped
    std::vector<std::thread> fWorkers;
    std::mutex fMutex;
    std::condition_variable fWork;
    std::condition_variable fDone;
    std::deque<CompressJob*> fQueue;
    unsigned fIdleWorkers = 0;            // waiting for a job
    const CompressJob* fAwaited = nullptr; // the job Wait is waiting for
    bool fStopping = false;
};

} // namespace archive
