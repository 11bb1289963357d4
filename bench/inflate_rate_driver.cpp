// The rate at which the machine itself inflates an archive's entries, the
// ceiling a restore is measured against: the whole archive is read into
// memory first, then every deflated entry is inflated in one call with
// libdeflate on THREADS threads (entries taken in turn), and nothing is
// written. Prints "SECONDS UNCOMPRESSED_BYTES ENTRIES" of the inflating alone.
//   inflate_rate_driver THREADS ARCHIVE

#include "archive/zip_directory.h"

#include <libdeflate.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

struct Piece {
    std::size_t start = 0, compressed = 0, uncompressed = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s THREADS ARCHIVE\n", argv[0]);
        return 2;
    }
    const unsigned threads = static_cast<unsigned>(std::max(1, std::atoi(argv[1])));
    const archive::ArchiveDirectory directory = archive::ReadArchiveDirectory({argv[2]});
    if (!directory.ok) {
        std::fprintf(stderr, "error: %s\n", directory.fault.problem.c_str());
        return 1;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Piece> pieces;
    for (const archive::CentralEntry& entry : directory.entries) {
        if (entry.method != archive::kMethodDeflated || entry.localOffset + 30 > bytes.size())
            continue;
        const unsigned char* h = bytes.data() + entry.localOffset;
        const std::size_t start = entry.localOffset + 30 + archive::Get16(h + 26) + archive::Get16(h + 28);
        if (start + entry.compressedSize > bytes.size())
            continue;
        pieces.push_back({start, static_cast<std::size_t>(entry.compressedSize),
                          static_cast<std::size_t>(entry.uncompressedSize)});
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::uint64_t total = 0;
    for (const Piece& piece : pieces)
        total += piece.uncompressed;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            libdeflate_decompressor* d = libdeflate_alloc_decompressor();
            std::vector<unsigned char> out;
            for (std::size_t i; (i = next++) < pieces.size();) {
                const Piece& piece = pieces[i];
                if (out.size() < piece.uncompressed)
                    out.resize(piece.uncompressed);
                if (libdeflate_deflate_decompress(d, bytes.data() + piece.start, piece.compressed, out.data(),
                                                  piece.uncompressed, nullptr) != LIBDEFLATE_SUCCESS)
                    failed = true;
            }
            libdeflate_free_decompressor(d);
        });
    for (std::thread& worker : workers)
        worker.join();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (failed) {
        std::fprintf(stderr, "error: an entry did not inflate\n");
        return 1;
    }
    std::printf("%.4f %llu %zu\n", elapsed.count(), static_cast<unsigned long long>(total), pieces.size());
    return 0;
}
