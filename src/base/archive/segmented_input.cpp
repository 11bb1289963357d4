/*
 * Presents the files of one archive as a single run of bytes. The constructor measures each file
 * and builds fStarts, the start position of each file plus the total. ReadAt finds the file
 * holding a position by binary search over fStarts and opens streams only when first read.
 * SequentialReader sits on top of this and reads ahead in 1 MiB blocks for records read one after
 * another.
 */
#include "archive/segmented_input.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace archive {

namespace {

constexpr std::size_t kSequentialBuffer = 1 << 20;

// UTF-8 bytes as a path the standard library opens on every platform.
std::filesystem::path PathOf(const std::string& utf8) {
    // Building the path from a u8string makes the bytes count as UTF-8 even on Windows, rather
    // than as the local code page.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace

SegmentedInput::SegmentedInput(std::vector<std::string> files) : fFiles(std::move(files)) {
    fStarts.push_back(0);
    for (const std::string& file : fFiles) {
        std::error_code error;
        // Only the first error is kept. A file that cannot be measured counts as size 0, so
        // positions stay consistent and it contributes no bytes.
        const std::uintmax_t size = std::filesystem::file_size(PathOf(file), error);
        if (error && fError.empty())
            fError = "'" + file + "': " + error.message();
        fSizes.push_back(error ? 0 : static_cast<std::uint64_t>(size));
        // For example, sizes 100 and 50 give starts {0, 100, 150} and a TotalSize of 150.
        fStarts.push_back(fStarts.back() + fSizes.back());
    }
    fStreams.resize(fFiles.size());
}

SegmentedInput::~SegmentedInput() = default;

bool SegmentedInput::Locate(std::uint32_t disk, std::uint64_t offset, std::uint64_t& position) const {
    // An offset equal to the size is allowed and names the end of that file: disk 1, offset 50
    // gives 150.
    if (disk >= fFiles.size() || offset > fSizes[disk])
        return false;
    position = fStarts[disk] + offset;
    return true;
}

std::ifstream* SegmentedInput::Stream(std::size_t index, std::string& error) {
    if (!fStreams[index]) {
        auto stream = std::make_unique<std::ifstream>(PathOf(fFiles[index]), std::ios::binary);
        if (!*stream) {
            error = "'" + fFiles[index] + "' cannot be opened";
            return nullptr;
        }
        fStreams[index] = std::move(stream);
    }
    return fStreams[index].get();
}

std::size_t SegmentedInput::ReadAt(std::uint64_t position, void* data, std::size_t size, std::string& error) {
    auto* out = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size && position < TotalSize()) {
        // The file holding position: the last whose start is not beyond it.
        const auto next = std::upper_bound(fStarts.begin(), fStarts.end() - 1, position);
        const std::size_t index = static_cast<std::size_t>(next - fStarts.begin()) - 1;
        const std::uint64_t offset = position - fStarts[index];
        // The part is capped at the file's remaining bytes; the next pass of the loop goes on in
        // the following file.
        const std::size_t part =
            static_cast<std::size_t>(std::min<std::uint64_t>(size - done, fSizes[index] - offset));
        std::ifstream* stream = Stream(index, error);
        if (!stream)
            return done;
        // The stream state is cleared because an end-of-file left by an earlier read would block
        // the seek.
        stream->clear();
        stream->seekg(static_cast<std::streamoff>(offset));
        stream->read(out + done, static_cast<std::streamsize>(part));
        const auto got = static_cast<std::size_t>(stream->gcount());
        done += got;
        position += got;
        // A short read means the file ended early or failed.
        if (got != part) {
            error = "'" + fFiles[index] + "' could not be read to its end";
            return done;
        }
    }
    return done;
}

SequentialReader::SequentialReader(SegmentedInput& input, std::uint64_t position)
    : fInput(input), fPosition(position) {}

bool SequentialReader::Fill() {
    // The buffer is allocated on first use, so a reader that only skips never allocates it.
    if (fBuffer.empty())
        fBuffer.resize(kSequentialBuffer);
    // Unread bytes are moved to the front. This keeps fPosition+fEnd equal to the input position
    // of the first empty buffer byte.
    if (fBegin > 0) {
        std::memmove(fBuffer.data(), fBuffer.data() + fBegin, fEnd - fBegin);
        fEnd -= fBegin;
        fBegin = 0;
    }
    const std::size_t got =
        fInput.ReadAt(fPosition + fEnd, fBuffer.data() + fEnd, fBuffer.size() - fEnd, fError);
    fEnd += got;
    // Fill is called only once the buffer is drained, so getting 0 bytes means the end of the
    // input or an error.
    return got > 0;
}

bool SequentialReader::Read(void* data, std::size_t size) {
    auto* out = static_cast<unsigned char*>(data);
    while (size > 0) {
        // If a read fails partway, the bytes already copied stay copied and fPosition has already
        // moved past them.
        if (fBegin == fEnd && !Fill())
            return false;
        const std::size_t part = std::min(size, fEnd - fBegin);
        std::memcpy(out, fBuffer.data() + fBegin, part);
        out += part;
        size -= part;
        fBegin += part;
        fPosition += part;
    }
    return true;
}

bool SequentialReader::Skip(std::uint64_t size) {
    // Buffered bytes are consumed first. A longer skip drops the buffer and jumps. A skip past the
    // end stops at TotalSize and returns false.
    const std::uint64_t buffered = std::min<std::uint64_t>(size, fEnd - fBegin);
    fBegin += static_cast<std::size_t>(buffered);
    fPosition += buffered;
    size -= buffered;
    if (size == 0)
        return true;
    // The buffer is dropped because it would no longer begin at fPosition.
    fBegin = fEnd = 0;
    if (fPosition + size > fInput.TotalSize()) {
        fPosition = fInput.TotalSize();
        return false;
    }
    fPosition += size;
    return true;
}

} // namespace archive
