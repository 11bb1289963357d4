#include "archive_test_support.h"

#include <gtest/gtest.h>

#include <map>

using namespace archive_test;

// An entry whose data fits in one read chunk is deflated in one call, a
// longer one in chunks primed with the chunk before; the chunk size depends
// on the level, and data that would hardly shrink goes into stored blocks.
// Files just below, at and just above the chunk size (and empty and tiny
// ones), of text, of noise and of both, must come back whole from every
// reader, in plain, encrypted and split archives.

namespace {

std::size_t ChunkSizeOfLevel(int level) {
    if (level <= 3)
        return 524'288;
    return level <= 6 ? 1'048'576 : 1'572'864;
}

// Text that deflates well, but not to nothing.
std::string TextBytes(std::size_t size, unsigned seed) {
    std::string text;
    text.reserve(size + 64);
    for (unsigned line = seed; text.size() < size; ++line)
        text += "line " + std::to_string(line * 2654435761u % 100000) + " of a file that compresses\n";
    text.resize(size);
    return text;
}

std::map<std::string, std::string> SourceFiles(int level) {
    const std::size_t chunk = ChunkSizeOfLevel(level);
    std::map<std::string, std::string> files;
    files["empty.txt"] = "";
    files["one.txt"] = "x";
    for (const auto& [name, size] : std::vector<std::pair<std::string, std::size_t>>{
             {"below", chunk - 1}, {"at", chunk}, {"above", chunk + 1}}) {
        files[name + ".txt"] = TextBytes(size, static_cast<unsigned>(size));
        // Half text, half noise: the noise ends the chunk, across the boundary.
        files[name + ".mix"] = TextBytes(size / 2, 7) + RandomBytes(size - size / 2, static_cast<unsigned>(size));
        // Noise only, as photos and compressed archives are: it goes into stored blocks.
        files[name + ".bin"] = RandomBytes(size, static_cast<unsigned>(size + 1));
    }
    return files;
}

std::map<std::string, std::string> TreeOf(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            tree[fs::relative(entry.path(), root).string()] = ReadFile(entry.path().string());
    return tree;
}

enum class Kind { Plain, Encrypted, Split };

std::string WriteKind(const TempFolder& dir, int level, Kind kind, const std::string& password) {
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    TZipWriter writer;
    ConfigureAsEngines(writer, dir / "out/a.zip", dir / "src/", level);
    if (kind == Kind::Encrypted)
        writer.SetPassword(password);
    if (kind == Kind::Split)
        SetUpSplit(writer, 300'000);
    writer.FileMasks() = {"*.*"};
    WriteArchive(writer);
    return dir / "out/a.zip";
}

} // namespace

TEST(ZipWriterDeflateChunks, EntriesAroundTheChunkSizeComeBackWholeFromEveryReader) {
    const std::string sevenZip = SevenZipTool();
    if (sevenZip.empty() || !HasTool("unzip") || !HasTool("python3"))
        GTEST_SKIP() << "unzip, 7zz and python3 are needed (scripts/install-deps.sh installs them)";
    const std::string password = "pw-chunks";
    // One level of each chunk size.
    for (const int level : {1, 6, 9}) {
        TempFolder dir;
        for (const auto& [name, bytes] : SourceFiles(level))
            WriteFile(dir / ("src/" + name), bytes);
        const auto source = TreeOf(dir / "src");
        for (const Kind kind : {Kind::Plain, Kind::Encrypted, Kind::Split}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", kind " + std::to_string(static_cast<int>(kind)));
            const std::string archive = WriteKind(dir, level, kind, password);
            const std::string pass = kind == Kind::Encrypted ? password : std::string();
            if (kind == Kind::Split) {
                ASSERT_GE(FileNamesIn(dir / "out").size(), 2u) << "the archive was not split";
            } else {
                // unzip and zipfile read no split archives; 7-Zip reads them all.
                const CommandResult test =
                    RunCommand("unzip -t " + (pass.empty() ? "" : "-P " + Quote(pass) + " ") + Quote(archive));
                EXPECT_EQ(test.exitCode, 0) << test.output;
                const PyListing listing = ListWithPython(archive, pass);
                EXPECT_TRUE(listing.ok) << listing.message;
                EXPECT_EQ(listing.entries.size(), source.size());
            }
            const std::string x = dir / "x";
            fs::remove_all(x);
            const CommandResult extract =
                RunCommand(sevenZip + " x -y " + (pass.empty() ? "" : "-p" + Quote(pass) + " ") + "-o" + Quote(x) +
                           " " + Quote(archive));
            ASSERT_EQ(extract.exitCode, 0) << extract.output;
            EXPECT_TRUE(TreeOf(x) == source) << "an entry came back different";
        }
    }
}

// Files up to 16 MiB are read and deflated whole, with a bound on how much of
// them is held at once; larger ones go in chunks. Files at and just above
// that size, and several large ones in a row (more than may be held at once),
// must come back whole from every reader, plain and encrypted.
TEST(ZipWriterDeflateChunks, FilesAroundTheWholeFileSizeComeBackWholeFromEveryReader) {
    const std::string sevenZip = SevenZipTool();
    if (sevenZip.empty() || !HasTool("unzip") || !HasTool("python3"))
        GTEST_SKIP() << "unzip, 7zz and python3 are needed (scripts/install-deps.sh installs them)";
    const std::size_t limit = 16u << 20;
    const std::string password = "pw-whole";
    TempFolder dir;
    WriteFile(dir / "src/at.txt", TextBytes(limit, 3));
    WriteFile(dir / "src/above.mix", TextBytes(limit / 2, 5) + RandomBytes(limit + 1 - limit / 2, 9));
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        WriteFile(dir / ("src/" + std::string(name)), TextBytes(12u << 20, static_cast<unsigned>(name[0])));
    const auto source = TreeOf(dir / "src");
    for (const Kind kind : {Kind::Plain, Kind::Encrypted}) {
        SCOPED_TRACE("kind " + std::to_string(static_cast<int>(kind)));
        const std::string archive = WriteKind(dir, 1, kind, password);
        const std::string pass = kind == Kind::Encrypted ? password : std::string();
        const CommandResult test =
            RunCommand("unzip -t " + (pass.empty() ? "" : "-P " + Quote(pass) + " ") + Quote(archive));
        EXPECT_EQ(test.exitCode, 0) << test.output;
        const PyListing listing = ListWithPython(archive, pass);
        EXPECT_TRUE(listing.ok) << listing.message;
        const std::string x = dir / "x";
        fs::remove_all(x);
        const CommandResult extract = RunCommand(sevenZip + " x -y " + (pass.empty() ? "" : "-p" + Quote(pass) + " ") +
                                                 "-o" + Quote(x) + " " + Quote(archive));
        ASSERT_EQ(extract.exitCode, 0) << extract.output;
        EXPECT_TRUE(TreeOf(x) == source) << "an entry came back different";
    }
}
