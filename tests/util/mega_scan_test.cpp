/*
 * Tests TLumo_MegaScan. GetFilesSize walks its roots, appends one TLumo_SearchElement per entry to
 * ScanResult.FileList, and adds file sizes to ScanResult.FullSize. ListTree builds the same result
 * into a compact TLumo_ScanListing. The tests cover breadth-first order, UTC times, single-file
 * roots, and exclusion by size, mask, fragment and hidden flag. They also cover symbolic links,
 * stopping through AbortIt or the process-wide stop, paths over PATH_MAX, names that are not
 * UTF-8, and leftovers picked by prefix. Results accumulate over calls until CleanResult.
 */
#include "os/file_attributes.h"
#include "util/date_time.h"
#include "util/file_time.h"
#include "util/mega_scan.h"
#include "util/native_path.h"
#include "util/scan_listing.h"

#include "deep_tree.h"
#include "qt_app.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A scanner plus a sandbox with a few helpers to build trees; the global stop
// is cleared again after each test.
class MegaScanTest : public ::testing::Test {
protected:
    // Several tests set the process-wide stop. Without this reset, every scan in later tests would
    // end at once.
    void TearDown() override {
        ResetStopAllScans();
    }

    // The trailing slash is what makes a root a folder to walk, rather than a single-file entry.
    QString Root() const { return sandbox.path() + "/root/"; }
    // Callers pass nested paths such as "Sub/b.txt" without making Sub first, so writeFile must
    // create missing parents.
    void File(const QString& relative, qint64 size = 1) const {
        sandbox.writeFile("root/" + relative, QByteArray(static_cast<int>(size), 'x'));
    }
    // resize extends an empty file without writing data, so megabyte-sized test files need no
    // written content.
    void SparseFile(const QString& relative, qint64 size) const {
        File(relative, 0);
        QFile f(Root() + relative);
        ASSERT_TRUE(f.resize(size));
    }
    void Folder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(Root() + relative)); }

    void Scan(const QStringList& roots, const QStringList& masks = {}, const QStringList& fragments = {},
              qint64 skipSize = 0, bool skipHidden = false) {
        scan.GetFilesSize(roots, masks, fragments, skipSize, skipHidden);
    }
    // SubPath is relative to the walked root. A single-file root gives an empty SubPath, and an
    // empty string then stands for it in this set.
    QSet<QString> SubPaths() const {
        QSet<QString> paths;
        for (const TLumo_SearchElement& e : scan.ScanResult.FileList)
            paths.insert(e.SubPath());
        return paths;
    }
    // The pointer refers into FileList and stays valid only while the list is not changed.
    const TLumo_SearchElement* Find(const QString& subPath) const {
        for (const TLumo_SearchElement& e : scan.ScanResult.FileList)
            if (e.SubPath() == subPath)
                return &e;
        return nullptr;
    }

    TestSandbox sandbox;
    TLumo_MegaScan scan;
};

// "Sub/Deep/c.txt" gives "Sub/Deep", and a top-level name gives an empty string.
QString ParentOf(const QString& subPath) {
    const qsizetype slash = subPath.lastIndexOf('/');
    return slash < 0 ? QString() : subPath.left(slash);
}

TEST_F(MegaScanTest, ListsEveryEntryWithItsPathsSizesAndAttributes) {
    File("a.txt", 3);
    File("Sub/b.txt", 5);
    File("Sub/Deep/c.txt", 7);
    Folder("Empty");
    Scan({Root()});

    // Folders such as Sub, Sub/Deep and the empty one are entries of their own, while the root
    // itself is not listed.
    EXPECT_EQ(SubPaths(), QSet<QString>({"a.txt", "Sub", "Sub/b.txt", "Sub/Deep", "Sub/Deep/c.txt", "Empty"}));
    const TLumo_SearchElement* c = Find("Sub/Deep/c.txt");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Name(), "c.txt");
    EXPECT_EQ(c->FullPath(), Root() + "Sub/Deep/c.txt");
    EXPECT_EQ(c->Folder(), Root() + "Sub/Deep/");
    EXPECT_FALSE(c->IsFolder);
    EXPECT_EQ(c->Size, 7);
    EXPECT_EQ(c->Attr, os::kAttrArchive);

    const TLumo_SearchElement* deep = Find("Sub/Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->Name(), "Deep");
    EXPECT_EQ(deep->FullPath(), Root() + "Sub/Deep");
    EXPECT_TRUE(deep->IsFolder);
    EXPECT_EQ(deep->Size, 0);
    EXPECT_EQ(deep->Attr, os::kAttrDirectory);
    // FullSize counts file contents only: 3 + 5 + 7 = 15, and folders add nothing.
    EXPECT_EQ(scan.ScanResult.FullSize, 3 + 5 + 7);
}

TEST_F(MegaScanTest, WalksBreadthFirstWithEveryFolderBeforeItsContent) {
    for (const char* path : {"f1", "A/f2", "A/AA/f3", "A/AB/f4", "B/f5", "B/BA/BAA/f6", "C/f7"})
        File(QString::fromLatin1(path));
    Scan({Root()});

    // Breadth-first means the entries come grouped by their folder, and the
    // groups follow the order in which their folders were listed.
    QMap<QString, int> position;
    const auto& list = scan.ScanResult.FileList;
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        position[list[static_cast<std::size_t>(i)].SubPath()] = i;
    // Seven files plus seven folders (A, A/AA, A/AB, B, B/BA, B/BA/BAA, C) make 14 entries.
    ASSERT_EQ(position.size(), 14);
    int lastParent = -1;
    int lastDepth = 0;
    for (const TLumo_SearchElement& e : list) {
        const QString parent = ParentOf(e.SubPath());
        // Top-level entries get parent index -1, and a parent missing from the list would give
        // 1000 and fail. Each parent must come before its child. Parent indices must never fall,
        // so each folder's contents form one block in folder order. Depth must never fall either.
        const int parentIndex = parent.isEmpty() ? -1 : position.value(parent, 1000);
        EXPECT_LT(parentIndex, position[e.SubPath()]) << qPrintable(e.SubPath());
        EXPECT_GE(parentIndex, lastParent) << qPrintable(e.SubPath());
        const int depth = static_cast<int>(e.SubPath().count('/'));
        EXPECT_GE(depth, lastDepth) << qPrintable(e.SubPath());
        lastParent = parentIndex;
        lastDepth = depth;
    }
}

TEST_F(MegaScanTest, StoresFileTimesInUtc) {
    File("t.txt");
    // 2021-03-04 05:06:07.250 UTC
    const timespec times[2] = {{1614834367, 250000000}, {1614834367, 250000000}};
    // Access and modification times are set to the same moment, with 250000000 ns as the
    // sub-second part.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Root() + "t.txt").constData(), times, 0), 0);
    Scan({Root()});
    const TLumo_SearchElement* t = Find("t.txt");
    ASSERT_NE(t, nullptr);
    const TDateTime expected = EncodeDate(2021, 3, 4) + EncodeTime(5, 6, 7, 250);
    // TDateTime counts days, so a tolerance of 1e-8 day is about 0.86 ms. The stored value must be
    // the UTC moment with no local offset added.
    EXPECT_NEAR(t->DT_Modified, expected, 1e-8);
    // Birth time where the file system keeps one (just now), else the last-write time.
    EXPECT_GE(t->DT_Created, expected - 1e-8);
    EXPECT_LE(t->DT_Created, EncodeDate(2100, 1, 1));
}

TEST_F(MegaScanTest, SingleFileRootsAreListedAsGivenWithoutNames) {
    File("inside.txt", 2);
    File("notes.txt", 11);
    Folder("Plain");
    // The blank roots "   " and "" add nothing. Roots without a trailing slash become single-file
    // entries, appended after the walk in the order given. The list is inside.txt, notes.txt and
    // Plain from the walk, then notes.txt, missing.txt and Plain.
    Scan({Root(), "   ", Root() + "notes.txt", Root() + "missing.txt", Root() + "Plain", ""});

    const auto& list = scan.ScanResult.FileList;
    ASSERT_EQ(list.size(), 6u); // inside.txt, notes.txt, Plain from the walk, then three roots
    // A single-file entry carries only its path and size: attributes and time stay 0, and Name and
    // SubPath stay empty.
    const TLumo_SearchElement& notes = list[3];
    EXPECT_EQ(notes.FullPath(), Root() + "notes.txt");
    EXPECT_TRUE(notes.Name().isEmpty());
    EXPECT_TRUE(notes.SubPath().isEmpty());
    EXPECT_EQ(notes.Size, 11);
    EXPECT_EQ(notes.Attr, 0);
    EXPECT_EQ(notes.DT_Modified, 0);
    EXPECT_FALSE(notes.IsFolder);

    EXPECT_EQ(list[4].FullPath(), Root() + "missing.txt");
    EXPECT_EQ(list[4].Size, 0);
    // A folder named without the trailing separator is one file entry of size 0.
    EXPECT_EQ(list[5].FullPath(), Root() + "Plain");
    EXPECT_FALSE(list[5].IsFolder);
    EXPECT_EQ(list[5].Size, 0);
    // notes.txt is counted twice, once from the walk and once as a root: 2 + 11 + 11 = 24.
    EXPECT_EQ(scan.ScanResult.FullSize, 2 + 11 + 11);
}

TEST_F(MegaScanTest, SkipSizeLeavesOutOnlyFilesLargerThanTheLimit) {
    SparseFile("exact.bin", 1048576);
    SparseFile("over.bin", 1048577);
    SparseFile("Big/over2.bin", 2000000);
    // A limit of 1048576 keeps a file of exactly that size and drops larger ones, both in the walk
    // and as single-file roots. Big stays although its only file goes. The result is exact.bin,
    // Big and the exact.bin root, FullSize 2 × 1048576. Passing 0 means no limit, which gives all
    // four entries.
    Scan({Root(), Root() + "over.bin", Root() + "exact.bin"}, {}, {}, 1048576);
    EXPECT_EQ(SubPaths(), QSet<QString>({"exact.bin", "Big", ""}));
    ASSERT_EQ(scan.ScanResult.FileList.size(), 3u);
    EXPECT_EQ(scan.ScanResult.FileList.back().FullPath(), Root() + "exact.bin");
    EXPECT_EQ(scan.ScanResult.FullSize, 2 * 1048576);

    TLumo_MegaScan unlimited;
    unlimited.GetFilesSize({Root()}, {}, {}, 0, false);
    EXPECT_EQ(unlimited.ScanResult.FileList.size(), 4u);
}

TEST_F(MegaScanTest, MasksAndFragmentsExcludeAsDocumented) {
    for (const char* path : {"A.TMP", "b.Tmp", "keep.txt", "x.tmp/inner.txt", "Sub/Cache/c1.txt", "Sub/Cache/D/c2",
                             "Sub/cache", "Sub/Cached/c3.txt"})
        File(QString::fromLatin1(path));
    // All thirteen entries of an unfiltered walk. A mask tests names only, and a folder's name
    // carries a trailing slash, so "*.tmp" spares folder x.tmp while "x.tmp/" and "x.tm?*" catch
    // it. An excluded folder takes its content with it. "/CACHE/" hits only the folder Sub/Cache.
    // "/CACHE" also hits the file Sub/cache and the folder Sub/Cached.
    const QSet<QString> all = {"A.TMP",     "b.Tmp",          "keep.txt",       "x.tmp",      "x.tmp/inner.txt",
                               "Sub",       "Sub/Cache",      "Sub/Cache/c1.txt", "Sub/Cache/D", "Sub/Cache/D/c2",
                               "Sub/cache", "Sub/Cached",     "Sub/Cached/c3.txt"};
    const struct {
        QStringList masks;
        QStringList fragments;
        QSet<QString> removed;
    } cases[] = {
        {{"*.tmp"}, {}, {"A.TMP", "b.Tmp"}},
        {{"x.tmp/"}, {}, {"x.tmp", "x.tmp/inner.txt"}},
        {{"x.tm?*"}, {}, {"x.tmp", "x.tmp/inner.txt"}},
        {{"[ab].*"}, {}, {"A.TMP", "b.Tmp"}},
        {{}, {"/CACHE/"}, {"Sub/Cache", "Sub/Cache/c1.txt", "Sub/Cache/D", "Sub/Cache/D/c2"}},
        // Fragments are compared as given: a lower-case one never matches the upper-cased path.
        {{}, {"/cache/"}, {}},
        {{}, {"/CACHE"}, {"Sub/Cache", "Sub/Cache/c1.txt", "Sub/Cache/D", "Sub/Cache/D/c2", "Sub/cache",
                          "Sub/Cached", "Sub/Cached/c3.txt"}},
        {{"keep.txt"}, {"/SUB/"}, {"keep.txt", "Sub", "Sub/Cache", "Sub/Cache/c1.txt", "Sub/Cache/D",
                                   "Sub/Cache/D/c2", "Sub/cache", "Sub/Cached", "Sub/Cached/c3.txt"}},
    };
    for (const auto& c : cases) {
        TLumo_MegaScan one;
        one.GetFilesSize({Root()}, c.masks, c.fragments, 0, false);
        QSet<QString> found;
        for (const TLumo_SearchElement& e : one.ScanResult.FileList)
            found.insert(e.SubPath());
        EXPECT_EQ(found, all - c.removed) << qPrintable(c.masks.join(',') + " | " + c.fragments.join(','));
    }
}

TEST_F(MegaScanTest, RootsAreNeverExcludedButARootInsideAFragmentYieldsNothing) {
    File("Cache/a.txt");
    File("b.tmp");
    // Cache/ lies inside the "/CACHE/" fragment, so its walk lists nothing. b.tmp, given as a
    // single-file root, is kept even though "*.tmp" would exclude it in a walk.
    Scan({Root() + "Cache/", Root() + "b.tmp"}, {"*.tmp"}, {"/CACHE/"});
    ASSERT_EQ(scan.ScanResult.FileList.size(), 1u);
    EXPECT_EQ(scan.ScanResult.FileList[0].FullPath(), Root() + "b.tmp");
}

TEST_F(MegaScanTest, SkipHiddenLeavesOutHiddenAndSystemEntriesWithTheirContent) {
    File(".hidden/visible.txt");
    File(".dotfile");
    File("plain.txt");
    File("Open/.secret");
    // A FIFO is neither a file nor a folder; it gets the system attribute and is dropped when
    // hidden entries are skipped. plain.txt is made read-only to show that read-only alone does
    // not hide an entry.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Root() + "pipe").constData(), 0600), 0);
    ASSERT_TRUE(QFile(Root() + "plain.txt").setPermissions(QFile::ReadOwner));

    Scan({Root()}, {}, {}, 0, true);
    // Names starting with a dot are hidden, and the hidden folder's content goes with it. Open
    // stays, but its .secret does not.
    EXPECT_EQ(SubPaths(), QSet<QString>({"plain.txt", "Open"}));
    const TLumo_SearchElement* plain = Find("plain.txt");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Attr, os::kAttrArchive | os::kAttrReadOnly);

    TLumo_MegaScan all;
    all.GetFilesSize({Root()}, {}, {}, 0, false);
    QMap<QString, qint32> attributes;
    for (const TLumo_SearchElement& e : all.ScanResult.FileList)
        attributes[e.SubPath()] = e.Attr;
    // Seven entries: .hidden, its visible.txt, .dotfile, plain.txt, Open, Open/.secret and pipe.
    // visible.txt does not inherit the hidden flag from its folder.
    EXPECT_EQ(attributes.size(), 7);
    EXPECT_EQ(attributes.value(".hidden"), os::kAttrDirectory | os::kAttrHidden);
    EXPECT_EQ(attributes.value(".hidden/visible.txt"), os::kAttrArchive);
    EXPECT_EQ(attributes.value(".dotfile"), os::kAttrArchive | os::kAttrHidden);
    EXPECT_EQ(attributes.value("pipe"), os::kAttrSystem);
}

TEST_F(MegaScanTest, SymbolicLinksAreListedButNotFollowed) {
    File("Real/r.txt", 4);
    ASSERT_TRUE(QFile::link(Root(), Root() + "Real/loop"));          // a link back to the root
    ASSERT_TRUE(QFile::link(Root() + "Real", Root() + "toReal"));     // a link to a folder
    ASSERT_TRUE(QFile::link(Root() + "nowhere", Root() + "dangling")); // a link to nothing
    Scan({Root()});
    // Links are listed, but none is entered, so the loop back to root repeats nothing. Each link
    // is a non-folder entry with only the reparse-point attribute, whether it points at a folder
    // or at nothing.
    EXPECT_EQ(SubPaths(), QSet<QString>({"Real", "Real/r.txt", "Real/loop", "toReal", "dangling"}));
    for (const char* link : {"Real/loop", "toReal", "dangling"}) {
        const TLumo_SearchElement* e = Find(QString::fromLatin1(link));
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(e->IsFolder) << link;
        EXPECT_EQ(e->Attr, os::kAttrReparsePoint) << link;
    }
}

TEST_F(MegaScanTest, ScansAppendUntilCleanResultWhichKeepsTheTotal) {
    File("a.txt", 10);
    File("Other/b.txt", 20);
    Scan({Root() + "Other/"});
    Scan({Root()});
    // The second scan appends to the first. b.txt appears as "b.txt" from the Other/ root and
    // again as "Other/b.txt", with a.txt and Other making four entries. FullSize is 20 + 10 + 20 =
    // 50.
    EXPECT_EQ(scan.ScanResult.FileList.size(), 1u + 3u);
    EXPECT_EQ(scan.ScanResult.FileList.front().SubPath(), "b.txt");
    EXPECT_EQ(scan.ScanResult.FullSize, 20 + 10 + 20);

    // CleanResult empties the list but leaves FullSize at 50.
    scan.CleanResult();
    EXPECT_TRUE(scan.ScanResult.FileList.empty());
    EXPECT_EQ(scan.ScanResult.FullSize, 50);
}

TEST_F(MegaScanTest, MissingOrUnlistableRootFoldersContributeNothing) {
    File("a.txt");
    // A missing root folder adds nothing and does not stop the next root from being walked.
    Scan({Root() + "absent/", Root()});
    EXPECT_EQ(SubPaths(), QSet<QString>({"a.txt"}));
}

TEST_F(MegaScanTest, AStopSetBeforehandEndsTheCallAtOnce) {
    File("a.txt");
    // AbortIt set before the call stops both the walk and the single-file root. SetStopAllScans
    // does the same to another scanner and stays set afterwards.
    scan.AbortIt = true;
    Scan({Root(), Root() + "a.txt"});
    EXPECT_TRUE(scan.ScanResult.FileList.empty());

    TLumo_MegaScan other;
    SetStopAllScans();
    other.GetFilesSize({Root(), Root() + "a.txt"}, {}, {}, 0, false);
    EXPECT_TRUE(other.ScanResult.FileList.empty());
    EXPECT_TRUE(StopAllScans());
}

// On the main thread the scanner turns the event loop while it walks, so a
// stop request posted there arrives in the middle of the walk.
TEST_F(MegaScanTest, AStopDuringTheWalkKeepsWhatWasFound) {
    // EnsureQtApp provides the application object, so the zero-delay timer can fire when the scan
    // turns the event loop. Four hundred files give the walk enough steps for the stop to land
    // partway through.
    EnsureQtApp();
    constexpr int kFiles = 400;
    for (int i = 0; i < kFiles; ++i)
        File(QStringLiteral("f%1").arg(i));
    QTimer::singleShot(0, [this] { scan.AbortIt = true; });
    Scan({Root(), Root() + "f1"});
    const auto found = scan.ScanResult.FileList.size();
    EXPECT_GT(found, 0u);
    // The count must lie strictly between 0 and 400. The stop arrived after some entries were
    // listed but before all of them.
    EXPECT_LT(found, static_cast<std::size_t>(kFiles));
    for (const TLumo_SearchElement& e : scan.ScanResult.FileList)
        EXPECT_FALSE(e.Name().isEmpty()); // the single-file root after the folder was not reached
    EXPECT_TRUE(scan.AbortIt);

    // The process-wide stop works the same way.
    TLumo_MegaScan second;
    QTimer::singleShot(0, [] { SetStopAllScans(); });
    second.GetFilesSize({Root()}, {}, {}, 0, false);
    EXPECT_GT(second.ScanResult.FileList.size(), 0u);
    EXPECT_LT(second.ScanResult.FileList.size(), static_cast<std::size_t>(kFiles));
}

TEST_F(MegaScanTest, AScanOnAWorkerThreadLeavesTheMainEventQueueAlone) {
    EnsureQtApp();
    for (int i = 0; i < 300; ++i)
        File(QStringLiteral("f%1").arg(i));
    bool fired = false;
    // The timer is queued for the main thread. The worker's scan must not run it, so fired stays
    // false until processEvents is called here.
    QTimer::singleShot(0, [&fired] { fired = true; });
    std::thread worker([this] { Scan({Root()}); });
    worker.join();
    // No stop arrived, so all 300 files are listed.
    EXPECT_EQ(scan.ScanResult.FileList.size(), 300u);
    EXPECT_FALSE(fired);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

} // namespace

TEST_F(MegaScanTest, ReachesFoldersWhosePathIsLongerThanTheSystemLimit) {
    Folder("");
    // The chain is 30 folders of 200 'd's. The file at the bottom is created by descending with
    // openat one name at a time, because its full path is too long for a single open.
    const QString deepFile = MakeDeepChain(Root(), std::string(200, 'd'), 30) + "/end.txt";
    {
        const int folder = ::open(QFile::encodeName(Root()).constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(folder, 0);
        int fd = folder;
        for (int i = 0; i < 30 && fd >= 0; ++i) {
            const int next = ::openat(fd, std::string(200, 'd').c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
        }
        const int file = ::openat(fd, "end.txt", O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(file, 0);
        EXPECT_EQ(::write(file, "deep", 4), 4);
        ::close(file);
        ::close(fd);
    }
    // This confirms the premise: the full path's UTF-8 length exceeds PATH_MAX.
    ASSERT_GT((Root() + deepFile).toUtf8().size(), PATH_MAX);
    Scan({Root()});
    const TLumo_SearchElement* found = Find(deepFile);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Size, 4);
    EXPECT_TRUE(scan.ScanResult.Failures.empty());
    // 30 folders plus end.txt make 31 entries, and no failure may be recorded.
    EXPECT_EQ(scan.ScanResult.FileList.size(), 31u);
}

TEST_F(MegaScanTest, NamesThatAreNotUtf8KeepTheirBytes) {
    Folder("");
    // The folder and file names contain bytes that are not valid UTF-8.
    const QByteArray folder = QFile::encodeName(Root()) + "d\xe9j\xe0";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray file = folder + "/caf\xe9\xff.txt";
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    Scan({Root()});
    ASSERT_EQ(scan.ScanResult.FileList.size(), 2u);
    QSet<QByteArray> paths;
    for (const TLumo_SearchElement& e : scan.ScanResult.FileList)
        paths.insert(QByteArray::fromStdString(PathToNative(e.FullPath())));
    EXPECT_EQ(paths, QSet<QByteArray>({folder, file}));
}

TEST_F(MegaScanTest, LeftoversByPrefixAreHandedBackWhateverTheExclusionsSay) {
    File(".tmp-1");
    File("sub/.tmp-2");
    File("sub/kept.txt");
    Folder(".tmp-folder");
    // Files named with the prefix are returned in Leftovers as full paths, although skipHidden
    // hides them from the list. The folder .tmp-folder matches the prefix yet is not returned. The
    // "*.txt" mask removes kept.txt, so only sub is listed.
    scan.LeftoverPrefix = ".tmp-";
    Scan({Root()}, {"*.txt"}, {}, 0, true);
    QStringList leftovers = scan.ScanResult.Leftovers;
    // Sorted, because the order of Leftovers is not part of what is checked.
    leftovers.sort();
    EXPECT_EQ(leftovers, QStringList({Root() + ".tmp-1", Root() + "sub/.tmp-2"}));
    EXPECT_EQ(SubPaths(), QSet<QString>({"sub"}));
}

// The compact listing holds what the element list holds, in the same order,
// whatever the exclusions, limits and leftovers.
TEST_F(MegaScanTest, CompactListingHoldsTheElementListsEntriesInItsOrder) {
    for (const char* path : {"a.txt", "b.tmp", ".hidden", "sub/c.txt", "sub/deeper/d.bin", "Sub/Cache/e.txt",
                             "sub/.tmp-left", "big/large.dat"})
        File(QString::fromLatin1(path), 3);
    // At 5 × 1048576 bytes this file exceeds the limit used in the third case.
    SparseFile("big/huge.dat", 5 * 1048576);
    Folder("empty");
    Folder("sub/deeper/deepest");
    ASSERT_TRUE(QFile::link("a.txt", Root() + "sub/link"));
    // A folder whose name holds a byte that is not valid UTF-8, containing one such file as well.
    const QByteArray raw = QFile::encodeName(Root()) + "na\xefve";
    ASSERT_EQ(::mkdir(raw.constData(), 0755), 0);
    ASSERT_EQ(::close(::open((raw + "/f\xe9.txt").constData(), O_WRONLY | O_CREAT, 0644)), 0);
    const struct {
        QStringList masks;
        QStringList fragments;
        qint64 skipSize;
        bool skipHidden;
    } cases[] = {{{}, {}, 0, false}, {{"*.tmp", "deeper/"}, {"/CACHE/"}, 0, false}, {{}, {}, 1048576, true}};
    for (const auto& c : cases) {
        TLumo_MegaScan list;
        list.LeftoverPrefix = ".tmp-";
        list.GetFilesSize({Root()}, c.masks, c.fragments, c.skipSize, c.skipHidden);
        TLumo_MegaScan compact;
        compact.LeftoverPrefix = ".tmp-";
        TLumo_ScanListing listing;
        // ListTree fills the listing for one root folder, and entry i is compared field by field
        // with element i of the walk.
        compact.ListTree(Root(), c.masks, c.fragments, c.skipSize, c.skipHidden, listing);
        const auto& elements = list.ScanResult.FileList;
        ASSERT_EQ(listing.Entries.size(), elements.size());
        ASSERT_GT(elements.size(), 3u);
        for (std::uint32_t i = 0; i < listing.Entries.size(); ++i) {
            const TLumo_ListedEntry& e = listing.Entries[i];
            const TLumo_SearchElement& s = elements[i];
            EXPECT_EQ(listing.RelativePathText(i), s.SubPath());
            EXPECT_EQ(e.IsFolder(), s.IsFolder);
            EXPECT_EQ(e.Size, s.Size);
            EXPECT_EQ(e.Attr, s.Attr);
            EXPECT_EQ(e.ModifiedNs, s.ModifiedNs);
            // CreatedNs, converted by UnixNsToDateTime, must equal DT_Created exactly.
            EXPECT_EQ(UnixNsToDateTime(e.CreatedNs), s.DT_Created);
            if (e.IsFolder()) {
                // A folder entry leads to its TLumo_ListedFolder. SelfEntry must point back to the
                // entry, and the range FirstEntry to EndEntry may hold only entries below that
                // folder's path.
                const TLumo_ListedFolder& folder = listing.Folders[listing.FolderOfEntry(i)];
                EXPECT_EQ(folder.SelfEntry, i);
                for (std::uint32_t inside = folder.FirstEntry; inside < folder.EndEntry; ++inside)
                    EXPECT_TRUE(elements[inside].SubPath().startsWith(s.SubPath() + "/"));
            }
        }
        EXPECT_EQ(listing.FullSize, list.ScanResult.FullSize);
        EXPECT_EQ(listing.Leftovers, list.ScanResult.Leftovers);
        EXPECT_TRUE(listing.Failures.empty());
    }
}
