/*
 * Drives the sync engine end to end through the SyncRunTest sandbox (src() and dst() folders,
 * MakeSync, RunAndWait) and calls the file helpers it uses directly: CopyOneFile, OutermostPaths,
 * PercentOf, EntryGone, DeleteForGood and the deep-path functions. The run tests check that
 * storage ends equal to the source, that deletions go to the sandbox home's trash or stay with
 * their cause reported, and that a stop keeps earlier copies. The helper tests cover each
 * CopyOneFile outcome, paths longer than PATH_MAX, and permission bits under any creation mask.
 */
#include "sync_run_support.h"

#include "sync/sync_copy.h"

#include "deep_tree.h"

#include <climits>

namespace {

TEST_F(SyncRunTest, RunMakesStorageEqualAndCarriesTimesAndReadOnlyOver) {
    Write(src() + "a.txt", "new content");
    Write(src() + "deep/er/b.txt", "b");
    Write(src() + "empty.txt", "");
    Write(src() + "ro.txt", "read only");
    ASSERT_TRUE(QFile::link("a.txt", src() + "link"));
    SetTime(src() + "a.txt", 123456789);
    QFile::setPermissions(src() + "ro.txt", QFile::ReadOwner | QFile::ReadGroup);
    Write(dst() + "a.txt", "old");
    Write(dst() + "ro.txt", "old read only");
    QFile::setPermissions(dst() + "ro.txt", QFile::ReadOwner);
    Write(dst() + "gone/inner.txt", "x");
    // The excluded file sits inside a folder that exists only in storage, so the test also shows
    // whether the exclusion keeps that folder from being removed.
    Write(dst() + "gone/.hidden", "excluded");

    TSyncSettings settings;
    settings.nDeleteToRecycle = false;
    settings.nExcludeList << ".hidden";
    TLumo_Sync& sync = MakeSync(settings);
    RunAndWait(sync, false);

    EXPECT_EQ(sync.LastError(), TLumo_Error::feNone);
    EXPECT_TRUE(sync.ResultElements().empty());
    EXPECT_EQ(FilesBelow(src()), FilesBelow(dst()));
    EXPECT_EQ(Read(dst() + "a.txt"), "new content");
    EXPECT_EQ(Read(dst() + "deep/er/b.txt"), "b");
    EXPECT_EQ(ModifiedNs(dst() + "a.txt"), ModifiedNs(src() + "a.txt"));
    EXPECT_EQ(LinkText(dst() + "link"), "a.txt");
    EXPECT_TRUE(QFileInfo(dst() + "link").isSymLink());
    EXPECT_EQ(Read(dst() + "ro.txt"), "read only");
    EXPECT_FALSE(QFile::permissions(dst() + "ro.txt") & QFile::WriteOwner);
    // The whole folder went, with the excluded file in it.
    EXPECT_FALSE(QFileInfo::exists(dst() + "gone"));
    EXPECT_GT(sync.LastActive(), 0.0);
    // The total is the byte count of what was copied: "new content" 11, "b" 1, the empty file 0,
    // "read only" 9, and the link counted by its target text "a.txt", 5.
    EXPECT_EQ(sync.ResultAllNewCopied(), 11 + 1 + 0 + 9 + 5);

    // A second analysis finds nothing to do.
    RunAndWait(sync, true);
    EXPECT_TRUE(sync.ResultElements().empty());
    // With nothing to do, both the update and removal counts and their byte sizes read zero.
    EXPECT_EQ(sync.ResultText(), "Analysis: Update - 0 [0 b]  |  To remove - 0 [0 b]");
}

TEST_F(SyncRunTest, RunPostsTheProfileSave) {
    Write(src() + "a.txt", "a");
    TLumo_Sync& sync = MakeSync();
    RunAndWait(sync, false);
    const auto requests = Requests();
    ASSERT_FALSE(requests.empty());
    // Only the last request is checked, so any earlier ones posted during the run do not affect
    // the test.
    EXPECT_EQ(requests.back().fType, TSaveSetType::stProfile);
    EXPECT_EQ(requests.back().fUID, sync.UID());
}

// "AB" sits beside "A" with a name that starts alike, so being nested must be judged by whole path
// components and not by text prefix.
TEST_F(SyncRunTest, DeletionToTrashMovesOnlyOutermostEntries) {
    useTrash = true;
    Write(src() + "keep.txt", "k");
    Write(dst() + "A/B/x.txt", "x");
    Write(dst() + "AB/y.txt", "y");
    Write(dst() + "loose.txt", "z");
    TLumo_Sync& sync = MakeSync();
    RunAndWait(sync, false);
    EXPECT_EQ(sync.LastError(), TLumo_Error::feNone);
    EXPECT_EQ(FilesBelow(dst()), QStringList{"keep.txt"});
    const QString trash = sandbox.path() + "/home/.local/share/Trash/files/";
    // A/B and A/B/x.txt are listed only because they went along inside A; each of the three
    // outermost entries was moved once.
    EXPECT_EQ(FilesBelow(trash), (QStringList{"A", "A/B", "A/B/x.txt", "AB", "AB/y.txt", "loose.txt"}));
}

TEST_F(SyncRunTest, AFailedMoveToTheTrashKeepsTheEntryAndPutsItsCauseIntoTheErrorText) {
    useTrash = true;
    Write(src() + "keep.txt", "k");
    Write(dst() + "stale.txt", "must not be lost");
    // A file where the trash folder belongs: no trash can be made there.
    Write(sandbox.path() + "/home/.local/share/Trash", "in the way");
    TLumo_Sync& sync = MakeSync();
    RunAndWait(sync, false);
    // The trash failure ends the run with feDelete, and the entry it could not move is still
    // there.
    EXPECT_EQ(sync.LastError(), TLumo_Error::feDelete);
    EXPECT_EQ(Read(dst() + "stale.txt"), "must not be lost");
    const QString text = sync.LastErrorText();
    EXPECT_TRUE(text.contains(dst() + "stale.txt: ")) << text.toStdString();
    EXPECT_TRUE(text.contains(sandbox.path() + "/home/.local/share/Trash")) << text.toStdString();
}

// "/s/A B" and "/s/ABC" show that a prefix counts only up to a '/'. Folders and files come back as
// one list in byte order, with every path that lies below another one left out.
TEST(SyncOutermostPaths, NestedFoldersAndFilesAreLeftOut) {
    const std::atomic<bool> stop{false};
    const QStringList result = OutermostPaths({"/s/A B", "/s/A/B", "/s/A", "/s/AB"},
                                              {"/s/A/f", "/s/A B/g", "/s/ABC", "/s/A/B/h"}, stop);
    EXPECT_EQ(result, (QStringList{"/s/A", "/s/A B", "/s/AB", "/s/ABC"}));
}

TEST(SyncPercent, RoundsHalvesToEvenAndUsesOneForEmptyTotals) {
    // An empty total counts as done when any part is present: 5 of 0 gives 100, while 0 of 0 gives
    // 0.
    EXPECT_EQ(PercentOf(0, 0), 0);
    EXPECT_EQ(PercentOf(5, 0), 100);
    EXPECT_EQ(PercentOf(1, 200), 0);   // 0.5 -> 0
    // 3 of 200 is 1.5 percent; halves round to the even neighbour, so this gives 2, while 1 of 200
    // (0.5) gives 0.
    EXPECT_EQ(PercentOf(3, 200), 2);   // 1.5 -> 2
    EXPECT_EQ(PercentOf(100, 100), 100);
}

// In every call in this file the third argument of CopyOneFile matches the source's byte size: 8
// MiB, 100, 7 or 8, and 0 for a link.
class CopyOneFileTest : public SyncRunTest {
protected:
    QString Target() const { return dst() + "big.bin"; }
    QString Source() const { return src() + "big.bin"; }
    void MakeBigSource() { Write(Source(), QByteArray(8 * 1048576, 'n')); }
};

TEST_F(CopyOneFileTest, StopBetweenBlocksKeepsThePreviousCopyAndLeavesNoTemporaryFile) {
    MakeBigSource();
    Write(Target(), "previous copy");
    std::atomic<bool> stop{false};
    int calls = 0;
    // The first progress callback sets stop, and exactly one call is expected, so the stop flag
    // must be checked before the next block is written.
    const TCopyOutcome outcome = CopyOneFile(Source(), Target(), 8 * 1048576, stop, [&](quint8) {
        ++calls;
        stop = true;
    });
    EXPECT_EQ(outcome, TCopyOutcome::Stopped);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Read(Target()), "previous copy");
    // Only the old target remains: the partial temporary copy was removed.
    EXPECT_EQ(FilesBelow(dst()), QStringList{"big.bin"});
}

TEST_F(CopyOneFileTest, SourceChangedWhileCopiedIsNotTaken) {
    MakeBigSource();
    Write(Target(), "previous copy");
    std::atomic<bool> stop{false};
    bool appended = false;
    // The appended guard changes the source once, after the first block, and CopyOneFile must
    // notice the change before it replaces the target.
    const TCopyOutcome outcome = CopyOneFile(Source(), Target(), 8 * 1048576, stop, [&](quint8) {
        if (appended)
            return;
        appended = true;
        QFile file(Source());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("more");
    });
    EXPECT_EQ(outcome, TCopyOutcome::SourceChanged);
    EXPECT_EQ(Read(Target()), "previous copy");
    EXPECT_EQ(FilesBelow(dst()), QStringList{"big.bin"});
}

TEST_F(CopyOneFileTest, ProgressReachesOneHundredAtOnceForASmallFile) {
    Write(Source(), QByteArray(100, 's'));
    std::atomic<bool> stop{false};
    std::vector<int> seen;
    EXPECT_EQ(CopyOneFile(Source(), Target(), 100, stop, [&](quint8 p) { seen.push_back(p); }),
              TCopyOutcome::Copied);
    // A 100-byte file fits in one block, so a single progress value of 100 is reported and nothing
    // in between.
    EXPECT_EQ(seen, std::vector<int>{100});
    EXPECT_EQ(Read(Target()), QByteArray(100, 's'));
}

TEST_F(CopyOneFileTest, MissingSourceOrUnwritableFolderFailsWithoutTouchingTheTarget) {
    std::atomic<bool> stop{false};
    Write(Target(), "previous copy");
    EXPECT_EQ(CopyOneFile(src() + "absent", Target(), 0, stop, {}), TCopyOutcome::Failed);
    EXPECT_EQ(Read(Target()), "previous copy");
    // A folder stands where the file should go: the copy fails and the folder stays.
    Write(Source(), "x");
    QDir().mkpath(dst() + "folder.bin");
    // The folder in the target's place makes the copy fail; the listing shows the folder still
    // there and no temporary file next to it.
    EXPECT_EQ(CopyOneFile(Source(), dst() + "folder.bin", 1, stop, {}), TCopyOutcome::Failed);
    EXPECT_TRUE(QFileInfo(dst() + "folder.bin").isDir());
    EXPECT_EQ(FilesBelow(dst()), (QStringList{"big.bin", "folder.bin"}));
}

TEST_F(SyncRunTest, StoppedRunKeepsThePreviousCopyAndShowsNoError) {
    Write(src() + "a_small.txt", "s");
    Write(src() + "big.bin", QByteArray(64 * 1048576, 'n'));
    Write(dst() + "big.bin", "previous copy");
    Write(dst() + "to_delete.txt", "d");
    TLumo_Sync& sync = MakeSync();
    TTaskQueue& queue = ctx->TaskQueue();
    queue.RunTask(*sync.Profile(), false);
    bool aborted = false;
    ServeMainThreadWhile([&] {
        // The copy phase's status reaches this thread before the worker copies
        // anything, and the 64 MiB copy outlasts the stop request: a stop
        // during the copy, however slow the machine.
        if (!aborted && sync.SyncStatus() == TLumo_Operation::fsCopy) {
            aborted = true;
            queue.AbortTask(*sync.Profile());
        }
        return !queue.IsEmpty();
    });
    ASSERT_TRUE(aborted);
    const QByteArray big = Read(dst() + "big.bin");
    // The big file is either the old text or all 64 MiB; a partly written target would fail here.
    EXPECT_TRUE(big == "previous copy" || big.size() == 64 * 1048576) << big.size();
    EXPECT_EQ(Read(dst() + "to_delete.txt"), "d"); // no deletion phase after a stop
    for (const QString& name : FilesBelow(dst()))
        EXPECT_TRUE(name == "a_small.txt" || name == "big.bin" || name == "to_delete.txt") << name.toStdString();
    EXPECT_EQ(sync.LastError(), TLumo_Error::feNone);
    // A stop is not an error: no attempts are counted, LastActive stays 0 and the status returns
    // to fsNone.
    EXPECT_EQ(sync.ErrorAttempts(), 0);
    EXPECT_EQ(sync.LastActive(), 0.0);
    EXPECT_EQ(sync.SyncStatus(), TLumo_Operation::fsNone);
}

TEST(SyncDeletionCheck, PathThatCannotBeExaminedIsNeverGone) {
    // A name longer than any file system allows cannot be examined: its absence is not proven.
    const QString tooLong = QDir::tempPath() + "/" + QString(300, 'n') + "/entry";
    for (const bool isFolder : {true, false}) {
        EXPECT_FALSE(DeleteForGood(tooLong, isFolder)) << isFolder;
        QString why;
        EXPECT_FALSE(EntryGone(tooLong, isFolder, &why)) << isFolder;
        EXPECT_TRUE(why.startsWith(tooLong + ": ")) << why.toStdString();
        // The text must hold more than the path and ": ", which means a reason follows it.
        EXPECT_GT(why.size(), tooLong.size() + 2) << isFolder;
    }
    // A path that does not exist is gone.
    EXPECT_TRUE(EntryGone(QDir::tempPath() + "/no-such-entry-of-the-sync-tests/entry", true));
}

} // namespace

namespace {

// Paths past the longest one the system takes in one call: 22 folders with
// 200-byte names below the sandbox.
class DeepFileOpsTest : public SyncRunTest {
protected:
    void SetUp() override {
        chain = MakeDeepChain(src(), std::string(200, 'q'), 22);
        ASSERT_FALSE(chain.isEmpty());
        // 22 components of 200 bytes plus their separators come to 4422 bytes, past a PATH_MAX of
        // 4096 even before the sandbox prefix.
        ASSERT_GT(QFile::encodeName(src() + chain).size(), PATH_MAX);
    }

    QString chain;
};

TEST_F(DeepFileOpsTest, FoldersFilesAndLinksAreMadeReplacedAndRemoved) {
    const std::string sub = chain.toStdString();
    ASSERT_TRUE(WriteDeepFile(src(), sub + "/f.txt", "content"));
    ASSERT_TRUE(MakeDeepLink(src(), sub + "/link", "f.txt"));
    const QString from = src() + chain + "/";
    const QString to = dst() + chain + "/";

    ASSERT_TRUE(CreateFolderPath(dst(), chain));
    // chopped(1) drops the trailing '/' that from and to carry for joining names.
    EXPECT_TRUE(EntryExists(to.chopped(1), true));
    EXPECT_TRUE(CopyFolderTimes(from.chopped(1), to.chopped(1)));
    std::atomic<bool> stop{false};
    EXPECT_EQ(CopyOneFile(from + "f.txt", to + "f.txt", 7, stop, {}), TCopyOutcome::Copied);
    EXPECT_EQ(CopyOneFile(from + "link", to + "link", 0, stop, {}), TCopyOutcome::Copied);
    ASSERT_TRUE(WriteDeepFile(src(), sub + "/f.txt", "replaced"));
    // The replacement text "replaced" is 8 bytes, one more than "content"; copying again must
    // overwrite the existing deep target.
    EXPECT_EQ(CopyOneFile(from + "f.txt", to + "f.txt", 8, stop, {}), TCopyOutcome::Copied);
    EXPECT_EQ(DeepListing(dst()), DeepListing(src()));
    // A root the user reaches through a link still leads to its deep entries.
    ASSERT_TRUE(QFile::link(dst(), sandbox.path() + "/via"));
    // The deep path here begins with a symbolic link (via) at the root, which must be followed;
    // only links below the root are not followed.
    EXPECT_TRUE(EntryExists(sandbox.path() + "/via/" + chain + "/f.txt", false));

    for (const QString& file : {to + "f.txt", to + "link"}) {
        EXPECT_TRUE(EntryExists(file, false)) << file.size();
        EXPECT_TRUE(DeleteForGood(file, false));
        EXPECT_FALSE(EntryExists(file, false));
    }
    // A deep folder goes with the rest of the chain below it.
    const QString outer = dst() + chain.left(chain.lastIndexOf('/'));
    ASSERT_GT(QFile::encodeName(outer).size(), PATH_MAX);
    EXPECT_TRUE(DeleteForGood(outer, true));
    EXPECT_FALSE(EntryExists(outer, true));
    EXPECT_TRUE(EntryExists(outer.left(outer.lastIndexOf('/')), true));
}

TEST_F(DeepFileOpsTest, AbsenceIsProvenOrAnError) {
    const std::string sub = chain.toStdString();
    ASSERT_TRUE(WriteDeepFile(src(), sub + "/f.txt", "content"));
    Write(sandbox.path() + "/elsewhere/entry", "outside the tree");
    ASSERT_TRUE(MakeDeepLink(src(), sub + "/link", (sandbox.path() + "/elsewhere").toStdString()));
    const QString deep = src() + chain + "/";
    const struct {
        QString path;
        bool gone;
    } cases[] = {
        {deep + "absent", true},
        {deep + "f.txt/below", true},         // a file where a folder would be
        {deep + "link/entry", false},         // never looked at through a link
        {deep + QString(300, 'n') + "/entry", false}, // a name no file system takes
    };
    for (const auto& c : cases) {
        for (const bool isFolder : {false, true}) {
            // Each row label keeps at most 40 characters of the case's path below deep, so the
            // 300-character case stays readable in failure output.
            const std::string row = c.path.mid(deep.size()).left(40).toStdString() + (isFolder ? " folder" : " file");
            QString why;
            EXPECT_EQ(EntryGone(c.path, isFolder, &why), c.gone) << row;
            // why is filled exactly when absence is not proven, and then it starts with the path.
            EXPECT_EQ(why.isEmpty(), c.gone) << row;
            if (!c.gone) {
                EXPECT_TRUE(why.startsWith(c.path + ": ")) << row;
            }
            // Deleting succeeds exactly for entries that are already gone; the link case must
            // neither follow the link nor remove anything through it, as the last check confirms.
            EXPECT_EQ(DeleteForGood(c.path, isFolder), c.gone) << row;
        }
    }
    EXPECT_EQ(Read(sandbox.path() + "/elsewhere/entry"), "outside the tree");
}

} // namespace

namespace {

// Sets the process's file mode creation mask for one scope.
class CreationMaskScope {
public:
    // umask returns the previous mask, which the destructor puts back; copying is deleted so the
    // old mask is restored only once.
    explicit CreationMaskScope(mode_t mask) : fOld(::umask(mask)) {}
    ~CreationMaskScope() { ::umask(fOld); }
    CreationMaskScope(const CreationMaskScope&) = delete;
    CreationMaskScope& operator=(const CreationMaskScope&) = delete;

private:
    mode_t fOld;
};

} // namespace

// The copy gets exactly the source's permission bits, whatever the creation
// mask would take away from a new file.
TEST_F(CopyOneFileTest, CopyHasTheSourcesPermissionBitsUnderAnyCreationMask) {
    // 3 masks times 5 modes give 15 copies. For example, with mask 077 a new file asked for 0751
    // would get 0700, so the copy's mode must be set directly and not only at creation.
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
        for (const mode_t mode : {mode_t{0600}, mode_t{0444}, mode_t{0666}, mode_t{0751}, mode_t{0}}) {
            const CreationMaskScope scope(mask);
            Write(Source(), "content");
            ASSERT_EQ(::chmod(QFile::encodeName(Source()).constData(), mode), 0);
            const std::atomic<bool> stop{false};
            ASSERT_EQ(CopyOneFile(Source(), Target(), 7, stop, {}), TCopyOutcome::Copied);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(Target()).constData(), &st), 0);
            // Only the permission bits (0777) are compared, leaving out the file type bits in
            // st_mode.
            EXPECT_EQ(st.st_mode & 0777, mode) << std::oct << "mask " << mask << " mode " << mode;
            EXPECT_EQ(Read(Target()), "content");
            ::chmod(QFile::encodeName(Source()).constData(), 0644);
            ::unlink(QFile::encodeName(Target()).constData());
        }
    }
}
