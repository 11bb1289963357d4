/*
 * Checks the ZIP archives that TZipWriter builds from a small fixed tree, mostly by reading them
 * back with Python's zipfile through ListWithPython, and with unzip and 7-Zip where they are
 * installed. The ArchiveTree fixture creates the tree once per test in a temporary folder, and its
 * Write helper configures, writes and lists one archive at a fixed path. Every Write call rebuilds
 * the writer from scratch, so masks, exclusions and level never carry over between cases. The last
 * two tests need no external tool and only exercise settings validation and level mapping.
 */
#include "archive_test_support.h"

#include <gtest/gtest.h>

#include <ctime>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <map>

using namespace archive_test;

namespace {

// Expands to an if statement whose GTEST_SKIP returns from the test body, so it must be used as a
// full statement before any check.
#define REQUIRE_PYTHON()                                                                                               \
    if (!HasTool("python3"))                                                                                           \
    GTEST_SKIP() << "python3 is not installed (scripts/install-deps.sh installs it)"

// A std::map keyed by entry name, so a repeated name keeps only its last entry and iteration runs
// in byte order of the names.
std::map<std::string, PyEntry> ByName(const PyListing& listing) {
    std::map<std::string, PyEntry> entries;
    for (const PyEntry& e : listing.entries)
        entries[e.name] = e;
    return entries;
}

// A small tree: files at two depths, an empty folder, a hidden file, a
// folder without a dot in its name and a name outside ASCII.
class ArchiveTree : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(fDir / "src/Docs/report.txt", std::string(5000, 'r'));
        WriteFile(fDir / "src/Docs/sub/x.bin", RandomBytes(300000, 1));
        WriteFile(fDir / "src/Docs/.hidden", "h");
        WriteFile(fDir / "src/Docs/Привет.txt", "unicode");
        WriteFile(fDir / "src/Docs/notes.bak", "excluded");
        fs::create_directories(fDir / "src/Docs/empty");
        WriteFile(fDir / "src/Notes/plan.txt", "plan");
        // The seconds value 8 is even because the DOS time field in ZIP headers stores seconds in
        // two-second steps, so an odd value could not come back unchanged.
        SetLocalModificationTime(fDir / "src/Docs/report.txt", 2021, 3, 4, 5, 6, 8);
    }

    std::string Archive() const { return fDir / "out/a.zip"; }

    // The masks and exclusions replace whatever the writer held. Files under src/Docs/ are stored
    // relative to that base folder.
    PyListing Write(int level, const std::vector<std::string>& masks, const std::vector<std::string>& exclusions = {}) {
        fs::create_directories(fDir / "out");
        TZipWriter writer;
        ConfigureAsEngines(writer, Archive(), fDir / "src/Docs/", level);
        writer.FileMasks() = masks;
        writer.ExclusionMasks() = exclusions;
        WriteArchive(writer);
        return ListWithPython(Archive());
    }

    TempFolder fDir;
};

} // namespace

TEST_F(ArchiveTree, StoresNamesFoldersAndFlagsAsTheFormatRequires) {
    REQUIRE_PYTHON();
    const PyListing listing = Write(6, {fDir / "src/Docs/*.*", fDir / "src/Notes/plan.txt"}, {"*.bak"});
    ASSERT_TRUE(listing.ok) << listing.message;
    const auto entries = ByName(listing);
    std::vector<std::string> names;
    for (const auto& [name, entry] : entries)
        names.push_back(name);
    // Inside BaseDir relative; outside it the full path without its root.
    const std::string notes = (fDir / "src/Notes/plan.txt").substr(1);
    const std::vector<std::string> expected = {
        ".hidden", "empty/", notes, "report.txt", "sub/", "sub/x.bin", "Привет.txt"};
    // Sorted because the names from ByName come in std::map byte order, where ".hidden" is first
    // and the UTF-8 name, whose bytes are all 0x80 or above, is last.
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(names, sortedExpected);

    for (const auto& [name, e] : entries) {
        SCOPED_TRACE(name);
        const bool folder = name.back() == '/';
        // Folders are stored (method 0) and files are deflated (method 8), whatever the level.
        EXPECT_EQ(e.method, folder ? 0 : 8);
        EXPECT_EQ(e.createSystem, 3);  // Unix: readers then restore names and modes as stored
        EXPECT_EQ(e.extractVersion, 20);
        const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
        // General purpose bit 11 marks UTF-8 names, so it must be set exactly for names with a
        // byte of 0x80 or above.
        EXPECT_EQ((e.flags & 0x800) != 0, !ascii);
        // Bit 0 is the encryption flag; no entry may be encrypted.
        EXPECT_EQ(e.flags & 0x1, 0);
        // 0x10 is the DOS directory attribute in the low byte of the external attributes.
        EXPECT_EQ(e.externalAttributes & 0x10, folder ? 0x10u : 0u);
    }
    // The DOS attribute byte of the dotted file carries hidden (0x02) together with archive
    // (0x20).
    EXPECT_EQ(entries.at(".hidden").externalAttributes & 0xFFu, 0x22u);
    EXPECT_EQ(entries.at("sub/x.bin").size, 300000u);
    const PyEntry& report = entries.at("report.txt");
    EXPECT_EQ(std::vector<int>({report.year, report.month, report.day, report.hour, report.minute, report.second}),
              std::vector<int>({2021, 3, 4, 5, 6, 8}));
}

TEST_F(ArchiveTree, LevelsChooseMethodAndDeflateOption) {
    REQUIRE_PYTHON();
    // level, method of file entries, deflate option bits 1-2
    const std::vector<std::array<int, 3>> cases = {{0, 0, 0}, {1, 8, 6}, {2, 8, 4}, {6, 8, 0}, {9, 8, 2}};
    for (const auto& [level, method, option] : cases) {
        SCOPED_TRACE(level);
        const PyListing listing = Write(level, {fDir / "src/Docs/*.*"});
        ASSERT_TRUE(listing.ok) << listing.message;
        for (const PyEntry& e : listing.entries) {
            // Folders are stored at every level and carry no deflate option, so only their method
            // is checked.
            if (e.name.back() == '/') {
                EXPECT_EQ(e.method, 0);
                continue;
            }
            EXPECT_EQ(e.method, method) << e.name;
            EXPECT_EQ(e.flags & 0x6, option) << e.name;
        }
    }
}

// Where the readers cannot run in the test (under Wine), each archive goes to
// the Linux side's readers instead (ExportForExternalReaders).
TEST_F(ArchiveTree, UnzipAndSevenZipAcceptTheArchive) {
    // Without local readers, the expected content of each archive is handed over for checking
    // elsewhere. notes.bak is expected because Write is called here with no exclusions, and the
    // two folders are expected with empty content.
    if (!HasTool("unzip") && !ExportFolder().empty()) {
        std::vector<ExpectedEntry> expected = {{"empty/", ""}, {"sub/", ""}};
        for (const char* name : {".hidden", "notes.bak", "report.txt", "sub/x.bin", "Привет.txt"})
            expected.push_back({name, ReadFile(fDir / (std::string("src/Docs/") + name))});
        for (const int level : {0, 1, 9}) {
            Write(level, {fDir / "src/Docs/*.*"});
            ExportForExternalReaders(Archive(), expected);
        }
        return;
    }
    if (!HasTool("unzip"))
        GTEST_SKIP() << "unzip is not installed (scripts/install-deps.sh installs it)";
    const std::string sevenZip = SevenZipTool();
    if (sevenZip.empty())
        GTEST_SKIP() << "neither 7z nor 7zz is installed (Debian package 7zip)";
    for (const int level : {0, 1, 9}) {
        Write(level, {fDir / "src/Docs/*.*"});
        const CommandResult unzip = RunCommand("unzip -t " + Quote(Archive()));
        EXPECT_EQ(unzip.exitCode, 0) << unzip.output;
        const CommandResult seven = RunCommand(sevenZip + " t " + Quote(Archive()));
        EXPECT_EQ(seven.exitCode, 0) << seven.output;
        // Extract and compare one file byte for byte.
        const std::string extracted = fDir / "x";
        // Clearing the target before each level keeps files from an earlier extraction from hiding
        // a missing one.
        fs::remove_all(extracted);
        ASSERT_EQ(RunCommand("unzip -q " + Quote(Archive()) + " -d " + Quote(extracted)).exitCode, 0);
        EXPECT_EQ(ReadFile(extracted + "/sub/x.bin"), ReadFile(fDir / "src/Docs/sub/x.bin"));
        EXPECT_TRUE(fs::is_directory(extracted + "/empty"));
    }
}

TEST_F(ArchiveTree, MasksSelectAsSpecified) {
    REQUIRE_PYTHON();
    struct Case {
        std::vector<std::string> masks;
        std::vector<std::string> exclusions;
        std::vector<std::string> expected;
    };
    // The cases run in order against the same tree, each with a fresh writer. Only the names are
    // compared, after sorting.
    const std::vector<Case> cases = {
        // No masks: a valid empty archive.
        {{}, {}, {}},
        // A full path of a missing file adds nothing.
        {{fDir / "src/Docs/missing.txt"}, {}, {}},
        // Relative masks resolve against BaseDir; patterns match case-insensitively.
        {{"sub/*.BIN"}, {}, {"sub/x.bin"}},
        // A pattern selects files at every depth; every folder met is added.
        {{"*.txt"}, {}, {"empty/", "report.txt", "sub/", "Привет.txt"}},
        // Exclusion by folder path relative to BaseDir drops the folder and its content.
        {{"*.*"}, {"sub/", "*.bak", ".*", "empty"}, {"report.txt", "Привет.txt"}},
        // "*.*" as an exclusion leaves nothing.
        {{"*.*"}, {"*.*"}, {}},
        // "?" stands for one character, also a multi-byte one.
        {{"??????.txt"}, {"empty"}, {"report.txt", "sub/", "Привет.txt"}},
    };
    for (const Case& c : cases) {
        // Traced by the first mask only, with "(none)" for the empty case.
        SCOPED_TRACE(c.masks.empty() ? std::string("(none)") : c.masks.front());
        const PyListing listing = Write(1, c.masks, c.exclusions);
        ASSERT_TRUE(listing.ok) << listing.message;
        std::vector<std::string> names;
        for (const PyEntry& e : listing.entries)
            names.push_back(e.name);
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
}

TEST_F(ArchiveTree, LinkToFileStoresTheFileContent) {
    REQUIRE_PYTHON();
    // A relative link target resolves against the link's own folder, so it points to report.txt,
    // and its entry must hold that file's 5000 bytes.
    fs::create_symlink("report.txt", fDir / "src/Docs/link.txt");
    fs::create_directory_symlink(fDir / "src/Notes", fDir / "src/Docs/notes-link");
    const PyListing listing = Write(6, {fDir / "src/Docs/*.*"});
    ASSERT_TRUE(listing.ok) << listing.message;
    const auto entries = ByName(listing);
    ASSERT_TRUE(entries.count("link.txt"));
    EXPECT_EQ(entries.at("link.txt").size, 5000u);
    // A link to a folder is archived as that folder, with its content.
    EXPECT_TRUE(entries.count("notes-link/"));
    std::size_t linked = 0;
    for (const auto& item : fs::recursive_directory_iterator(fDir / "src/Notes")) {
        const std::string relative = fs::relative(item.path(), fDir / "src/Notes").generic_string();
        EXPECT_TRUE(entries.count("notes-link/" + relative + (item.is_directory() ? "/" : ""))) << relative;
        ++linked;
    }
    // Guards against the loop above passing with nothing checked.
    EXPECT_GT(linked, 0u);
}

TEST_F(ArchiveTree, ThreadCountAndMemoryAssemblyDoNotChangeTheBytes) {
    fs::create_directories(fDir / "out");
    WriteFile(fDir / "src/Docs/big.txt", std::string(3'500'000, 'a') + RandomBytes(2'000'000, 7));
#ifndef _WIN32
    // The archives carry each file's last access; reading a fresh file would
    // move it between the archives (relatime), one set ahead stays.
    for (const auto& item : fs::recursive_directory_iterator(fDir / "src/Docs"))
        if (item.is_regular_file()) {
            // The first element sets the access time one hour ahead. UTIME_OMIT in the second
            // leaves the modification time unchanged.
            const timespec times[2] = {{std::time(nullptr) + 3600, 0}, {0, UTIME_OMIT}};
            ASSERT_EQ(::utimensat(AT_FDCWD, item.path().c_str(), times, 0), 0);
        }
#endif
    std::vector<std::string> contents;
    // One thread on disk, two threads on disk, and four threads in memory. The archive is removed
    // first so each run starts without one.
    for (const auto& [threads, inMemory] : std::vector<std::pair<unsigned, bool>>{{1, false}, {2, false}, {4, true}}) {
        fs::remove(Archive());
        TZipWriter writer;
        ConfigureAsEngines(writer, Archive(), fDir / "src/Docs/", 6);
        writer.SetThreads(threads);
        writer.SetInMemory(inMemory);
        writer.FileMasks() = {"*.*"};
        writer.OpenArchive();
        writer.AddFiles();
        // Nothing has the archive's name before it is complete.
        EXPECT_FALSE(fs::exists(Archive()));
        // In-memory assembly is switched off only after all files were added and before closing,
        // and the bytes must still match the other runs.
        writer.SetInMemory(false);
        writer.CloseArchive();
        contents.push_back(ReadFile(Archive()));
        // No temporary or partial file may remain beside the finished archive.
        EXPECT_EQ(FileNamesIn(fDir / "out"), std::vector<std::string>{"a.zip"});
    }
    EXPECT_EQ(contents[0], contents[1]);
    EXPECT_EQ(contents[0], contents[2]);
}

TEST(ZipWriterSettings, RejectsInvalidSettings) {
    TZipWriter writer;
    try {
        writer.SetCompressionMode(10);
        FAIL() << "mode 10 accepted";
    } catch (const EZipWriterError& e) {
        EXPECT_STREQ(e.what(), "Invalid compression mode. Mode must be in [0-9] range");
    }
    // The rejected mode leaves the previous mode, 1, in place.
    EXPECT_EQ(writer.CompressionMode(), 1);
    EXPECT_THROW(writer.OpenArchive(), EZipWriterError); // no file name

    TempFolder dir;
    writer.SetFileName(dir / "a.zip");
    writer.OpenArchive();
    try {
        writer.SetSpanningMode(TZWSpanningMode::smSplitting);
        FAIL() << "spanning mode changed on an open archive";
    } catch (const EZipWriterError& e) {
        EXPECT_STREQ(e.what(), "Cannot set spanning mode on open archive");
    }
    writer.CloseArchive();
    writer.CloseArchive(); // closing a closed writer does nothing
    // 22 bytes is the size of an end of central directory record with no comment, so the archive
    // holds no entries.
    EXPECT_EQ(fs::file_size(dir / "a.zip"), 22u); // only the end record
}

TEST(ZipWriterSettings, CompressionLevelMapsToModes) {
    TZipWriter writer;
    // Modes 1-3 map to clFastest, 4-6 to clNormal and 7-9 to clMax. One writer is reused, and each
    // call overrides the last.
    const std::vector<std::pair<int, TZWCompressionLevel>> modes = {
        {0, TZWCompressionLevel::clNone},   {1, TZWCompressionLevel::clFastest}, {3, TZWCompressionLevel::clFastest},
        {4, TZWCompressionLevel::clNormal}, {6, TZWCompressionLevel::clNormal},  {7, TZWCompressionLevel::clMax},
        {9, TZWCompressionLevel::clMax}};
    for (const auto& [mode, level] : modes) {
        writer.SetCompressionMode(mode);
        EXPECT_EQ(writer.CompressionLevel(), level) << mode;
    }
    const std::vector<std::pair<TZWCompressionLevel, int>> levels = {{TZWCompressionLevel::clNone, 0},
                                                                     {TZWCompressionLevel::clFastest, 1},
                                                                     {TZWCompressionLevel::clNormal, 6},
                                                                     {TZWCompressionLevel::clMax, 9}};
    // The reverse mapping sets each level's representative mode: 0, 1, 6 and 9.
    for (const auto& [level, mode] : levels) {
        writer.SetCompressionLevel(level);
        EXPECT_EQ(writer.CompressionMode(), mode);
    }
}
