#include "archive/chunk_compressor.h"

#include "archive/crc32.h"
#include "archive/whole_deflate.h"
#include "archive/winzip_aes.h"

#include <algorithm>
#include <zlib.h>

namespace archive {

namespace {

// The waiting thread deflates queued jobs of others only up to this size: a
// whole large file would keep it from writing long after its own job is done.
constexpr std::size_t kHelpLimit = 1u << 20;

} // namespace

// The deflate states of one thread: zlib's, reset for every chunk (and one
// at level 0 for chunks that would hardly shrink), and libdeflate's one-call
// deflate for entries whose whole data is one chunk.
class ChunkCompressor::Deflater {
public:
    explicit Deflater(int level) : fLevel(level), fWhole(std::max(level, 1)) {
        if (fLevel > 0)
            fReady = deflateInit2(&fStream, fLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
        if (fReady)
            deflateEnd(&fStream);
        if (fStoreReady)
            deflateEnd(&fStore);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void Run(CompressJob& job) {
        job.error.clear();
        if (job.aesKeys)
            job.aesKeys->Derive();
        job.crc = UpdateCrc32(0, job.input.data(), job.inputSize);
        if (fLevel == 0) {
            job.output.clear();
            job.outputSize = 0;
            return;
        }
        // A chunk that is the entry's whole data needs no dictionary and no
        // flush point, which is all the one-call deflate cannot do.
        if (fWhole.Available() && job.finish && job.dictionary.empty()) {
            RunWhole(job);
            return;
        }
        const bool store = fWhole.LooksIncompressible(job.input.data(), job.inputSize);
        if (store && !fStoreReady)
            fStoreReady = deflateInit2(&fStore, 0, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        RunChunk(store && fStoreReady ? fStore : fStream, store && fStoreReady, job);
    }

private:
    void RunWhole(CompressJob& job) {
        const std::size_t bound = fWhole.Bound(job.inputSize);
        if (job.output.size() < bound)
            job.output.resize(bound);
        job.outputSize = fWhole.Compress(job.input.data(), job.inputSize, job.output.data(), job.output.size());
        // The bound always holds the result; nothing written means a fault.
        if (job.outputSize == 0)
            job.error = "compression failed";
    }

    // One piece of the entry's deflate stream, primed with the chunk before
    // (stored blocks refer to nothing before them).
    void RunChunk(z_stream& stream, bool stored, CompressJob& job) {
        if (!fReady || deflateReset(&stream) != Z_OK) {
            job.error = "cannot start the compression";
            return;
        }
        if (!stored && !job.dictionary.empty() &&
            deflateSetDictionary(&stream, job.dictionary.data(), static_cast<uInt>(job.dictionary.size())) != Z_OK) {
            job.error = "cannot prime the compression";
            return;
        }
        // Room for the worst case plus the sync flush marker.
        const std::size_t bound = deflateBound(&stream, static_cast<uLong>(job.inputSize)) + 64;
        if (job.output.size() < bound)
            job.output.resize(bound);
        stream.next_in = job.input.data();
        stream.avail_in = static_cast<uInt>(job.inputSize);
        std::size_t produced = 0;
        const int flush = job.finish ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            stream.next_out = job.output.data() + produced;
            stream.avail_out = static_cast<uInt>(job.output.size() - produced);
            const int result = deflate(&stream, flush);
            produced = job.output.size() - stream.avail_out;
            if (result == Z_STREAM_END || (result == Z_OK && stream.avail_out > 0 && !job.finish))
                break;
            if (result != Z_OK && result != Z_BUF_ERROR) {
                job.error = "compression failed";
                return;
            }
            job.output.resize(job.output.size() * 2);
        }
        job.outputSize = produced;
    }

    int fLevel;
    WholeDeflate fWhole;
    z_stream fStream{};
    bool fReady = false;
    z_stream fStore{};
    bool fStoreReady = false;
};

ChunkCompressor::ChunkCompressor(int level, unsigned threads) : fLevel(level) {
    if (threads <= 1) {
        fInline = std::make_unique<Deflater>(level);
        return;
    }
    for (unsigned i = 0; i < threads; ++i)
        fWorkers.emplace_back([this] { WorkerLoop(); });
}

ChunkCompressor::~ChunkCompressor() {
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fStopping = true;
    }
    fWork.notify_all();
    for (std::thread& worker : fWorkers)
        worker.join();
}

void ChunkCompressor::Submit(CompressJob& job) {
    job.done = false;
    if (fInline) {
        fInline->Run(job);
        job.done = true;
        return;
    }
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fQueue.push_back(&job);
        wake = fIdleWorkers > 0;
    }
    // A busy worker takes the job when it is done with its own: waking
    // threads that have nothing to do costs more than small entries' deflating.
    if (wake)
        fWork.notify_one();
}

void ChunkCompressor::Wait(CompressJob& job) {
    if (fInline)
        return;
    std::unique_lock<std::mutex> lock(fMutex);
    while (!job.done) {
        const auto own = std::find(fQueue.begin(), fQueue.end(), &job);
        const auto next = own != fQueue.end() ? own
                                              : std::find_if(fQueue.begin(), fQueue.end(), [](const CompressJob* queued) {
                                                    return queued->inputSize <= kHelpLimit;
                                                });
        if (next == fQueue.end()) {
            fAwaited = &job;
            fDone.wait(lock, [&] { return job.done; });
            fAwaited = nullptr;
            break;
        }
        // Rather than sleep while the workers deflate, the waiting thread
        // deflates the job it waits for, or the next small one queued: with a
        // thread per core, sleeping and waking cost more than small entries.
        CompressJob* taken = *next;
        fQueue.erase(next);
        lock.unlock();
        if (!fHelper)
            fHelper = std::make_unique<Deflater>(fLevel);
        fHelper->Run(*taken);
        lock.lock();
        taken->done = true;
    }
}

void ChunkCompressor::WorkerLoop() {
    Deflater deflater(fLevel);
    std::unique_lock<std::mutex> lock(fMutex);
    for (;;) {
        ++fIdleWorkers;
        fWork.wait(lock, [this] { return fStopping || !fQueue.empty(); });
        --fIdleWorkers;
        if (fQueue.empty())
            return;
        CompressJob* job = fQueue.front();
        fQueue.pop_front();
        lock.unlock();
        deflater.Run(*job);
        lock.lock();
        job->done = true;
        // The writer waits for one job at a time, in order: only that one wakes it.
        if (fAwaited == job)
            fDone.notify_one();
    }
}

} // namespace archive
