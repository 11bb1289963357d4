/*
 * Verifies archive entries one at a time against their central directory records. Check locates
 * and parses the local header and compares it with the central fields, then has ReadData decrypt,
 * inflate and measure the data, and finally compares a data descriptor when the flags say one
 * follows. ReadData first strips a PKWARE encryption header or sets up AES through StartAes. It
 * then copies stored data, inflates a small deflated entry whole in memory, or streams it through
 * a reused raw zlib inflater in 1 MiB pieces. Each plain piece goes to the optional sink before
 * its CRC-32 is taken, and the buffers and inflater are kept from entry to entry, so a checker
 * serves one thread.
 */
#include "archive/entry_check.h"

#include "archive/crc32.h"

#include "archive/pkware_cipher.h"
#include "archive/zip_records.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <zlib.h>

namespace archive {

namespace {

constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::size_t kInputChunk = 1 << 20;
constexpr std::size_t kOutputChunk = 1 << 20;
// Entries up to this size (compressed and inflated) are inflated whole in memory.
constexpr std::uint64_t kWholeLimit = 32u << 20;
// Whole-entry buffers above this capacity are given back after their entry.
constexpr std::size_t kKeptWholeBuffer = 4u << 20;

// Always eight lowercase hex digits, zero-padded: 0x1f gives "0000001f", so CRCs in problem texts
// line up.
std::string Hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
    return text;
}

} // namespace

bool StatesNoCrc(const LocalEntry& local) {
    return local.method == kMethodWinZipAes && local.hasAes && local.aes.version == kWinZipAesVersion2;
}

std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Get32(const unsigned char* p) { return Get16(p) | static_cast<std::uint32_t>(Get16(p + 2)) << 16; }
std::uint64_t Get64(const unsigned char* p) { return Get32(p) | static_cast<std::uint64_t>(Get32(p + 4)) << 32; }

bool TakeZip64Extra(const unsigned char* extra, std::size_t length, std::initializer_list<std::uint64_t*> values,
                    std::uint32_t* disk) {
    // Each step needs the 4-byte id and size header inside the block; a trailing fragment shorter
    // than that ends the search with false.
    for (std::size_t at = 0; at + 4 <= length;) {
        const std::size_t size = Get16(extra + at + 2);
        if (Get16(extra + at) == kZip64ExtraId) {
            // A field claiming more bytes than the block holds is cut at the block's end, so
            // values are read only where their bytes exist.
            const std::size_t end = std::min(length, at + 4 + size);
            std::size_t field = at + 4;
            for (std::uint64_t* value : values) {
                // Only a value whose header field reads kMax32 takes 8 bytes, in list order: with
                // the uncompressed size saturated and the compressed one not, the first 8 bytes
                // fill the uncompressed size and the compressed size keeps its header value. A
                // value whose bytes are missing stays at kMax32.
                if (*value == kMax32 && field + 8 <= end) {
                    *value = Get64(extra + field);
                    field += 8;
                }
            }
            if (disk && *disk == kMax16 && field + 4 <= end)
                *disk = Get32(extra + field);
            // True once the Zip64 field is found, even if it supplied no value.
            return true;
        }
        // Steps by each field's own stated length: a field of 5 data bytes at 0 puts the next
        // field's header at 9.
        at += 4 + size;
    }
    return false;
}

// A raw inflate stream reused from entry to entry.
class EntryChecker::Inflater {
public:
    // Negative window bits select raw deflate with no zlib header or trailer; a failed init is
    // remembered so ReadData can report it instead of inflating.
    Inflater() { fOk = inflateInit2(&fStream, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (fOk)
            inflateEnd(&fStream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool Ok() const { return fOk; }
    z_stream& Stream() { return fStream; }
    void Reset() {
        // inflateReset keeps the allocated window for the next entry; clearing avail_in makes
        // ReadData's loop fetch fresh input instead of resuming the previous entry's leftover
        // bytes.
        inflateReset(&fStream);
        fStream.avail_in = 0;
        fStream.next_in = nullptr;
    }

private:
    z_stream fStream{};
    bool fOk = false;
};

// fIn and fOut get 1 MiB each up front; the streaming paths read and inflate in pieces of that
// size.
EntryChecker::EntryChecker(SegmentedInput& input, std::string password, std::function<bool()> stopped)
    : fInput(input), fPassword(std::move(password)), fStopped(std::move(stopped)), fIn(kInputChunk),
      fOut(kOutputChunk), fInflater(std::make_unique<Inflater>()) {}

EntryChecker::~EntryChecker() = default;

void EntryChecker::ReleaseWholeBuffers() {
    // A large entry's buffers are not kept for the small ones after it.
    for (WholeBuffer* buffer : {&fWholeIn, &fWholeOut})
        if (buffer->capacity > kKeptWholeBuffer)
            *buffer = WholeBuffer{};
}

std::string EntryChecker::ReadLocalHeader(std::uint64_t position, LocalEntry& local) {
    unsigned char h[kLocalHeaderFixedSize];
    std::string error;
    // The fixed part is read first because the name and extra lengths that size the second read
    // come from it.
    if (fInput.ReadAt(position, h, sizeof h, error) != sizeof h)
        return "its local header is cut off";
    if (Get32(h) != kLocalHeaderSignature)
        return "there is no local header where the central directory says it starts";
    std::size_t nameLength = 0, extraLength = 0;
    TakeSharedHeaderFields(h + 6, local, nameLength, extraLength);
    std::string rest(nameLength + extraLength, '\0');
    if (fInput.ReadAt(position + sizeof h, rest.data(), rest.size(), error) != rest.size())
        return "its local header is cut off";
    local.name = rest.substr(0, nameLength);
    const auto* extra = reinterpret_cast<const unsigned char*>(rest.data()) + nameLength;
    // Only the two sizes are looked up, uncompressed before compressed as the Zip64 field orders
    // them; a local header has no disk number to take.
    local.zip64 = TakeZip64Extra(extra, extraLength, {&local.uncompressedSize, &local.compressedSize});
    local.hasAes = TakeWinZipAesExtra(extra, extraLength, local.aes);
    // Past the name and extra block, where an encryption header or AES salt begins when there is
    // one.
    local.dataStart = position + sizeof h + rest.size();
    return {};
}

std::string EntryChecker::ReadData(std::uint64_t start, const LocalEntry& local,
                                   std::optional<std::uint64_t> compressedSize, EntryData& data,
                                   std::optional<std::uint64_t> uncompressedSize) {
    data = EntryData{};
    const bool known = compressedSize.has_value();
    // Without a stated size, remaining stays at its maximum, since it is only decremented when
    // known, so reads continue until the archive runs out or inflate reaches the stream's end.
    std::uint64_t remaining = known ? *compressedSize : std::numeric_limits<std::uint64_t>::max();
    std::uint64_t position = start;
    std::string error;

    std::unique_ptr<PkwareCipher> cipher;
    std::unique_ptr<WinZipAesStream> aes;
    // An AES entry's real compression method is the one its extra field names.
    std::uint16_t method = local.method;
    if (local.method == kMethodWinZipAes) {
        if (std::string problem = StartAes(position, local, known, remaining, aes); !problem.empty())
            return problem;
        method = local.aes.method;
        // head is salt plus verifier, skipped before the ciphertext; the authentication code at
        // the far end is also removed from remaining so feeds stop before it. StartAes already
        // checked that remaining covers all three, so the subtraction cannot wrap.
        const std::uint64_t head = WinZipAesSaltSize(local.aes.strength) + kWinZipAesVerifierSize;
        position += head;
        remaining -= head + kWinZipAesCodeSize;
        data.compressedSize = head + kWinZipAesCodeSize;
    } else if (local.flags & kFlagEncrypted) {
        if (fPassword.empty())
            return "it is encrypted and no password was given to read it";
        if (remaining < PkwareCipher::kHeaderSize)
            return "its data is shorter than an encryption header";
        unsigned char header[PkwareCipher::kHeaderSize];
        if (fInput.ReadAt(position, header, sizeof header, error) != sizeof header)
            return "the archive ends inside its data";
        cipher = std::make_unique<PkwareCipher>(fPassword);
        cipher->Decrypt(header, sizeof header);
        // The last byte checks the password: the CRC's high byte, or with a
        // data descriptor (the CRC not known when the header was made) the time's.
        const unsigned check = (local.flags & kFlagDataDescriptor) ? (local.time >> 8) & 0xFFu : local.crc >> 24;
        if (header[sizeof header - 1] != check)
            return "its encryption header does not check with the password";
        position += sizeof header;
        remaining -= sizeof header;
        data.compressedSize = sizeof header;
    }

    // Takes the next piece of data (up to room bytes) into buffer, decrypted;
    // 0 at the end of what there is.
    const auto feedInto = [&](unsigned char* buffer, std::size_t room, std::size_t& got) -> std::string {
        // With a known size a read never passes the data's end, so the AES code and any descriptor
        // are not consumed as data.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(room, remaining));
        got = want == 0 ? 0 : fInput.ReadAt(position, buffer, want, error);
        if (!error.empty())
            return error;
        // A short read is a truncation only when the size is known; with an unknown size it simply
        // marks the end of what the archive has.
        if (known && got < want)
            return "the archive ends inside its data";
        if (cipher)
            cipher->Decrypt(buffer, got);
        if (aes) {
            aes->Decrypt(buffer, got);
            if (!aes->Error().empty())
                return aes->Error();
        }
        // position always advances so the next read continues; after all ciphertext is fed it
        // points at the AES code checkCode reads.
        position += got;
        if (known)
            remaining -= got;
        return {};
    };
    const auto feed = [&](std::size_t& got) { return feedInto(fIn.data(), fIn.size(), got); };

    // An AES entry's data is whole once its authentication code matches.
    const auto checkCode = [&]() -> std::string {
        if (!aes)
            return {};
        unsigned char stated[kWinZipAesCodeSize];
        if (fInput.ReadAt(position, stated, sizeof stated, error) != sizeof stated)
            return "the archive ends inside its authentication code";
        const auto code = aes->Code();
        if (!aes->Error().empty())
            return aes->Error();
        if (!std::equal(code.begin(), code.end(), stated))
            return "its authentication code does not match its data: the data or the code was altered";
        return {};
    };

    // Stored data has no end marker of its own, so only a stated size can bound it.
    if (method == kMethodStored) {
        if (!known)
            return "its stored data has no stated length";
        while (remaining > 0) {
            if (fStopped())
                return kStopped;
            std::size_t got = 0;
            if (std::string problem = feed(got); !problem.empty())
                return problem;
            if (fSink)
                if (std::string problem = fSink(fIn.data(), got); !problem.empty())
                    return problem;
            // The CRC is taken over the plain bytes after the sink has seen them, matching the
            // order in the inflate paths.
            data.crc = UpdateCrc32(data.crc, fIn.data(), got);
            data.uncompressedSize += got;
            data.compressedSize += got;
        }
        return checkCode();
    }
    if (method != kMethodDeflated)
        return "it uses compression method " + std::to_string(method) + ", which is not written here";
    if (!fInflater->Ok())
        return "the inflate stream could not be set up";

    // An entry of known sizes small enough to hold is read whole and inflated
    // in one call; what that call refuses (damaged data, or more than stated)
    // is inflated again from the same bytes by zlib below, which tells how.
    bool whole = false;
    std::size_t wholeSize = 0; // the compressed bytes read whole
    // Whole inflation needs both sizes known and at most 32 MiB each; remaining then fits size_t,
    // so the cast below cannot truncate.
    if (known && uncompressedSize && *uncompressedSize <= kWholeLimit && remaining <= kWholeLimit &&
        fWholeInflate.Available()) {
        if (fStopped())
            return kStopped;
        const std::size_t compressed = static_cast<std::size_t>(remaining);
        unsigned char* in = fWholeIn.Room(compressed);
        std::size_t got = 0;
        if (std::string problem = feedInto(in, compressed, got); !problem.empty())
            return problem;
        whole = true;
        wholeSize = got;
        const std::size_t stated = static_cast<std::size_t>(*uncompressedSize);
        // The output room is exactly the stated size, so a stream inflating to more cannot finish
        // here and is handled by zlib below.
        unsigned char* out = fWholeOut.Room(stated);
        std::size_t used = 0, produced = 0;
        // On any other result nothing has reached the sink or data yet, so the zlib path restarts
        // the entry from the same bytes without duplicate output.
        if (fWholeInflate.Inflate(in, got, out, stated, used, produced) ==
            WholeInflate::Result::Done) {
            if (fSink && produced > 0)
                if (std::string problem = fSink(out, produced); !problem.empty())
                    return problem;
            data.crc = UpdateCrc32(data.crc, out, produced);
            data.uncompressedSize += produced;
            data.compressedSize += used;
            ReleaseWholeBuffers();
            // Checked after measuring, so the reported sizes still reflect what the stream
            // consumed.
            if (used != got)
                return "its compressed data goes on after its deflate stream has ended";
            return checkCode();
        }
    }

    z_stream& z = fInflater->Stream();
    fInflater->Reset();
    std::uint64_t fed = 0;
    for (;;) {
        if (fStopped())
            return kStopped;
        if (z.avail_in == 0) {
            std::size_t got = 0;
            if (whole) {
                // The bytes read whole are the entry's only input.
                got = fed == 0 ? wholeSize : 0;
                z.next_in = fWholeIn.bytes.get();
            } else {
                if (std::string problem = feed(got); !problem.empty())
                    return problem;
                z.next_in = fIn.data();
            }
            if (got == 0)
                return known ? "its compressed data ends before its deflate stream does"
                             : "the archive ends inside its data";
            fed += got;
            z.avail_in = static_cast<uInt>(got);
        }
        z.next_out = fOut.data();
        z.avail_out = static_cast<uInt>(fOut.size());
        const int result = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = fOut.size() - z.avail_out;
        if (fSink && produced > 0)
            if (std::string problem = fSink(fOut.data(), produced); !problem.empty())
                return problem;
        data.crc = UpdateCrc32(data.crc, fOut.data(), produced);
        data.uncompressedSize += produced;
        if (result == Z_STREAM_END)
            break;
        // Z_BUF_ERROR with no input left only means inflate needs more bytes, so the loop refills
        // instead of failing.
        if (result == Z_BUF_ERROR && z.avail_in == 0)
            continue;
        if (result != Z_OK)
            return std::string("its compressed data is damaged (") + (z.msg ? z.msg : "inflate failed") + ")";
    }
    // Counts only consumed bytes: 3 MiB fed with 200 left in avail_in adds 3 MiB minus 200.
    data.compressedSize += fed - z.avail_in;
    if (whole)
        ReleaseWholeBuffers();
    // Leftover input or unread stated bytes mean the deflate stream ended before the compressed
    // size did.
    if (known && (z.avail_in != 0 || remaining != 0))
        return "its compressed data goes on after its deflate stream has ended";
    return checkCode();
}

// The checks run from cheapest to the key derivation, so a malformed field, a build without AES, a
// missing password or a short entry is reported without deriving keys.
std::string EntryChecker::StartAes(std::uint64_t position, const LocalEntry& local, bool known,
                                   std::uint64_t remaining, std::unique_ptr<WinZipAesStream>& aes) {
    if (!local.hasAes)
        return "it is marked as AES-encrypted but has no AES extra field";
    const std::size_t saltSize = WinZipAesSaltSize(local.aes.strength);
    if (saltSize == 0)
        return "its AES extra field names the unknown key strength " + std::to_string(local.aes.strength);
    if (!WinZipAesAvailable())
        return "it is encrypted with AES, which this build cannot read";
    if (fPassword.empty())
        return "it is encrypted and no password was given to read it";
    // The code's end is where the data ends: it cannot be found without the size.
    if (!known)
        return "its AES-encrypted data has no stated length";
    if (remaining < saltSize + kWinZipAesVerifierSize + kWinZipAesCodeSize)
        return "its data is shorter than the AES salt, password verifier and authentication code";
    unsigned char head[kWinZipAesMaxSalt + kWinZipAesVerifierSize];
    std::string error;
    if (fInput.ReadAt(position, head, saltSize + kWinZipAesVerifierSize, error) != saltSize + kWinZipAesVerifierSize)
        return "the archive ends inside its data";
    const WinZipAesKeys keys = DeriveWinZipAesKeys(fPassword, head, local.aes.strength);
    if (!keys.error.empty())
        return keys.error;
    // A verifier mismatch yields the shared kWrongPassword text, so callers can tell a wrong
    // password from damaged data.
    if (!std::equal(keys.verifier.begin(), keys.verifier.end(), head + saltSize))
        return kWrongPassword;
    aes = std::make_unique<WinZipAesStream>(keys);
    return aes->Error();
}

std::string EntryChecker::ReadDescriptor(std::uint64_t position, bool zip64, EntryData& stated, std::uint64_t& end) {
    // 24 bytes hold the largest form: an optional 4-byte signature plus 20 bytes of Zip64 fields.
    unsigned char d[24] = {};
    std::string error;
    const std::size_t got = fInput.ReadAt(position, d, sizeof d, error);
    // Example: a Zip64 descriptor with its signature skips 4 and needs 20, so end is position plus
    // 24; a plain one without signature ends at position plus 12.
    const std::size_t skip = got >= 4 && Get32(d) == kSpanningSignature ? 4 : 0;
    const std::size_t need = zip64 ? 20 : 12;
    if (got < skip + need)
        return "its data descriptor is cut off";
    const unsigned char* p = d + skip;
    stated.crc = Get32(p);
    stated.compressedSize = zip64 ? Get64(p + 4) : Get32(p + 4);
    stated.uncompressedSize = zip64 ? Get64(p + 12) : Get32(p + 8);
    end = position + skip + need;
    return {};
}

std::string EntryChecker::Check(const CentralEntry& entry) {
    std::uint64_t position = 0;
    // Locate turns the disk number and offset into a position in the joined input; false when they
    // fall outside it.
    if (!fInput.Locate(entry.disk, entry.localOffset, position))
        return "its local header lies outside the archive";
    LocalEntry local;
    if (std::string problem = ReadLocalHeader(position, local); !problem.empty())
        return problem;
    if (local.name != entry.name)
        return "its local header names '" + local.name + "' instead";
    if (local.flags != entry.flags || local.method != entry.method || local.time != entry.time ||
        local.date != entry.date)
        return "its local header differs from the central directory in flags, method or time";
    // With a data descriptor the local header's CRC and sizes need not be filled in, so they are
    // compared only when there is none.
    const bool descriptor = (entry.flags & kFlagDataDescriptor) != 0;
    if (!descriptor && (local.crc != entry.crc || local.compressedSize != entry.compressedSize ||
                        local.uncompressedSize != entry.uncompressedSize))
        return "its local header states another CRC-32 or size than the central directory";

    EntryData data;
    // The central sizes are passed as known, so every checked entry takes the bounded read paths
    // and whole inflation is possible.
    if (std::string problem = ReadData(local.dataStart, local, entry.compressedSize, data, entry.uncompressedSize);
        !problem.empty())
        return problem;
    // An AE-2 entry's CRC is not compared; its authentication code already checked the data in
    // ReadData.
    if (data.crc != entry.crc && !StatesNoCrc(local))
        return "its data gives the CRC-32 " + Hex32(data.crc) + " where " + Hex32(entry.crc) + " is stated";
    if (data.uncompressedSize != entry.uncompressedSize)
        return "its data holds " + std::to_string(data.uncompressedSize) + " bytes where " +
               std::to_string(entry.uncompressedSize) + " are stated";
    if (descriptor) {
        EntryData stated;
        std::uint64_t end = 0;
        // The descriptor follows the data directly; the central compressed size already includes
        // any encryption header, so no extra offset is needed.
        if (std::string problem =
                ReadDescriptor(local.dataStart + entry.compressedSize, local.zip64, stated, end);
            !problem.empty())
            return problem;
        if (stated.crc != entry.crc || stated.compressedSize != entry.compressedSize ||
            stated.uncompressedSize != entry.uncompressedSize)
            return "its data descriptor states another CRC-32 or size than the central directory";
    }
    return {};
}

} // namespace archive
