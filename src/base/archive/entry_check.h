#pragma once

// Reading one entry of an archive back: its local header, and its data
// decrypted, inflated and measured (CRC-32 and both sizes).

#include "archive/segmented_input.h"
#include "archive/whole_inflate.h"
#include "archive/winzip_aes.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace archive {

inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50u;

// One entry as the central directory describes it.
struct CentralEntry {
    std::string name; // stored bytes
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0; // including an encryption header
    std::uint64_t uncompressedSize = 0;
    std::uint32_t disk = 0;
    std::uint64_t localOffset = 0;
    std::uint16_t madeBy = 0;             // "version made by": host in the high byte
    std::uint32_t externalAttributes = 0;
    std::string extra;                    // the central header's extra block
};

// A local header as read, its Zip64 sizes already in place.
struct LocalEntry {
    std::string name;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    bool zip64 = false;           // it carries a Zip64 extra field (and 8-byte sizes in its data descriptor)
    bool hasAes = false;          // it carries a WinZip AES extra field
    WinZipAesField aes;           // what that field says
    std::uint64_t dataStart = 0;  // position of the data (an encryption header first)
};

// What the data of an entry gave.
struct EntryData {
    std::uint32_t crc = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t compressedSize = 0; // bytes the data took, an encryption header (or AES salt and code) included
};

// AE-2 entries state no CRC-32: their authentication code checks the data instead.
bool StatesNoCrc(const LocalEntry& local);

// Checks entries one after another with its own buffers and inflate state;
// one per thread. Problems are returned as text, empty when there is none.
class EntryChecker {
public:
    // stopped is polled between chunks; the check then ends with the text "stopped".
    EntryChecker(SegmentedInput& input, std::string password, std::function<bool()> stopped);
    ~EntryChecker();
    EntryChecker(const EntryChecker&) = delete;
    EntryChecker& operator=(const EntryChecker&) = delete;

    // The local header matches the central one; the data decrypts with the
    // password (an AES entry's authentication code matching), inflates to its
    // end exactly at the compressed size, and gives the CRC-32 and size the
    // headers state; a data descriptor says the same.
    std::string Check(const CentralEntry& entry);

    std::string ReadLocalHeader(std::uint64_t position, LocalEntry& local);
    // Reads data at start as the entry's flags and method say. With the
    // compressed size unknown (no central directory to tell it), a deflate
    // stream is read to its own end; stored data cannot be measured so. With
    // both sizes known and small, the data is read and inflated whole.
    std::string ReadData(std::uint64_t start, const LocalEntry& local, std::optional<std::uint64_t> compressedSize,
                         EntryData& data, std::optional<std::uint64_t> uncompressedSize = std::nullopt);
    // The data descriptor at position (signature optional), its sizes 8 bytes each when zip64.
    std::string ReadDescriptor(std::uint64_t position, bool zip64, EntryData& stated, std::uint64_t& end);

    static constexpr const char* kStopped = "stopped";
    // The problem text of an entry whose password check fails: the password
    // is not the one it was encrypted with.
    static constexpr const char* kWrongPassword = "the password is wrong for it";

    // Receives the plain data of every entry read from now on, piece by
    // piece, before it is measured; a text it returns ends the read with it.
    using Sink = std::function<std::string(const unsigned char* data, std::size_t size)>;
    void SetSink(Sink sink) { fSink = std::move(sink); }

private:
    class Inflater;

    // Reads an AES entry's salt and verifier at position and sets up its
    // cipher; remaining is its whole data, salt to code.
    std::string StartAes(std::uint64_t position, const LocalEntry& local, bool known, std::uint64_t remaining,
                         std::unique_ptr<WinZipAesStream>& aes);

    SegmentedInput& fInput;
    std::string fPassword;
    std::function<bool()> fStopped;
    std::vector<unsigned char> fIn;
    std::vector<unsigned char> fOut;
    std::unique_ptr<Inflater> fInflater;
    // A buffer that grows without clearing what it gets: it is always written before it is read.
    struct WholeBuffer {
        std::unique_ptr<unsigned char[]> bytes;
        std::size_t capacity = 0;
        unsigned char* Room(std::size_t size) {
            if (size > capacity || !bytes) {
                bytes = std::make_unique_for_overwrite<unsigned char[]>(std::max<std::size_t>(size, 1));
                capacity = std::max<std::size_t>(size, 1);
            }
            return bytes.get();
        }
    };
    WholeInflate fWholeInflate;
    WholeBuffer fWholeIn;
    WholeBuffer fWholeOut;
    Sink fSink;

    void ReleaseWholeBuffers();
};

std::uint16_t Get16(const unsigned char* p);
std::uint32_t Get32(const unsigned char* p);
std::uint64_t Get64(const unsigned char* p);

// The fields local and central headers share, in the same order from p on
// (offset 6 of a local header, 8 of a central one): flags, method, time, date,
// CRC-32, both sizes; then the lengths of the name and the extra field.
template <typename Entry>
void TakeSharedHeaderFields(const unsigned char* p, Entry& entry, std::size_t& nameLength, std::size_t& extraLength) {
    entry.flags = Get16(p);
    entry.method = Get16(p + 2);
    entry.time = Get16(p + 4);
    entry.date = Get16(p + 6);
    entry.crc = Get32(p + 8);
    entry.compressedSize = Get32(p + 12);
    entry.uncompressedSize = Get32(p + 16);
    nameLength = Get16(p + 20);
    extraLength = Get16(p + 22);
}

// Takes the Zip64 extra field of a header's extra block: each of the values,
// in the APPNOTE's order, whose 32-bit field is saturated gets the next 8
// bytes, and a disk number whose 16-bit field is saturated the next 4. True
// when the block has a Zip64 field.
bool TakeZip64Extra(const unsigned char* extra, std::size_t length, std::initializer_list<std::uint64_t*> values,
                    std::uint32_t* disk = nullptr);

} // namespace archive
