#include "archive_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace archive_test;

// A link to a folder is archived as the folder with its content, inside the
// source or outside it; a link back to a folder on its own path would never
// end and is left out and reported, wherever the walk meets it.
TEST(ZipWriterLinks, LinkedFolderIsArchivedWithItsContentAndALoopIsLeftOut) {
    if (!HasTool("python3"))
        GTEST_SKIP() << "python3 is needed";
    TempFolder dir;
    WriteFile(dir / "src/real/a.txt", "a");
    WriteFile(dir / "src/real/sub/b.txt", "b");
    WriteFile(dir / "elsewhere/c.txt", "c");
    fs::create_directory_symlink("real", dir / "src/link");
    fs::create_directory_symlink(dir / "elsewhere", dir / "src/outside");
    fs::create_directory_symlink("..", dir / "src/real/sub/back");

    TZipWriter writer;
    ConfigureAsEngines(writer, dir / "a.zip", dir / "src/", 1);
    writer.FileMasks() = {"*.*"};
    WriteArchive(writer);

    const PyListing listing = ListWithPython(dir / "a.zip");
    ASSERT_TRUE(listing.ok) << listing.message;
    std::vector<std::string> names;
    for (const PyEntry& entry : listing.entries)
        names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (const char* folder : {"link/", "real/"})
        for (const char* name : {"", "a.txt", "sub/", "sub/b.txt"})
            expected.push_back(std::string(folder) + name);
    expected.push_back("outside/");
    expected.push_back("outside/c.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    std::vector<std::string> leftOut;
    for (const TZWLeftOutFile& left : writer.LeftOutFiles()) {
        EXPECT_EQ(left.reason, TZWLeftOutReason::lrLoop) << left.message;
        EXPECT_NE(left.message.find(left.path), std::string::npos) << left.message;
        leftOut.push_back(left.path);
    }
    std::sort(leftOut.begin(), leftOut.end());
    EXPECT_EQ(leftOut, (std::vector<std::string>{dir / "src/link/sub/back", dir / "src/real/sub/back"}));
}

#ifndef _WIN32
// A link that leads nowhere has nothing to read, but is part of the folder:
// it is stored as the link itself, an entry of the link type whose data is
// the target, which unzip and 7-Zip restore as the same link.
TEST(ZipWriterLinks, DanglingLinkIsStoredAsTheLinkItself) {
    if (!HasTool("python3") || !HasTool("unzip"))
        GTEST_SKIP() << "python3 and unzip are needed";
    for (const int level : {0, 6}) {
        SCOPED_TRACE(level);
        TempFolder dir;
        WriteFile(dir / "src/a.txt", "a");
        fs::create_symlink("../gone/target.txt", dir / "src/dangling");
        fs::create_symlink(dir / "src/missing-folder", dir / "src/sub-dangling");
        TZipWriter writer;
        ConfigureAsEngines(writer, dir / "a.zip", dir / "src/", level);
        writer.FileMasks() = {"*.*"};
        WriteArchive(writer);
        EXPECT_TRUE(writer.LeftOutFiles().empty());

        const PyListing listing = ListWithPython(dir / "a.zip");
        ASSERT_TRUE(listing.ok) << listing.message;
        int links = 0;
        for (const PyEntry& entry : listing.entries) {
            const unsigned type = (entry.externalAttributes >> 16) & 0170000;
            if (entry.name == "dangling" || entry.name == "sub-dangling") {
                EXPECT_EQ(type, 0120000u) << entry.name;
                ++links;
            } else {
                EXPECT_NE(type, 0120000u) << entry.name;
            }
        }
        EXPECT_EQ(links, 2);
        const CommandResult unzip = RunCommand("unzip -q " + Quote(dir / "a.zip") + " -d " + Quote(dir / "out"));
        ASSERT_EQ(unzip.exitCode, 0) << unzip.output;
        EXPECT_TRUE(fs::is_symlink(dir / "out/dangling"));
        EXPECT_EQ(fs::read_symlink(dir / "out/dangling").string(), "../gone/target.txt");
        EXPECT_EQ(fs::read_symlink(dir / "out/sub-dangling").string(), dir / "src/missing-folder");
        EXPECT_EQ(ReadFile(dir / "out/a.txt"), "a");
    }
}
#endif
