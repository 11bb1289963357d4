/*
 * Sends an archive's bytes to memory or to a row of temporary segment files, then gives them their
 * final names in one step. Write fills the last segment up to its capacity and starts the next one
 * lazily, gathering small writes in fPending, which always holds the tail of the last segment.
 * Patch and Truncate map an archive position to a segment through Locate and write or cut there,
 * flushing or reopening files as needed. Commit flushes and renames the set, through
 * ReplaceFileSet when split; Discard, and the destructor of an uncommitted output, remove the
 * temporary files.
 */
#include "archive/archive_output.h"

#include "archive/set_swap.h"
#include "archive/zip_writer_types.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace archive {

namespace {

// Writes of at least this size go straight to the file; smaller ones are gathered up to it.
constexpr std::size_t kGatherSize = 256 * 1024;

} // namespace

ArchiveOutput::ArchiveOutput(std::string finalPath, std::uint64_t firstSize, std::uint64_t nextSize,
                             bool advancedNaming)
    : fFinalPath(std::move(finalPath)), fFirstSize(firstSize), fNextSize(nextSize), fAdvancedNaming(advancedNaming) {
    // The first temporary file is created at once, so a folder that cannot take it fails here
    // rather than at the first write.
    StartSegment();
}

// No segment exists until MoveToFile or Commit; fSegments stays empty meanwhile.
ArchiveOutput::ArchiveOutput(std::string finalPath) : fFinalPath(std::move(finalPath)), fInMemory(true) {}

ArchiveOutput::~ArchiveOutput() {
    // Commit sets fCommitted even on failure, after its own cleanup, so this runs only for outputs
    // never committed.
    if (!fCommitted)
        Discard();
}

std::string ArchiveOutput::TemporaryPrefix(const std::string& finalPath) { return finalPath + ".~"; }

void ArchiveOutput::Fail(const std::string& error) { throw EZipWriterError(error); }

void ArchiveOutput::StartSegment() {
    Segment segment;
    segment.start = fPosition;
    std::string error;
    // fCurrent holds one file at a time, so the previous segment must be finished before this
    // reopens it on the new name.
    if (!fCurrent.CreateUnique(TemporaryPrefix(fFinalPath), segment.tempPath, error))
        Fail(error);
    fSegments.push_back(std::move(segment));
}

void ArchiveOutput::FlushPending() {
    if (fPending.empty())
        return;
    std::string error;
    if (!fCurrent.Append(fPending.data(), fPending.size(), error))
        Fail(error + " (" + fSegments.back().tempPath + ")");
    fPending.clear();
}

void ArchiveOutput::FinishCurrentSegment() {
    FlushPending();
    std::string error;
    if (fCurrent.IsOpen() && (!fCurrent.Flush(error) || !fCurrent.Close(error)))
        Fail(error);
}

void ArchiveOutput::Write(const void* data, std::size_t size) {
    if (fInMemory) {
        fMemory.append(static_cast<const char*>(data), size);
        fPosition += size;
        return;
    }
    const auto* in = static_cast<const char*>(data);
    std::string error;
    while (size > 0) {
        Segment* segment = &fSegments.back();
        // A full segment is closed only when more bytes come, so Position() can sit at the end of
        // a full segment with no next one yet.
        if (segment->size == Capacity(fSegments.size() - 1)) {
            FinishCurrentSegment();
            StartSegment();
            segment = &fSegments.back();
        }
        const std::uint64_t room = Capacity(fSegments.size() - 1) - segment->size;
        // Example: capacity 1000, segment size 990, 30 bytes: 10 fill this segment, and the next
        // pass starts a new one for the other 20.
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(room, size));
        // Flushing first keeps file order: a large part appended directly must follow any bytes
        // still gathered.
        if (fPending.size() + part > kGatherSize)
            FlushPending();
        if (part >= kGatherSize) {
            if (!fCurrent.Append(in, part, error))
                Fail(error + " (" + segment->tempPath + ")");
        } else {
            fPending.append(in, part);
        }
        // Gathered bytes count in the size already, which Patch relies on to find them.
        segment->size += part;
        fPosition += part;
        in += part;
        size -= part;
    }
}

void ArchiveOutput::KeepTogether(std::size_t size) {
    if (fInMemory || !IsSplit() || fSegments.empty())
        return;
    const std::size_t index = fSegments.size() - 1;
    const Segment& segment = fSegments.back();
    const std::uint64_t room = Capacity(index) - segment.size;
    // A record larger than a whole segment cannot be kept in one anyway; a
    // full segment is followed by a new one at the next write.
    if (room >= size || room == 0 || segment.size == 0 || size > Capacity(index + 1))
        return;
    // Example: capacity 1000, 980 used, a 46-byte header: room 20 is too small, so the header
    // starts the next segment.
    FinishCurrentSegment();
    StartSegment();
}

ArchiveOutput::Location ArchiveOutput::Locate(std::uint64_t pos) const {
    if (fInMemory || !IsSplit() || fSegments.empty())
        return {0, pos};
    // The first segment starting after pos is found; the one before it holds pos, since segment 0
    // starts at 0.
    auto after = std::upper_bound(fSegments.begin(), fSegments.end(), pos,
                                  [](std::uint64_t p, const Segment& s) { return p < s.start; });
    std::size_t index = static_cast<std::size_t>(after - fSegments.begin()) - 1;
    std::uint64_t offset = pos - fSegments[index].start;
    if (offset >= Capacity(index)) {
        // The end of a full segment: the next byte goes into the next one.
        offset -= Capacity(index);
        ++index;
    }
    return {index, offset};
}

std::uint32_t ArchiveOutput::DiskOf(std::uint64_t pos) const { return static_cast<std::uint32_t>(Locate(pos).segment); }

std::uint64_t ArchiveOutput::OffsetInDisk(std::uint64_t pos) const { return Locate(pos).offset; }

void ArchiveOutput::Patch(std::uint64_t pos, const void* data, std::size_t size) {
    // Only bytes already written can be patched; the end of the archive does not move.
    if (pos + size > fPosition)
        Fail("internal error: patch beyond the end of the archive");
    if (fInMemory) {
        std::memcpy(fMemory.data() + pos, data, size);
        return;
    }
    const auto* in = static_cast<const char*>(data);
    std::string error;
    while (size > 0) {
        const Location at = Locate(pos);
        const Segment& segment = fSegments.at(at.segment);
        // A patch may cross into the next segment; each pass writes the part that lies in one
        // segment.
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(segment.size - at.offset, size));
        // Only the last segment has gathered bytes, and they are its final fPending.size() bytes.
        const std::uint64_t pendingStart = segment.size - fPending.size();
        if (at.segment + 1 == fSegments.size() && at.offset >= pendingStart) {
            // Still gathered: the usual case of a small entry's local header.
            std::memcpy(fPending.data() + (at.offset - pendingStart), in, part);
        } else if (at.segment + 1 == fSegments.size()) {
            // A part that starts before the gathered bytes may run into them; flushing first lets
            // WriteAt overwrite them in the file rather than be overwritten by a later flush.
            FlushPending();
            if (!fCurrent.WriteAt(at.offset, in, part, error))
                Fail(error + " (" + segment.tempPath + ")");
        } else {
            // An earlier segment is already flushed and closed: reopen it briefly.
            OutputFile earlier;
            if (!earlier.Reopen(segment.tempPath, error) || !earlier.WriteAt(at.offset, in, part, error) ||
                !earlier.Flush(error) || !earlier.Close(error))
                Fail(error + " (" + segment.tempPath + ")");
        }
        pos += part;
        in += part;
        size -= part;
    }
}

void ArchiveOutput::Truncate(std::uint64_t pos) {
    if (pos >= fPosition)
        return;
    fPosition = pos;
    if (fInMemory) {
        fMemory.resize(pos);
        return;
    }
    // Flushed first so that the file truncation below also cuts gathered bytes.
    FlushPending();
    Location at = Locate(pos);
    if (at.segment == fSegments.size()) {
        // pos is the end of a full segment: keep that one whole.
        --at.segment;
        at.offset = fSegments[at.segment].size;
    }
    std::string error;
    if (at.segment + 1 < fSegments.size()) {
        // Later segments' files are removed; the one that now ends the archive is reopened to take
        // the following writes.
        fCurrent.Close(error);
        while (fSegments.size() > at.segment + 1) {
            RemoveFileQuietly(fSegments.back().tempPath);
            fSegments.pop_back();
        }
        if (!fCurrent.Reopen(fSegments.back().tempPath, error))
            Fail(error);
    }
    if (!fCurrent.Truncate(at.offset, error))
        Fail(error + " (" + fSegments.back().tempPath + ")");
    fSegments.back().size = at.offset;
}

void ArchiveOutput::MoveToFile() {
    if (!fInMemory)
        return;
    fInMemory = false;
    // An output moved from memory is one unlimited file, never split.
    fFirstSize = fNextSize = kUnlimited;
    StartSegment();
    std::string error;
    // The memory goes straight to the file, not through fPending.
    if (!fCurrent.Append(fMemory.data(), fMemory.size(), error))
        Fail(error);
    fSegments.back().size = fMemory.size();
    std::string().swap(fMemory);
}

std::string ArchiveOutput::SegmentName(std::size_t index) const {
    std::string base = fFinalPath;
    const auto dot = base.find_last_of('.');
    const auto slash = base.find_last_of("/\\");
    // The extension is cut only when the last dot is in the file name, not in a folder. For
    // "/b/x.zip", index 1 gives "/b/x.z01", or "/b/x_001" with advanced naming.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        base.resize(dot);
    char suffix[32];
    if (fAdvancedNaming)
        std::snprintf(suffix, sizeof suffix, "_%03zu", index);
    else
        std::snprintf(suffix, sizeof suffix, ".z%02zu", index);
    return base + suffix;
}

std::vector<std::string> ArchiveOutput::FinalNames() const {
    std::vector<std::string> names;
    const std::size_t count = fInMemory ? 1 : fSegments.size();
    // Segment i takes number i+1 and the last takes finalPath: three segments of x.zip give x.z01,
    // x.z02, x.zip.
    for (std::size_t i = 1; i < count; ++i)
        names.push_back(SegmentName(i));
    names.push_back(fFinalPath);
    return names;
}

void ArchiveOutput::Commit() {
    if (fInMemory)
        MoveToFile();
    FinishCurrentSegment();
    const std::vector<std::string> names = FinalNames();
    std::string error;
    auto failKeepingThePrevious = [this, &error] {
        // A swap that could not be undone keeps its files for the next run,
        // which finishes it as its journal says.
        if (PathExists(SwapJournalPath(fFinalPath)))
            fSegments.clear();
        Discard();
        fCommitted = true;
        Fail(error);
    };
    if (names.size() == 1) {
        // One file: the rename replaces the previous archive in one step.
        const FileFacts existing = QueryFile(fFinalPath);
        // A link to a folder passes this check and is left to the rename.
        if (existing.kind == FileKind::Folder && !existing.isLink) {
            error = "cannot replace '" + fFinalPath + "': it is a folder";
            failKeepingThePrevious();
        }
        if (!RenameReplacing(fSegments.front().tempPath, fFinalPath, error))
            failKeepingThePrevious();
    } else {
        // Segments only work together: the previous set, with any segments
        // beyond the new count, is swapped out as a whole, so that a failure
        // or a kill leaves either the previous or the new archive whole.
        std::vector<std::string> temporary;
        for (const Segment& segment : fSegments)
            temporary.push_back(segment.tempPath);
        std::vector<std::string> previous;
        // Numbers from names.size() on belong to a larger previous set: with five old segments and
        // three new, x.z03 and x.z04 are collected so they go with the swap.
        for (std::size_t i = names.size(); PathExists(SegmentName(i)); ++i)
            previous.push_back(SegmentName(i));
        if (!ReplaceFileSet(temporary, names, previous, error, fBeforeSwapStep))
            failKeepingThePrevious();
    }
    // The temporary files now carry final names, so nothing is left for Discard or the destructor.
    fSegments.clear();
    fCommitted = true;
}

void ArchiveOutput::Discard() {
    std::string error;
    // Gathered bytes are dropped, not written; Close's failure is ignored since the files are
    // removed anyway.
    fPending.clear();
    fCurrent.Close(error);
    for (const Segment& segment : fSegments)
        RemoveFileQuietly(segment.tempPath);
    fSegments.clear();
    std::string().swap(fMemory);
    fPosition = 0;
}

} // namespace archive
