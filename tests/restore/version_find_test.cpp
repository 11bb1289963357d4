// Finding names across versions: stored names matched as bytes (names that are
// not UTF-8 included), a changed path told from an unchanged one, and the
// listing cache let go of an archive that changed or was used least recently,
// and stored local times read right on the days the clock changes.
// The archives are made with Python's zipfile.

#include "restore_fixtures.h"
#include "scoped_time_zone.h"
#include "test_env.h"

#include "restore/version_find.h"
#include "restore/version_tree.h"
#include "util/native_path.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>

#include <utime.h>

namespace {

// Writes archive path with the entries given as name=text arguments. zipfile
// writes str names only, so a '#' in a name is patched to the byte 0xE9
// afterwards (in the local and the central header alike): a name that is not
// UTF-8, as an archive made elsewhere may hold.
int MakeArchive(const QString& path, const QStringList& entries) {
    return RunTool("python3", QStringList{"-c",
                                          "import sys, zipfile\n"
                                          "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                          "    for arg in sys.argv[2:]:\n"
                                          "        name, text = arg.split('=')\n"
                                          "        z.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 12, 0, 0)), text)\n"
                                          "data = open(sys.argv[1], 'rb').read().replace(b'#', b'\\xe9')\n"
                                          "open(sys.argv[1], 'wb').write(data)\n",
                                          path} +
                                  entries);
}

struct TFoundCase {
    const char* label;
    QString mask;
    // Each path found: its stored bytes, then per version holding it "index:changed" or "index:same".
    std::vector<std::pair<std::string, QStringList>> expected;
};

class VersionFind : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("python3"))
            GTEST_SKIP() << "python3 is not installed";
        // Newest first: the odd name changes between the two older versions
        // only; keep.txt never; the notes exist in one version each.
        ASSERT_EQ(MakeArchive(sandbox.file("v0.zip"), {"a/caf#.txt=one", "a/keep.txt=same", "b/Notes.TXT=n0"}), 0);
        ASSERT_EQ(MakeArchive(sandbox.file("v1.zip"), {"a/caf#.txt=one", "a/keep.txt=same"}), 0);
        ASSERT_EQ(MakeArchive(sandbox.file("v2.zip"), {"a/caf#.txt=two", "a/keep.txt=same", "b/notes.txt=n2"}), 0);
        for (const char* name : {"v0.zip", "v1.zip", "v2.zip"})
            versions.push_back(ArchiveVersion(sandbox.file(name)));
    }

    TestSandbox sandbox;
    std::vector<TRestoreVersion> versions;
};

TEST_F(VersionFind, StoredNamesAreMatchedByTheirBytes) {
    const std::string odd = "a/caf\xe9.txt";
    const std::pair<std::string, QStringList> oddFound{odd, {"0:same", "1:changed", "2:changed"}};
    const std::pair<std::string, QStringList> keepFound{"a/keep.txt", {"0:same", "1:same", "2:changed"}};
    const TFoundCase cases[] = {
        // The mask as a command line hands it in: the byte as its escape character.
        {"the odd name itself", PathFromNative("caf\xe9.txt"), {oddFound}},
        {"one character for the odd byte, any case", QStringLiteral("CAF?.txt"), {oddFound}},
        {"not two characters", QStringLiteral("caf??.txt"), {}},
        {"every text file",
         QStringLiteral("*.txt"),
         {oddFound, keepFound, {"b/Notes.TXT", {"0:changed"}}, {"b/notes.txt", {"2:changed"}}}},
        {"a whole path", QStringLiteral("b/*"), {{"b/Notes.TXT", {"0:changed"}}, {"b/notes.txt", {"2:changed"}}}},
        {"a folder's name alone matches no file", QStringLiteral("a"), {}},
    };
    for (const TFoundCase& c : cases) {
        TVersionTreeCache cache;
        const TFindResult result = FindInVersions(versions, c.mask, cache);
        EXPECT_TRUE(result.Problems.isEmpty()) << c.label;
        std::vector<std::pair<std::string, QStringList>> got;
        for (const TFoundPath& path : result.Paths) {
            EXPECT_EQ(path.Shown, PathFromNative(path.Name)) << c.label;
            QStringList in;
            for (const TFoundIn& version : path.Versions)
                in << QStringLiteral("%1:%2").arg(version.Version).arg(version.Differs ? "changed" : "same");
            got.emplace_back(path.Name, in);
        }
        EXPECT_EQ(got, c.expected) << c.label;
    }
}

// Sets the file's modification time to seconds since 1970.
void SetTime(const QString& path, qint64 seconds) {
    const utimbuf times{seconds, seconds};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

TEST_F(VersionFind, AListingIsReadAgainWhenItsArchiveChangesSizeOrTime) {
    TVersionTreeCache cache;
    const TRestoreVersion& version = versions[1];
    SetTime(version.Place, 1700000000);
    const TVersionTreePtr first = cache.Tree(version);
    ASSERT_TRUE(first->Ok);
    EXPECT_EQ(cache.Tree(version), first) << "an unchanged archive is read once";

    SetTime(version.Place, 1700000100);
    const TVersionTreePtr touched = cache.Tree(version);
    EXPECT_NE(touched, first) << "a new time means a new reading";
    EXPECT_EQ(cache.Tree(version), touched);

    // Rewritten with one more entry, and given the time it had: only the size tells.
    ASSERT_EQ(MakeArchive(version.Place, {"a/caf#.txt=one", "a/keep.txt=same", "c/added.txt=x"}), 0);
    SetTime(version.Place, 1700000100);
    const TVersionTreePtr rewritten = cache.Tree(version);
    EXPECT_NE(rewritten, touched);
    EXPECT_EQ(rewritten->Entries.size(), 3u);
}

TEST_F(VersionFind, TheLeastRecentlyUsedListingGoesPastTheLimit) {
    // Room for two of the three-entry listings, v1 having two.
    TVersionTreeCache cache(6);
    const TVersionTreePtr v0 = cache.Tree(versions[0]);
    const TVersionTreePtr v2 = cache.Tree(versions[2]);
    EXPECT_EQ(cache.Tree(versions[0]), v0) << "both fit";
    cache.Tree(versions[1]); // v2 is the least recently used now and goes
    EXPECT_EQ(cache.Tree(versions[0]), v0);
    EXPECT_NE(cache.Tree(versions[2]), v2);

    // A listing larger than the limit is still kept while it is the only one.
    TVersionTreeCache tiny(1);
    const TVersionTreePtr alone = tiny.Tree(versions[0]);
    EXPECT_EQ(tiny.Tree(versions[0]), alone);
}

TEST(VersionTree, StoredLocalTimesAreRightAcrossTheClockChanges) {
    if (!HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const ScopedTimeZone zone("Europe/Berlin");
    const TestSandbox sandbox;
    // Entries with MS-DOS times only (zipfile writes no other), named by their local time.
    ASSERT_EQ(RunTool("python3", {"-c",
                                  "import sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                  "    for t in sys.argv[2:]:\n"
                                  "        z.writestr(zipfile.ZipInfo(t, tuple(map(int, t.split('-'))) + (0,)), t)\n",
                                  sandbox.file("t.zip"), "2024-3-31-1-30", "2024-3-31-2-30", "2024-3-31-3-30",
                                  "2024-6-1-12-0", "2024-10-27-1-30", "2024-10-27-2-30", "2024-10-27-3-30"}),
              0);
    // The moments Python's zoneinfo gives for the times that exist once.
    const std::map<std::string, qint64> once{{"2024-3-31-1-30", 1711845000}, {"2024-3-31-3-30", 1711848600},
                                             {"2024-6-1-12-0", 1717236000}, {"2024-10-27-1-30", 1729985400},
                                             {"2024-10-27-3-30", 1729996200}};
    const TVersionTreePtr tree = ReadArchiveTree({QFile::encodeName(sandbox.file("t.zip")).toStdString()});
    ASSERT_TRUE(tree->Ok) << tree->Problem.toStdString();
    ASSERT_EQ(tree->Entries.size(), 7u);
    for (const TVersionEntry& entry : tree->Entries) {
        if (const auto known = once.find(entry.Name); known != once.end()) {
            EXPECT_EQ(entry.ModifiedNs, known->second * 1000000000) << entry.Name;
            continue;
        }
        if (entry.Name == "2024-10-27-2-30") {
            // The clock passes this time twice: either moment will do.
            EXPECT_TRUE(entry.ModifiedNs == 1729989000000000000 || entry.ModifiedNs == 1729992600000000000)
                << entry.ModifiedNs;
            continue;
        }
        // A time the clock skips: as Qt reads it.
        const QDateTime skipped(QDate(2024, 3, 31), QTime(2, 30), Qt::LocalTime);
        EXPECT_EQ(entry.ModifiedNs, skipped.toMSecsSinceEpoch() * 1000000) << entry.Name;
    }
}

} // namespace
