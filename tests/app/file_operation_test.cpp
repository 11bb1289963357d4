// The user's own file commands on whole items: copies and moves that reach
// their destination whole or not at all, within one volume and across two
// (a tmpfs), name conflicts, stops, and the Trash. Trees are compared with
// find and diff -r.

#include "app/file_operation.h"

#include "archive_test_support.h"
#include "qt_printers.h"
#include "test_env.h"
#include "tmpfs_mount.h"
#include "tree_check.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Paths go to system calls and shell commands in the local 8-bit file name encoding, so a name
// that is not UTF-8 keeps its bytes.
std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Removes a folder with everything in it, names that are not UTF-8 too.
void RemoveTree(const QString& folder) { archive_test::RunCommand("rm -rf " + archive_test::Quote(Native(folder))); }

// A subfolder as people have them: nested folders, an empty one, a link, a
// read-only file, an executable and a name that is not UTF-8.
void MakeItem(const QString& folder, const QByteArray& salt) {
    // mkpath makes every missing parent, so sub and sub/deeper come from one call.
    QDir().mkpath(folder + "/sub/deeper");
    QDir().mkpath(folder + "/empty");
    // ASSERT_TRUE inside this lambda returns only from the lambda, so a failed open ends that
    // write, not MakeItem.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    };
    write(folder + "/a.txt", "alpha " + salt);
    // 70000 bytes, so the tree holds one file of more than 64 KiB next to the small ones.
    write(folder + "/sub/b.bin", QByteArray(70000, 'b') + salt);
    write(folder + "/sub/deeper/c.txt", "c " + salt);
    write(folder + "/run.sh", "#!/bin/sh\n");
    ::chmod(Native(folder + "/run.sh").c_str(), 0755);
    write(folder + "/locked.txt", "read only " + salt);
    ::chmod(Native(folder + "/locked.txt").c_str(), 0444);
    const std::string odd = Native(folder) + "/caf\xe9-latin1.txt";
    archive_test::WriteFile(odd, "bytes of a name that is not UTF-8 " + salt.toStdString());
    // The link target is relative, so the link stays valid wherever the item ends up.
    ASSERT_EQ(::symlink("sub/b.bin", Native(folder + "/link").c_str()), 0);
}

// The names in a folder that a file operation uses for its temporary copies.
QStringList Leftovers(const QString& folder) {
    QStringList found;
    // QDir::Hidden is needed because temporary names, such as those in the killed-operation test,
    // begin with a dot.
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name.startsWith(QLatin1String(kFileOperationTempPrefix)))
            found << name;
    return found;
}

ino_t InodeOf(const QString& path) {
    struct stat st {};
    // lstat describes a link itself rather than its target. 0 stands for a path that cannot be
    // examined.
    return ::lstat(Native(path).c_str(), &st) == 0 ? st.st_ino : 0;
}

class FileOperationTest : public ::testing::Test {
protected:
    FileOperationTest() {
        QDir().mkpath(Source());
        QDir().mkpath(Target());
    }
    ~FileOperationTest() override { RemoveTree(sandbox.path()); }
    QString Source() const { return sandbox.path() + "/src"; }
    // Target ends with a slash, so names are appended to it directly, while Source needs one
    // added.
    QString Target() const { return sandbox.path() + "/dst/"; }
    // A copy of an item made with cp, to compare a moved item with.
    QString Snapshot(const QString& item) const {
        // Snapshots go to a folder of their own, outside both Source and Target, so operations
        // never move, copy or list them.
        const QString copy = sandbox.path() + "/snapshot/" + QFileInfo(item).fileName();
        QDir().mkpath(sandbox.path() + "/snapshot");
        // cp -a keeps modes, links and times, so the snapshot matches the item as it was.
        archive_test::RunCommand("cp -a " + archive_test::Quote(item.toStdString()) + " " +
                                 archive_test::Quote(copy.toStdString()));
        return copy;
    }

    TestSandbox sandbox;
    // Never set. It is handed to Run wherever a test does not mean to stop.
    const std::atomic<bool> noStop{false};
};

} // namespace

TEST_F(FileOperationTest, CopyGivesAnEqualTreeAndKeepsTheSource) {
    MakeItem(Source() + "/Projects", "1");
    const QString before = TreeListing(Source() + "/Projects");
    const TFileOperationReport report =
        TFileOperation(TFileOperationKind::Copy, {Source() + "/Projects"}, Target()).Run(noStop);
    EXPECT_TRUE(report.Failures.isEmpty()) << report.Failures.join('\n').toStdString();
    EXPECT_EQ(report.Done, QStringList{Source() + "/Projects"});
    // An empty difference means diff -r found the two trees equal.
    EXPECT_EQ(TreeDifference(Source() + "/Projects", Target() + "Projects"), QString());
    EXPECT_EQ(TreeListing(Target() + "Projects"), before);
    EXPECT_EQ(TreeListing(Source() + "/Projects"), before);
    EXPECT_EQ(Leftovers(Target()), QStringList());
}

TEST_F(FileOperationTest, AMoveWithinOneVolumeOnlyRenames) {
    MakeItem(Source() + "/Projects", "1");
    const ino_t inode = InodeOf(Source() + "/Projects");
    const QString before = TreeListing(Source() + "/Projects");
    const TFileOperationReport report =
        TFileOperation(TFileOperationKind::Move, {Source() + "/Projects/"}, Target()).Run(noStop);
    EXPECT_TRUE(report.Failures.isEmpty()) << report.Failures.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(Source() + "/Projects"));
    // The same inode shows that the folder was renamed, not copied and then deleted.
    EXPECT_EQ(InodeOf(Target() + "Projects"), inode) << "the same folder, renamed";
    EXPECT_EQ(TreeListing(Target() + "Projects"), before);
}

TEST_F(FileOperationTest, CopyAndMoveAcrossVolumesGiveEqualTreesAndAMoveLeavesNoSource) {
    // The tmpfs makes Target another volume, so a move cannot be a rename. When the mount cannot
    // be made, the test is skipped with the reason.
    const TmpfsMount other(Target());
    if (!other.mounted())
        GTEST_SKIP() << other.why().toStdString();
    MakeItem(Source() + "/Copied", "1");
    MakeItem(Source() + "/Moved", "2");
    // The moved item is snapshotted first, because the move leaves nothing at the source to
    // compare with.
    const QString moved = Snapshot(Source() + "/Moved");

    TFileOperationReport report =
        TFileOperation(TFileOperationKind::Copy, {Source() + "/Copied"}, Target()).Run(noStop);
    EXPECT_TRUE(report.Failures.isEmpty()) << report.Failures.join('\n').toStdString();
    report = TFileOperation(TFileOperationKind::Move, {Source() + "/Moved"}, Target()).Run(noStop);
    EXPECT_TRUE(report.Failures.isEmpty()) << report.Failures.join('\n').toStdString();

    EXPECT_EQ(TreeDifference(Source() + "/Copied", Target() + "Copied"), QString());
    EXPECT_EQ(TreeListing(Target() + "Copied"), TreeListing(Source() + "/Copied"));
    EXPECT_EQ(TreeDifference(moved, Target() + "Moved"), QString());
    EXPECT_EQ(TreeListing(Target() + "Moved"), TreeListing(moved));
    EXPECT_FALSE(QFileInfo::exists(Source() + "/Moved"));
    EXPECT_TRUE(QFileInfo::exists(Source() + "/Copied"));
    EXPECT_EQ(Leftovers(Target()), QStringList());
}

TEST_F(FileOperationTest, AStoppedMoveLeavesEveryItemWholeInOnePlace) {
    const TmpfsMount other(Target());
    if (!other.mounted())
        GTEST_SKIP() << other.why().toStdString();
    QStringList items;
    QStringList snapshots;
    for (const QString name : {"One", "Two", "Three"}) {
        MakeItem(Source() + "/" + name, name.toUtf8());
        // 6 MiB of random data per item (6 << 20), so each item's copy reports several progress
        // steps and the stop can come in the middle of one.
        archive_test::WriteFile(Native(Source() + "/" + name + "/big.bin"), archive_test::RandomBytes(6 << 20, 7));
        items << Source() + "/" + name;
        snapshots << Snapshot(items.last());
    }
    std::atomic<bool> stop{false};
    TFileOperation move(TFileOperationKind::Move, items, Target());
    // Stops in the middle of the second item's copy.
    move.Progress = [&stop](const TFileOperationProgress& progress) {
        // Item is zero-based, so 1 is Two. The flag is set from the progress callback while that
        // copy runs.
        if (progress.Item == 1 && progress.ItemPercent >= 30)
            stop = true;
    };
    const TFileOperationReport report = move.Run(stop);
    EXPECT_TRUE(report.Cancelled);
    // One finished before the stop, so it alone counts as done; Two was cut off and Three never
    // started.
    EXPECT_EQ(report.Done, QStringList{items[0]});
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].toStdString());
        const QString name = QFileInfo(items[i]).fileName();
        const bool atSource = QFileInfo::exists(items[i]);
        const bool atTarget = QFileInfo::exists(Target() + name);
        // Whenever the stop comes, each item is either wholly at its source or wholly at the
        // target, never in both places or in neither.
        EXPECT_NE(atSource, atTarget) << "in exactly one place";
        EXPECT_EQ(TreeDifference(snapshots[i], atSource ? items[i] : Target() + name), QString());
    }
    EXPECT_FALSE(QFileInfo::exists(items[0]));
    EXPECT_EQ(Leftovers(Target()), QStringList());
}

TEST_F(FileOperationTest, ATakenNameIsReplacedSkippedOrEndsTheOperationAsAnswered) {
    // Each case gives the operation kind, the answer to the conflict, and what must follow for the
    // taken name, the source and the run as a whole.
    struct Case {
        TFileOperationKind kind;
        TConflictAnswer answer;
        bool replaced;
        bool sourceStays;
        bool cancelled;
    } const cases[] = {
        {TFileOperationKind::Copy, TConflictAnswer::Skip, false, true, false},
        {TFileOperationKind::Copy, TConflictAnswer::Replace, true, true, false},
        {TFileOperationKind::Move, TConflictAnswer::Replace, true, false, false},
        {TFileOperationKind::Move, TConflictAnswer::Cancel, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Each case starts from fresh folders, because the case before moved or replaced items.
        RemoveTree(Source());
        RemoveTree(Target());
        MakeItem(Source() + "/Same", "new");
        MakeItem(Target() + "Same", "old");
        // A file that only the old item has. A replaced item must no longer contain it, since
        // replacing swaps the whole item rather than merging the two.
        archive_test::WriteFile(Native(Target() + "Same/only-in-old.txt"), "old");
        MakeItem(Source() + "/After", "after");
        const QString newTree = Snapshot(Source() + "/Same");
        const QString oldListing = TreeListing(Target() + "Same");

        QStringList asked;
        TFileOperation operation(c.kind, {Source() + "/Same", Source() + "/After"}, Target());
        // The question receives the taken target path. asked records it, to prove that the
        // question came exactly once and only for Same.
        operation.AskConflict = [&](const QString& target) {
            asked << target;
            return c.answer;
        };
        const TFileOperationReport report = operation.Run(noStop);
        EXPECT_EQ(asked, QStringList{Target() + "Same"});
        EXPECT_TRUE(report.Failures.isEmpty()) << report.Failures.join('\n').toStdString();
        EXPECT_EQ(report.Cancelled, c.cancelled);
        if (c.replaced) {
            EXPECT_EQ(TreeDifference(newTree, Target() + "Same"), QString());
            EXPECT_FALSE(QFileInfo::exists(Target() + "Same/only-in-old.txt"));
        } else {
            EXPECT_EQ(TreeListing(Target() + "Same"), oldListing);
        }
        EXPECT_EQ(QFileInfo::exists(Source() + "/Same"), c.sourceStays);
        // Cancel leaves the items after it where they are.
        EXPECT_EQ(QFileInfo::exists(Target() + "After"), !c.cancelled);
        EXPECT_EQ(Leftovers(Target()), QStringList());
        // The snapshot folder is removed too, so the next case's Snapshot does not find an older
        // copy of Same.
        RemoveTree(sandbox.path() + "/snapshot");
    }
}

TEST_F(FileOperationTest, AFolderIsNeverCopiedIntoItself) {
    MakeItem(Source() + "/Projects", "1");
    const QString before = TreeListing(Source());
    for (const TFileOperationKind kind : {TFileOperationKind::Copy, TFileOperationKind::Move}) {
        const TFileOperationReport report =
            TFileOperation(kind, {Source() + "/Projects"}, Source() + "/Projects/sub/").Run(noStop);
        ASSERT_EQ(report.Failures.size(), 1);
        EXPECT_TRUE(report.Failures.first().contains("inside")) << report.Failures.first().toStdString();
        EXPECT_EQ(TreeListing(Source()), before);
    }
}

TEST_F(FileOperationTest, AnItemWithAnEntryThatCannotBeCopiedStaysWholeAtItsSource) {
    const TmpfsMount other(Target());
    if (!other.mounted())
        GTEST_SKIP() << other.why().toStdString();
    MakeItem(Source() + "/Projects", "1");
    // A named pipe inside the item: an entry the operation cannot copy across volumes.
    ASSERT_EQ(::mkfifo(Native(Source() + "/Projects/sub/pipe").c_str(), 0600), 0);
    const QString before = TreeListing(Source() + "/Projects");
    const TFileOperationReport report =
        TFileOperation(TFileOperationKind::Move, {Source() + "/Projects"}, Target()).Run(noStop);
    ASSERT_EQ(report.Failures.size(), 1);
    EXPECT_TRUE(report.Failures.first().contains("pipe")) << report.Failures.first().toStdString();
    // The item failed as a whole: nothing of it reaches the target, and the source listing is
    // unchanged.
    EXPECT_TRUE(report.Done.isEmpty());
    EXPECT_EQ(TreeListing(Source() + "/Projects"), before);
    EXPECT_FALSE(QFileInfo::exists(Target() + "Projects"));
    EXPECT_EQ(Leftovers(Target()), QStringList());
}

TEST_F(FileOperationTest, WhatAKilledOperationLeftIsClearedAndAReplacedItemGetsItsNameBack) {
    // Two leftovers of the kind a killed operation leaves: a half-made new copy, and an old item
    // put aside under a temporary name followed by its own name.
    MakeItem(Target() + ".nvtransfer-new-0123456789abcdef", "half");
    MakeItem(Target() + ".nvtransfer-old-0123456789abcdef-Kept", "kept");
    const QString kept = TreeListing(Target() + ".nvtransfer-old-0123456789abcdef-Kept");
    MakeItem(Source() + "/Other", "1");
    // A later operation on the same target clears them: the half copy goes, and the old item gets
    // its name Kept back.
    TFileOperation(TFileOperationKind::Copy, {Source() + "/Other"}, Target()).Run(noStop);
    EXPECT_EQ(Leftovers(Target()), QStringList());
    EXPECT_EQ(TreeListing(Target() + "Kept"), kept);
    EXPECT_TRUE(QFileInfo::exists(Target() + "Other"));
}

TEST_F(FileOperationTest, TrashMovesEachItemIntoTheUsersTrash) {
    MakeItem(Source() + "/Old", "1");
    MakeItem(Source() + "/Older", "2");
    const QString before = TreeListing(Source() + "/Old");
    const TFileOperationReport report =
        TFileOperation(TFileOperationKind::Trash, {Source() + "/Old", Source() + "/Older", Source() + "/Gone"}, {})
            .Run(noStop);
    EXPECT_TRUE(report.Failures.isEmpty()) << report.Failures.join('\n').toStdString();
    EXPECT_EQ(report.Done, (QStringList{Source() + "/Old", Source() + "/Older"}));
    EXPECT_FALSE(QFileInfo::exists(Source() + "/Old"));
    // The test expects the Trash in the sandbox's home folder, with trashed items under files/.
    const QString trash = sandbox.path() + "/home/.local/share/Trash/files/";
    EXPECT_EQ(TreeListing(trash + "Old"), before);
    EXPECT_TRUE(QFileInfo::exists(trash + "Older"));
}
