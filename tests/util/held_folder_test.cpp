/*
 * Tests os::HeldFolder and the helpers that act relative to one. OpenFolderBelow enters a relative
 * path beneath a held folder. MakeFolderIn creates a folder in a held folder and reports what
 * stood there. SetTimesIn sets times on an entry. The fixture holds root/ with a/b/c and a file,
 * plus a separate elsewhere/b/c that the tests' symbolic links point at. Any step that followed a
 * link would leave traces in elsewhere. OpenFolderBelow has to succeed before MakeFolderIn is used
 * on the folder it fills.
 */
#include "os/file_ops.h"

#include "deep_tree.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDir>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A sync run makes its storage folders inside held parents and enters them
// with one call: nothing may be made or entered through a symbolic link.

namespace {

// Gives the QString as the byte string that the POSIX calls and the os:: helpers take.
std::string Native(const QString& path) { return path.toStdString(); }

// lstat is used instead of stat, so a symbolic link to a folder does not count as a folder.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class HeldFolderTest : public ::testing::Test {
protected:
    // root keeps its trailing slash, so child paths are built by plain concatenation such as root
    // + "a/link". held is assigned in the body, after mkpath has created root.
    HeldFolderTest() : root(Native(sandbox.file("root/"))) {
        QDir().mkpath(sandbox.file("root/a/b/c"));
        QDir().mkpath(sandbox.file("elsewhere/b/c"));
        sandbox.writeFile("root/file", "x");
        held = os::HeldFolder(root);
    }

    TestSandbox sandbox;
    std::string root;
    os::HeldFolder held;
};

} // namespace

TEST_F(HeldFolderTest, EntersExistingFoldersAndRefusesLinksFilesAndMissingOnes) {
    ASSERT_TRUE(held.ok());
    // a/link points at elsewhere, which also holds b/. Entering "a/link/" or "a/link/b/" must fail
    // instead of reaching it. A ".." that climbs out of root is refused too, even though its
    // target exists.
    ASSERT_EQ(::symlink(Native(sandbox.file("elsewhere")).c_str(), (root + "a/link").c_str()), 0);
    // (below, entered)
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},          {"a/b/c/", true},       {"a/b/c", true},         {"a/link/", false},
        {"a/link/b/", false}, {"file/", false},      {"a/missing/", false},   {"a/../../elsewhere/", false}};
    // Each entered case makes a new numbered folder, so no case gets Existed because of an earlier
    // one.
    int made = 0;
    for (const auto& [below, entered] : cases) {
        SCOPED_TRACE(below);
        const std::string name = "made" + std::to_string(++made);
        os::HeldFolder inner;
        EXPECT_EQ(os::OpenFolderBelow(held, below, inner).ok(), entered);
        EXPECT_EQ(inner.ok(), entered);
        if (!entered) {
            EXPECT_FALSE(inner.errorText().empty());
            continue;
        }
        // What is made in it lands at the path asked for.
        std::string why;
        EXPECT_EQ(os::MakeFolderIn(inner, name, why), os::FolderMade::Made) << why;
        // The expected path is root plus the relative part, with a slash added when it is missing.
        // "a/b/c" and "a/b/c/" both give root + "a/b/c/", and "" gives root itself.
        std::string expected = root + below;
        if (!expected.empty() && expected.back() != '/')
            expected += '/';
        EXPECT_EQ(inner.path(), expected);
        EXPECT_TRUE(IsFolder(expected + name));
    }
    // Nothing was made behind the link.
    EXPECT_EQ(QDir(sandbox.file("elsewhere")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"b"});
    EXPECT_EQ(QDir(sandbox.file("elsewhere/b")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"c"});
}

TEST_F(HeldFolderTest, MakingAFolderTellsWhatStoodThere) {
    ASSERT_EQ(::symlink(Native(sandbox.file("elsewhere")).c_str(), (root + "link").c_str()), 0);
    std::string why;
    // The outcomes differ by what is in the way. Made for a new name, Existed for a repeat or an
    // existing folder, Blocked for a file or a symbolic link, and Failed, with why filled in, for
    // "no/such".
    EXPECT_EQ(os::MakeFolderIn(held, "new", why), os::FolderMade::Made);
    EXPECT_EQ(os::MakeFolderIn(held, "new", why), os::FolderMade::Existed);
    EXPECT_EQ(os::MakeFolderIn(held, "a", why), os::FolderMade::Existed);
    EXPECT_EQ(os::MakeFolderIn(held, "file", why), os::FolderMade::Blocked);
    EXPECT_EQ(os::MakeFolderIn(held, "link", why), os::FolderMade::Blocked);
    EXPECT_EQ(os::MakeFolderIn(held, "no/such", why), os::FolderMade::Failed);
    EXPECT_FALSE(why.empty());

    // Times go onto the entry itself, never through the link.
    const std::int64_t when = 1'000'000'000'123'456'789;
    // when is in nanoseconds, and its nonzero last digits check that the time is stored to the
    // nanosecond.
    EXPECT_TRUE(os::SetTimesIn(held, "new", when, when));
    EXPECT_EQ(os::StatusOf(root + "new").modifiedNs, when);
    const std::int64_t elsewhereBefore = os::StatusOf(Native(sandbox.file("elsewhere"))).modifiedNs;
    // The call on "link" succeeds, yet elsewhere's modification time stays as measured before, so
    // the times went onto the link itself.
    EXPECT_TRUE(os::SetTimesIn(held, "link", when, when));
    EXPECT_EQ(os::StatusOf(Native(sandbox.file("elsewhere"))).modifiedNs, elsewhereBefore);
}

// A folder deeper than one call takes is entered name by name.
TEST_F(HeldFolderTest, FolderDeeperThanThePathLimitIsEntered) {
    // The chain is 30 nested folders with 200-character names, roughly 30 × 201 = 6030 bytes of
    // relative path. OpenFolderBelow must enter it, and after MakeFolderIn must also enter the new
    // bottom folder beneath it.
    const QString chain = MakeDeepChain(sandbox.file("root"), std::string(200, 'd'), 30);
    ASSERT_FALSE(chain.isEmpty());
    os::HeldFolder inner;
    ASSERT_TRUE(os::OpenFolderBelow(held, Native(chain), inner)) << inner.errorText();
    std::string why;
    EXPECT_EQ(os::MakeFolderIn(inner, "bottom", why), os::FolderMade::Made) << why;
    os::HeldFolder bottom;
    EXPECT_TRUE(os::OpenFolderBelow(held, Native(chain) + "/bottom/", bottom)) << bottom.errorText();
}
