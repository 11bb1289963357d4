#pragma once

// The files of one archive read as one run of bytes: a split archive's
// segments in order (the last holding the end records), or a single file.
// A position is a segment number (the APPNOTE's disk number, from 0) and an
// offset in it; reads that pass the end of a segment go on in the next.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace archive {

class SegmentedInput {
public:
    // Paths are UTF-8. Sizes are taken at once; the files are opened when first read.
    explicit SegmentedInput(std::vector<std::string> files);
    ~SegmentedInput();
    SegmentedInput(const SegmentedInput&) = delete;
    SegmentedInput& operator=(const SegmentedInput&) = delete;

    // Empty when every file could be measured, else what went wrong.
    const std::string& Error() const { return fError; }
    std::uint32_t Count() const { return static_cast<std::uint32_t>(fFiles.size()); }
    const std::string& FileOf(std::uint32_t disk) const { return fFiles[disk]; }
    std::uint64_t SizeOf(std::uint32_t disk) const { return fSizes[disk]; }
    std::uint64_t TotalSize() const { return fStarts.back(); }

    // The position over all files of offset in disk; false when the disk
    // does not exist or the offset lies beyond its end.
    bool Locate(std::uint32_t disk, std::uint64_t offset, std::uint64_t& position) const;
    // Reads up to size bytes at position over all files; the count read, fewer
    // only at the end of the last file or on a read error (then error is set).
    std::size_t ReadAt(std::uint64_t position, void* data, std::size_t size, std::string& error);

private:
    std::ifstream* Stream(std::size_t index, std::string& error);

    std::vector<std::string> fFiles;
    std::vector<std::uint64_t> fSizes;
    std::vector<std::uint64_t> fStarts; // position of each file's first byte, and the total at the end
    std::vector<std::unique_ptr<std::ifstream>> fStreams;
    std::string fError;
};

// Reads a SegmentedInput front to back through a buffer, for records read
// one after another (the central directory, a walk over local headers).
class SequentialReader {
public:
    SequentialReader(SegmentedInput& input, std::uint64_t position);

    std::uint64_t Position() const { return fPosition; }
    // False when fewer than size bytes are left (or a read failed; see Error).
    bool Read(void* data, std::size_t size);
    bool Skip(std::uint64_t size);
    const std::string& Error() const { return fError; }

private:
    bool Fill();

    SegmentedInput& fInput;
    std::uint64_t fPosition;
    std::vector<unsigned char> fBuffer;
    std::size_t fBegin = 0;
    std::size_t fEnd = 0;
    std::string fError;
};

} // namespace archive
