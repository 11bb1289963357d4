/*
 * Checks how a sync analysis sorts the entries of source and storage folders. Covered are the time
 * tolerance and the size check, letter case, a folder against a file of the same path, pairs that
 * share a storage folder, exclusions and the size limit, and a missing source folder. Most tests
 * use the SyncRunTest fixture: they write files, set their times, build a sync from settings and
 * run it, either as analysis only (true, which leaves storage untouched) or as a real run (false),
 * then read the listed statuses. The last two tests skip the file system and feed CompareScans
 * with listings built by hand in ListingOf.
 */
#include "sync_run_support.h"
#include "sync/sync_analysis.h"

#include <set>
#include <string>
#include <vector>

namespace {

struct TimeCase {
    const char* name;
    int sourceSize;
    int storageSize;
    // Source time minus storage time; a negative value makes the source older.
    qint64 deltaMs;
    // When false, only the sizes are compared.
    bool checkDateAndSize;
    TLumo_FileStatus expected; // flsOk: nothing listed
};

class SyncCompareTimes : public SyncRunTest, public ::testing::WithParamInterface<TimeCase> {};

// The two files always differ in content ('x' against 'y'), so the outcome shows that only size
// and time decide.
TEST_P(SyncCompareTimes, ClassifiesFilesOfTheSameRelativePath) {
    const TimeCase& c = GetParam();
    Write(src() + "a.txt", QByteArray(c.sourceSize, 'x'));
    Write(dst() + "a.txt", QByteArray(c.storageSize, 'y'));
    SetTime(src() + "a.txt", 10000 + c.deltaMs);
    SetTime(dst() + "a.txt", 10000);
    TSyncSettings settings;
    settings.nCheckSizeAndDate = c.checkDateAndSize;
    TLumo_Sync& sync = MakeSync(settings);
    RunAndWait(sync, true);
    const auto entries = Entries(sync);
    // A file found equal is left out of the result list entirely.
    if (c.expected == TLumo_FileStatus::flsOk) {
        EXPECT_TRUE(entries.empty());
    } else {
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries.at("a.txt"), c.expected);
    }
}

// A difference below 2000 either way counts as equal (1500 and -1999 give flsOk), while 2000 or
// -2000 gives flsModified. With the date check off, the 2000 case is equal, but sizes 10 and 11
// are still flsModified. The lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Rules, SyncCompareTimes,
    ::testing::Values(TimeCase{"equal", 10, 10, 0, true, TLumo_FileStatus::flsOk},
                      TimeCase{"apart1500", 10, 10, 1500, true, TLumo_FileStatus::flsOk},
                      TimeCase{"apart1999", 10, 10, -1999, true, TLumo_FileStatus::flsOk},
                      TimeCase{"apart2000", 10, 10, 2000, true, TLumo_FileStatus::flsModified},
                      TimeCase{"before2000", 10, 10, -2000, true, TLumo_FileStatus::flsModified},
                      TimeCase{"apart2000SizeOnly", 10, 10, 2000, false, TLumo_FileStatus::flsOk},
                      TimeCase{"sizeDiffers", 10, 11, 0, true, TLumo_FileStatus::flsModified},
                      TimeCase{"sizeDiffersSizeOnly", 10, 11, 0, false, TLumo_FileStatus::flsModified}),
    [](const auto& info) { return std::string(info.param.name); });

// Names are matched with their letter case, so the two files do not pair even though their content
// is the same.
TEST_F(SyncRunTest, LetterCaseMakesANewEntryAndOneToDelete) {
    Write(src() + "Report.doc", "1");
    Write(dst() + "report.doc", "1");
    TLumo_Sync& sync = MakeSync();
    RunAndWait(sync, true);
    const std::map<QString, TLumo_FileStatus> expected{{"Report.doc", TLumo_FileStatus::flsNew},
                                                       {"report.doc", TLumo_FileStatus::flsToDelete}};
    EXPECT_EQ(Entries(sync), expected);
}

TEST_F(SyncRunTest, FolderAgainstFileOfTheSamePathIsNewAndToDelete) {
    QDir().mkpath(src() + "item");
    Write(dst() + "item", "file");
    TLumo_Sync& sync = MakeSync();
    RunAndWait(sync, true);
    // The folder is listed before the file of the same path.
    ASSERT_EQ(sync.ResultElements().size(), 2u);
    const TSyncFileElement& first = **sync.ResultElements().begin();
    const TSyncFileElement& second = **std::next(sync.ResultElements().begin());
    EXPECT_TRUE(first.IsFolder);
    EXPECT_EQ(first.Status, TLumo_FileStatus::flsNew);
    EXPECT_FALSE(second.IsFolder);
    EXPECT_EQ(second.Status, TLumo_FileStatus::flsToDelete);
}

TEST_F(SyncRunTest, PairsWithOverlappingStorageDoNotMatchEachOther) {
    // Both pairs share the storage folder: each pair sees the other's file as one to delete.
    Write(sandbox.file("s1/one.txt"), "1");
    Write(sandbox.file("s2/two.txt"), "2");
    Write(dst() + "one.txt", "1");
    SetTime(sandbox.file("s1/one.txt"), 0);
    SetTime(dst() + "one.txt", 0);
    TSyncSettings settings;
    // Values alternate source and storage: pair 0 is s1 to dst and pair 1 is s2 to dst.
    settings.nValueList << sandbox.file("s1/") << dst() << sandbox.file("s2/") << dst();
    TLumo_Sync& sync = MakeSync(settings);
    RunAndWait(sync, true);
    std::vector<std::pair<QString, TLumo_FileStatus>> listed;
    for (const auto& element : sync.ResultElements())
        listed.emplace_back(element->SepPath + "@" + QString::number(element->ListIndex), element->Status);
    // Pair 0 finds one.txt equal (same size and time 0) and lists nothing; pair 1 lists its own
    // two.txt as new and the dst copy of one.txt as one to delete.
    const std::vector<std::pair<QString, TLumo_FileStatus>> expected{
        {"two.txt@1", TLumo_FileStatus::flsNew}, {"one.txt@1", TLumo_FileStatus::flsToDelete}};
    EXPECT_EQ(listed, expected);
}

TEST_F(SyncRunTest, AnalysisOnlyCountsAndChangesNothing) {
    // Three files of 512 KiB each add up to 1.5 MiB; the folder sub is counted as an entry but
    // adds no size.
    Write(src() + "a.bin", QByteArray(512 * 1024, 'a'));
    Write(src() + "b.bin", QByteArray(512 * 1024, 'b'));
    Write(src() + "sub/c.bin", QByteArray(512 * 1024, 'c'));
    TLumo_Sync& sync = MakeSync();
    RunAndWait(sync, true);
    // Three files and the folder sub: 4 entries, 1.5 mb.
    EXPECT_EQ(sync.ResultText(), "Analysis: Update - 4 [1.5 mb]  |  To remove - 0 [0 b]");
    // An analysis copies nothing and leaves the last-active time, the error, the status and the
    // profile status at their defaults.
    EXPECT_TRUE(FilesBelow(dst()).isEmpty());
    EXPECT_EQ(sync.LastActive(), 0.0);
    EXPECT_EQ(sync.LastError(), TLumo_Error::feNone);
    EXPECT_EQ(sync.SyncStatus(), TLumo_Operation::fsNone);
    EXPECT_EQ(sync.Profile()->Status(), TTaskStatus::tsNone);
}

TEST_F(SyncRunTest, ExclusionsAndSizeLimitApplyToBothSides) {
    Write(src() + "keep.txt", "k");
    Write(src() + "skip.bak", "b");
    Write(src() + "Cache/inner.txt", "c");
    Write(dst() + "old.bak", "o"); // excluded in storage too: never deleted
    Write(dst() + "cache/x.txt", "x");
    // 10 * 1048576 bytes is exactly the 10 limit set below and is still listed; one byte more is
    // skipped, in storage as well, where big.bin is therefore never marked for deletion.
    for (const auto& [path, size] : {std::pair{src() + "limit.bin", 10 * 1048576}, {src() + "over.bin", 10 * 1048576 + 1},
                                     {dst() + "big.bin", 10 * 1048576 + 1}}) {
        Write(path, "");
        ASSERT_TRUE(QFile::resize(path, size));
    }
    TSyncSettings settings;
    // "*.BAK" catches skip.bak and old.bak whatever their case, and "/cache/" catches both Cache
    // and cache, so only keep.txt and limit.bin remain.
    settings.nExcludeList << "*.BAK" << "/cache/";
    settings.nSkipBigFiles = true;
    settings.nBigFileSize = 10;
    TLumo_Sync& sync = MakeSync(settings);
    RunAndWait(sync, true);
    const std::map<QString, TLumo_FileStatus> expected{{"keep.txt", TLumo_FileStatus::flsNew},
                                                       {"limit.bin", TLumo_FileStatus::flsNew}};
    EXPECT_EQ(Entries(sync), expected);
}

TEST_F(SyncRunTest, MissingSourceFolderSkipsOnlyItsPair) {
    Write(sandbox.file("good/a.txt"), "a");
    TSyncSettings settings;
    // A run started by hand, not retried as an automatic one would be.
    settings.nAutoMode = false;
    settings.nValueList << sandbox.file("absent/") << sandbox.file("dst1/") << sandbox.file("good/")
                        << sandbox.file("dst2/");
    TLumo_Sync& sync = MakeSync(settings);
    // A real run: the pair with the missing source is marked skipped and records the error, while
    // the second pair is still copied.
    RunAndWait(sync, false);
    EXPECT_EQ(sync.LastError(), TLumo_Error::feSourceFilesFolder);
    EXPECT_EQ(Read(sandbox.file("dst2/a.txt")), "a");
    EXPECT_TRUE(sync.ElementList()[0].fSkipIt);
    EXPECT_FALSE(sync.ElementList()[1].fSkipIt);
    EXPECT_EQ(sync.ErrorAttempts(), 1);
    EXPECT_TRUE(sync.LastErrorText().startsWith("Sync completed with errors: "));
}

} // namespace

namespace {

// A listing of a root with the given entries (names ending with "/" are
// folders) and, for its one folder, the entries inside it, in the order given.
TLumo_ScanListing ListingOf(const std::vector<std::string>& root, const std::vector<std::string>& inFolder) {
    // Builds a flat listing. Names are concatenated into one string, and each entry points into it
    // by offset and length. Folders[0] is the root, and each folder entry adds a Folders record
    // with its parent and entry index. Size is set to the name's length, so equal names have equal
    // sizes on both sides and compare as unchanged. Only Folders[1] receives the inFolder names,
    // so at most one folder among the root names gets content.
    TLumo_ScanListing listing;
    listing.Ownerships.assign(1, os::Ownership{});
    listing.Folders.push_back({});
    const auto add = [&listing](std::uint32_t folder, std::string name) {
        TLumo_ListedEntry& entry = listing.Entries.emplace_back();
        // A trailing "/" marks a folder and is not kept in the stored name.
        const bool isFolder = name.ends_with('/');
        if (isFolder)
            name.pop_back();
        entry.Folder = folder;
        entry.NameOffset = static_cast<std::uint32_t>(listing.Names.size());
        entry.NameLength = static_cast<std::uint16_t>(name.size());
        entry.Size = static_cast<std::int64_t>(name.size());
        listing.Names += name;
        if (isFolder) {
            entry.Flags |= TLumo_ListedEntry::kIsFolder;
            // The FirstEntry and EndEntry of this record are filled in below, once all of the
            // root's entries are in place.
            listing.Folders.push_back({folder, static_cast<std::uint32_t>(listing.Entries.size() - 1), 0, 0});
        }
    };
    for (const std::string& name : root)
        add(0, name);
    // The root's entries occupy [0, EndEntry), and the inner folder's entries follow right after
    // them.
    listing.Folders[0].EndEntry = static_cast<std::uint32_t>(listing.Entries.size());
    // Without a folder among the root names, inFolder is ignored.
    if (listing.Folders.size() > 1) {
        listing.Folders[1].FirstEntry = listing.Folders[0].EndEntry;
        for (const std::string& name : inFolder)
            add(1, name);
        listing.Folders[1].EndEntry = static_cast<std::uint32_t>(listing.Entries.size());
    }
    return listing;
}

// Maps each run entry back to its relative path through its scan and side; a set makes the check
// independent of order.
std::set<std::string> PathsOf(const TPairScans& scans, const TRunList& list) {
    std::set<std::string> paths;
    for (const TRunEntry& entry : list)
        paths.insert(scans[entry.Scan].Side(entry.StorageSide).RelativePath(entry.Entry));
    return paths;
}

} // namespace

// Listings of one file system name their entries in the same order; those of
// another, or of folders that differ, do not: every name must still find its
// counterpart wherever it stands in its folder.
TEST(SyncCompareListings, NamesFindTheirCounterpartsInAnyOrder) {
    TPairScans scans(1);
    // Shared names stand in different orders on the two sides and must still pair; only dir/new
    // (source) and dir/gone (storage) lack a counterpart.
    scans[0].source = ListingOf({"a", "b", "dir/", "c", "only-source"}, {"x", "y", "z", "new"});
    scans[0].storage = ListingOf({"only-storage", "c", "dir/", "b", "a"}, {"z", "gone", "y", "x"});
    // Never set, so the comparison runs to the end.
    const std::atomic<bool> stop{false};
    TRunList changed, unmatched;
    ASSERT_TRUE(CompareScans(scans, TKeptTrees(), TKeptTrees(), true, stop, changed, unmatched));
    EXPECT_EQ(PathsOf(scans, changed), (std::set<std::string>{"only-source", "dir/new"}));
    EXPECT_EQ(PathsOf(scans, unmatched), (std::set<std::string>{"only-storage", "dir/gone"}));
}

// The same names in the same places, one of them a folder on one side only.
TEST(SyncCompareListings, ANameOfAnotherKindAtTheSamePlaceIsNoCounterpart) {
    // "a" pairs, but folder b and file b do not, so b appears once as changed (the source folder)
    // and once as unmatched (the storage file).
    TPairScans scans(1);
    scans[0].source = ListingOf({"a", "b/"}, {});
    scans[0].storage = ListingOf({"a", "b"}, {});
    const std::atomic<bool> stop{false};
    TRunList changed, unmatched;
    ASSERT_TRUE(CompareScans(scans, TKeptTrees(), TKeptTrees(), true, stop, changed, unmatched));
    EXPECT_EQ(PathsOf(scans, changed), (std::set<std::string>{"b"}));
    EXPECT_EQ(PathsOf(scans, unmatched), (std::set<std::string>{"b"}));
}
