/*
 * Checks a finished archive by reading it back through a SegmentedInput that treats the segments
 * as one run of bytes. FindEnd finds the end record (and the Zip64 end record, when a locator is
 * present) in the last segment. ReadCentralDirectory then parses the central directory headers it
 * points to, and ReadBackArchive hands each entry to an EntryChecker on several threads. When no
 * end record exists, WalkToCut follows the local headers from the front instead, to name the entry
 * where the archive stops. Every fault is an entry name plus a text, and the text
 * EntryChecker::kStopped marks a stop rather than a fault.
 */
#include "archive/zip_read_back.h"

#include "archive/entry_check.h"
#include "archive/zip_directory.h"
#include "archive/zip_records.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <thread>

namespace archive {

namespace {

constexpr std::uint32_t kCentralSignature = 0x02014b50u;
constexpr std::uint32_t kEndSignature = 0x06054b50u;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50u;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50u;
// The largest comment a 16-bit length can state, so the end record starts within the last
// kEndRecordSize + 65535 bytes of the last segment.
constexpr std::size_t kMaxComment = 65535;

using Fault = DirectoryFault;

} // namespace

EndSearch FindEnd(SegmentedInput& input, EndOfArchive& end, std::string& problem) {
    const std::uint32_t last = input.Count() - 1;
    const std::uint64_t size = input.SizeOf(last);
    // Only that tail is read; a segment shorter than the tail is read whole.
    const std::size_t tail = static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndRecordSize + kMaxComment));
    std::vector<unsigned char> bytes(tail);
    std::uint64_t tailStart = 0;
    // Turns the offset within the last segment into the position ReadAt expects.
    input.Locate(last, size - tail, tailStart);
    std::string error;
    if (input.ReadAt(tailStart, bytes.data(), tail, error) != tail) {
        problem = error.empty() ? "the last file of the archive cannot be read" : error;
        return EndSearch::Damaged;
    }
    // The end record is the one whose comment reaches exactly to the end of the file.
    std::size_t at = tail;
    // Scans backwards, because candidate is decremented before use: with tail 100 it tries 78,
    // then 77 and so on down to 0. A record with a 10-byte comment matches at 68, since 68 + 22 +
    // 10 = 100. When tail is below 22 no candidate is tried.
    for (std::size_t candidate = tail >= kEndRecordSize ? tail - kEndRecordSize + 1 : 0; candidate-- > 0;) {
        if (Get32(bytes.data() + candidate) == kEndSignature &&
            candidate + kEndRecordSize + Get16(bytes.data() + candidate + 20) == tail) {
            at = candidate;
            break;
        }
    }
    // No candidate matched, which includes an empty or short last segment; the caller then walks
    // the entries instead.
    if (at == tail)
        return EndSearch::Missing;
    // The 16- and 32-bit fields are taken first; the Zip64 record below overrides them when
    // present.
    const unsigned char* record = bytes.data() + at;
    end.thisDisk = Get16(record + 4);
    end.centralStartDisk = Get16(record + 6);
    end.totalEntries = Get16(record + 10);
    end.centralSize = Get32(record + 12);
    end.centralOffset = Get32(record + 16);

    // The Zip64 locator lies directly before the end record, so it is looked for only at that
    // spot.
    if (at >= kZip64LocatorSize && Get32(record - kZip64LocatorSize) == kZip64LocatorSignature) {
        const unsigned char* locator = record - kZip64LocatorSize;
        // The locator's total segment count must equal the number of files given, or the set is
        // incomplete or mixed.
        if (Get32(locator + 16) != input.Count()) {
            problem = "its Zip64 locator counts " + std::to_string(Get32(locator + 16)) + " files where " +
                      std::to_string(input.Count()) + " were written";
            return EndSearch::Damaged;
        }
        std::uint64_t position = 0;
        unsigned char zip64[kZip64EndRecordSize];
        // The locator gives the segment and offset of the Zip64 end record; a position outside the
        // set, a short read or a wrong signature all count as damage.
        if (!input.Locate(Get32(locator + 4), Get64(locator + 8), position) ||
            input.ReadAt(position, zip64, sizeof zip64, error) != sizeof zip64 ||
            Get32(zip64) != kZip64EndSignature) {
            problem = "there is no Zip64 end record where its locator points";
            return EndSearch::Damaged;
        }
        end.thisDisk = Get32(zip64 + 16);
        end.centralStartDisk = Get32(zip64 + 20);
        end.totalEntries = Get64(zip64 + 32);
        end.centralSize = Get64(zip64 + 40);
        end.centralOffset = Get64(zip64 + 48);
    }
    // Segments are numbered from 0, so the end record must carry the index of the last file; the
    // texts add 1 to show counts from 1.
    if (end.thisDisk != last) {
        problem = "its end record belongs to segment " + std::to_string(end.thisDisk + 1) + " but lies in segment " +
                  std::to_string(last + 1);
        return EndSearch::Damaged;
    }
    return EndSearch::Found;
}

bool ReadCentralDirectory(SegmentedInput& input, const EndOfArchive& end, std::vector<CentralEntry>& entries,
                          Fault& fault) {
    std::uint64_t start = 0;
    // Fails when the stated segment or offset lies outside the set.
    if (!input.Locate(end.centralStartDisk, end.centralOffset, start)) {
        fault.problem = "its central directory lies outside the archive";
        return false;
    }
    SequentialReader reader(input, start);
    // The reservation is capped by how many fixed headers the stated size can hold: a size of 4600
    // allows at most 100, whatever count a damaged record states.
    entries.reserve(static_cast<std::size_t>(std::min(end.totalEntries, end.centralSize / kCentralHeaderFixedSize)));
    // The entry a fault is told after: the last one read whole.
    const auto previous = [&entries] { return entries.empty() ? std::string() : entries.back().name; };
    for (std::uint64_t i = 0; i < end.totalEntries; ++i) {
        unsigned char h[kCentralHeaderFixedSize];
        // The stated count must be met exactly; running out of headers early is reported after the
        // last whole entry.
        if (!reader.Read(h, sizeof h) || Get32(h) != kCentralSignature) {
            fault = {previous(), "the central directory has no further entry after this one, " +
                                     std::to_string(end.totalEntries) + " being stated"};
            return false;
        }
        CentralEntry entry;
        std::size_t nameLength = 0, extraLength = 0;
        // The header fields from offset 8 on are filled by TakeSharedHeaderFields, which also
        // yields the name and extra lengths.
        TakeSharedHeaderFields(h + 8, entry, nameLength, extraLength);
        const std::size_t commentLength = Get16(h + 32);
        entry.madeBy = Get16(h + 4);
        entry.disk = Get16(h + 34);
        entry.externalAttributes = Get32(h + 38);
        // These 32-bit values may be placeholders; the Zip64 extra below replaces them.
        entry.localOffset = Get32(h + 42);
        // Read straight into the entry's own strings: a listing of millions
        // of entries spends most of its time copying names otherwise.
        entry.name.resize(nameLength);
        entry.extra.resize(extraLength);
        if (!reader.Read(entry.name.data(), nameLength) || !reader.Read(entry.extra.data(), extraLength) ||
            !reader.Skip(commentLength)) {
            fault = {previous(), "the central directory is cut off after this entry"};
            return false;
        }
        // The pointers follow the order of the Zip64 extra field, as CentralHeader writes it:
        // uncompressed size, compressed size, local offset, then disk.
        TakeZip64Extra(reinterpret_cast<const unsigned char*>(entry.extra.data()), extraLength,
                       {&entry.uncompressedSize, &entry.compressedSize, &entry.localOffset}, &entry.disk);
        entries.push_back(std::move(entry));
    }
    // The headers read must fill exactly the stated size, no more and no less.
    if (reader.Position() - start != end.centralSize) {
        fault.problem = "its central directory takes " + std::to_string(reader.Position() - start) +
                        " bytes where its end record states " + std::to_string(end.centralSize);
        return false;
    }
    return true;
}

namespace {

// Without end records the archive was cut off (or overwritten at its end):
// its entries are walked from the front to name the one where it stops.
Fault WalkToCut(SegmentedInput& input, const std::string& password, const std::function<bool()>& stopped) {
    const std::string missing = "its end records are missing: ";
    EntryChecker checker(input, password, stopped);
    std::string error;
    unsigned char signature[4];
    std::uint64_t position = 0;
    // The writer starts a split set with a 4-byte marker, and a one-segment set carries the
    // single-segment marker; either is stepped over before the first local header.
    if (input.ReadAt(0, signature, 4, error) == 4 &&
        (Get32(signature) == kSpanningSignature || Get32(signature) == kSingleSegmentMarker))
        position = 4;
    std::string last;
    for (;;) {
        if (stopped())
            return {{}, EntryChecker::kStopped};
        if (input.ReadAt(position, signature, 4, error) != 4)
            return {last, missing + "the archive ends after this entry, before its central directory"};
        const std::uint32_t kind = Get32(signature);
        // A central header here means every entry was whole and only the directory is cut short.
        if (kind == kCentralSignature)
            return {last, missing + "the archive ends in its central directory, after this last entry"};
        if (kind != kLocalHeaderSignature)
            return {last, missing + "no entry header follows this entry"};
        LocalEntry local;
        // A header that cannot be read whole is blamed on the archive ending inside it.
        if (std::string problem = checker.ReadLocalHeader(position, local); !problem.empty())
            return {last, missing + "the archive ends in the header of the entry after this one"};
        // With a data descriptor, the local header has no sizes, so the data is read through to
        // learn its compressed size, and the descriptor after it gives where the next entry
        // starts.
        if (local.flags & kFlagDataDescriptor) {
            EntryData data, stated;
            std::uint64_t end = 0;
            std::string problem = checker.ReadData(local.dataStart, local, std::nullopt, data);
            if (problem.empty())
                problem = checker.ReadDescriptor(local.dataStart + data.compressedSize, local.zip64, stated, end);
            if (problem == EntryChecker::kStopped)
                return {{}, problem};
            if (!problem.empty())
                return {local.name, missing + "the archive ends in this entry (" + problem + ")"};
            position = end;
        } else {
            // Without a descriptor, the compressed size in the local header gives the next
            // header's position; a position past the end of the set means the data is cut.
            position = local.dataStart + local.compressedSize;
            if (position > input.TotalSize())
                return {local.name, missing + "the archive ends in this entry's data"};
        }
        // Only an entry that passed is named as the one the next fault follows.
        last = local.name;
    }
}

} // namespace

ReadBackResult ReadBackArchive(const ReadBackRequest& request) {
    ReadBackResult result;
    if (request.files.empty()) {
        result.problem = "no archive file was named";
        return result;
    }
    // The stop flag may be null, and a null flag never stops the check.
    const auto stopRequested = [&request] { return request.stop && request.stop->load(std::memory_order_relaxed); };
    SegmentedInput input(request.files);
    if (!input.Error().empty()) {
        result.problem = input.Error();
        return result;
    }
    // A stop hides any fault text, so the caller sees only stopped; otherwise the entry, the
    // problem and whether it was a wrong password are copied.
    const auto fail = [&result](Fault fault) {
        result.stopped = fault.problem == EntryChecker::kStopped;
        if (!result.stopped) {
            result.wrongPassword = fault.problem == EntryChecker::kWrongPassword;
            result.entry = std::move(fault.entry);
            result.problem = std::move(fault.problem);
        }
        return result;
    };

    EndOfArchive end;
    std::string problem;
    switch (FindEnd(input, end, problem)) {
    case EndSearch::Found: break;
    case EndSearch::Missing: return fail(WalkToCut(input, request.password, stopRequested));
    case EndSearch::Damaged: return fail({{}, problem});
    }
    // A count that differs from the one written is a fault even when every entry would check out.
    if (end.totalEntries != request.expectedEntries)
        return fail({{}, "it holds " + std::to_string(end.totalEntries) + " entries where " +
                              std::to_string(request.expectedEntries) + " were written"});
    std::vector<CentralEntry> entries;
    if (Fault fault; !ReadCentralDirectory(input, end, entries, fault))
        return fail(std::move(fault));

    // Entries are handed out one at a time to threads of their own, each
    // with its own file handles; the fault of the first entry in directory
    // order that fails is the one reported.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::atomic<std::uint64_t> checked{0};
    std::mutex faultMutex;
    // The smallest failing index seen so far; the largest size_t stands for none yet.
    std::size_t faultAt = std::numeric_limits<std::size_t>::max();
    Fault fault;
    const auto work = [&] {
        SegmentedInput own(request.files);
        // Each checker also stops once any thread has failed, so work ends soon after the first
        // fault.
        EntryChecker checker(own, request.password,
                             [&] { return failed.load(std::memory_order_relaxed) || stopRequested(); });
        // next++ is atomic, so each index goes to exactly one thread, and a thread takes a new one
        // only after finishing the last.
        for (std::size_t i = next++; i < entries.size() && !failed.load(); i = next++) {
            std::string entryProblem = checker.Check(entries[i]);
            if (entryProblem.empty()) {
                ++checked;
                continue;
            }
            // A kStopped result is skipped here: it may come from another thread's failure and
            // must not replace that fault.
            if (entryProblem != EntryChecker::kStopped) {
                const std::lock_guard lock(faultMutex);
                // Threads finish out of order, so only a lower index replaces the fault kept; the
                // report is the first fault in directory order.
                if (i < faultAt) {
                    faultAt = i;
                    fault = {entries[i].name, std::move(entryProblem)};
                }
                failed = true;
            }
            // Any non-empty result ends this thread's loop, whether a fault or a stop.
            return;
        }
    };
    // hardware_concurrency may report 0, hence at least 1.
    unsigned threads = request.threads != 0 ? request.threads : std::max(1u, std::thread::hardware_concurrency());
    // Never more threads than entries: 8 cores and 3 entries give 3 threads, the calling one and 2
    // helpers; with no entries 1 thread runs and finds nothing to do.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(entries.size(), 1)));
    {
        // The jthreads join as this block ends, so checked, failed and fault are read only after
        // every helper is done.
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
    }
    result.entriesChecked = checked;
    // A fault found takes precedence over a stop requested in the meantime.
    if (failed)
        return fail(std::move(fault));
    if (stopRequested()) {
        result.stopped = true;
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace archive
