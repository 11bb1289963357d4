// The inputs kept for the archive reader's fuzzer (its seeds and what it
// found) are read again here as the fuzzer reads them, in every build of the
// suite: each ends without harm, and a listing never claims more entries than
// the bytes can hold.

#include "../../fuzz/archive_reader_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

TEST(ArchiveFuzzCorpus, EveryKeptInputIsReadWithoutHarm) {
    const std::filesystem::path corpus = NORVANE_TEST_DATA "/../../fuzz/seeds/archive_reader";
    const std::string folder = testing::TempDir();
    int inputs = 0;
    for (const auto& item : std::filesystem::directory_iterator(corpus)) {
        std::ifstream file(item.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(item.path().filename().string());
        const fuzzing::ArchiveInputResult result = fuzzing::ReadArchiveInput(bytes.data(), bytes.size(), folder);
        // A central header takes at least 46 bytes.
        EXPECT_LE(result.entries * 46, bytes.size());
        EXPECT_LE(result.readWell, result.entries);
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no inputs in " << corpus;
}

} // namespace
