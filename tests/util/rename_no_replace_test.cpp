// The platform layer's rename that never replaces: a taken name (a file, an
// empty folder too, which a plain rename would replace) is reported and both
// stay; a move to another volume (a tmpfs) is told apart and moves nothing.

#include "os/file_ops.h"

#include "test_env.h"
#include "tmpfs_mount.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Converts a Qt path to the local byte encoding, which the os layer's rename takes.
std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

} // namespace

// Each taken target must give TargetExists and leave both sides as they were. The targets are a
// file, an empty folder and a folder standing where a file would go. Then a free name moves, and a
// missing source fails with a message.
TEST(RenameNoReplace, ATakenNameIsNeverReplaced) {
    TestSandbox sandbox;
    sandbox.writeFile("folder/inner.txt", "inner");
    sandbox.writeFile("file.txt", "file");
    sandbox.writeFile("taken.txt", "taken");
    QDir().mkpath(sandbox.file("empty"));
    std::string error;
    struct Case {
        const char* from;
        const char* to;
    } const taken[] = {{"file.txt", "taken.txt"}, {"folder", "empty"}, {"file.txt", "folder"}};
    for (const Case& c : taken) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(os::RenameNoReplace(Native(sandbox.file(c.from)), Native(sandbox.file(c.to)), error),
                  os::RenameResult::TargetExists);
    }
    // Every source and every target still holds its content after the refused renames.
    EXPECT_EQ(sandbox.readFile("file.txt"), "file");
    EXPECT_EQ(sandbox.readFile("taken.txt"), "taken");
    EXPECT_EQ(sandbox.readFile("folder/inner.txt"), "inner");
    EXPECT_TRUE(QDir(sandbox.file("empty")).exists());

    // A name that is free moves normally, taking the folder's content along.
    EXPECT_EQ(os::RenameNoReplace(Native(sandbox.file("folder")), Native(sandbox.file("moved")), error),
              os::RenameResult::Ok);
    EXPECT_EQ(sandbox.readFile("moved/inner.txt"), "inner");
    // A missing source is reported as Failed, not as TargetExists, and the error text is filled
    // in.
    EXPECT_EQ(os::RenameNoReplace(Native(sandbox.file("missing")), Native(sandbox.file("free")), error),
              os::RenameResult::Failed);
    EXPECT_FALSE(error.empty());
}

// A tmpfs mounted at sandbox/other makes the move cross volumes. That must be reported as
// CrossVolume with the folder left where it was. Where no tmpfs can be mounted, the test is
// skipped with the mount's reason.
TEST(RenameNoReplace, AMoveToAnotherVolumeMovesNothing) {
    TestSandbox sandbox;
    const TmpfsMount other(sandbox.file("other"));
    if (!other.mounted())
        GTEST_SKIP() << other.why().toStdString();
    sandbox.writeFile("folder/inner.txt", "inner");
    std::string error;
    EXPECT_EQ(os::RenameNoReplace(Native(sandbox.file("folder")), Native(sandbox.file("other/folder")), error),
              os::RenameResult::CrossVolume);
    EXPECT_EQ(sandbox.readFile("folder/inner.txt"), "inner");
    // Nothing partial is left on the other volume.
    EXPECT_FALSE(QDir(sandbox.file("other/folder")).exists());
}
