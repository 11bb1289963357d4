// A whole archive restored gives what unzip extracts, whatever way each
// entry is read: small ones inflated ahead on the second thread, one too
// large to hold ahead, one too large to inflate in one call (streamed),
// stored, empty, and a small one after the large ones, in the order written.
// A restore stopped midway ends at once and leaves only whole files.

#include "restore_fixtures.h"
#include "test_env.h"

#include "restore/restore_run.h"
#include "restore/version_tree.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const char* kMakeArchive = R"(
import random, sys, zipfile
r = random.Random(7)
words = [("w%d" % i).encode() for i in range(5000)]
def text(size):
    out = bytearray()
    while len(out) < size:
        out += r.choice(words) + b" "
    return bytes(out[:size])
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(40):
        z.writestr("a/s%02d.txt" % i, text(r.randrange(1, 70000)))
    z.writestr("big/ahead.bin", text(17 << 20))
    z.writestr("big/streamed.txt", b"line of a long file\n" * (2 << 20))
    z.writestr("c/empty.txt", b"")
    z.writestr(zipfile.ZipInfo("c/stored.txt"), text(5000), zipfile.ZIP_STORED)
    z.writestr("c/last.txt", text(1234))
)";

class RestoreExtract : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("python3") || !HaveTool("unzip") || !HaveTool("diff"))
            GTEST_SKIP() << "python3, unzip and diff are needed";
        ASSERT_EQ(RunTool("python3", {"-c", QString::fromUtf8(kMakeArchive), archive}), 0);
        ASSERT_EQ(RunTool("unzip", {"-q", archive, "-d", sandbox.file("unzip")}), 0);
    }

    TestSandbox sandbox;
    const QString archive = sandbox.file("v.zip");
};

} // namespace

TEST_F(RestoreExtract, AWholeArchiveComesBackAsUnzipExtractsIt) {
    TRestoreRequest request;
    request.Version = ArchiveVersion(archive);
    request.ToFolder = QFile::encodeName(sandbox.file("ours")).toStdString();
    TVersionTreeCache cache;
    const TRestoreReport report = RunRestore(request, cache);
    EXPECT_TRUE(report.Ok()) << (report.Lines.empty() ? report.Problem : report.Lines.back().Problem).toStdString();
    EXPECT_EQ(report.Failed, 0);
    QString diff;
    EXPECT_EQ(RunTool("diff", {"-r", sandbox.file("unzip"), sandbox.file("ours")}, &diff), 0) << diff.toStdString();
}

TEST_F(RestoreExtract, AStoppedRestoreEndsAndLeavesOnlyWholeFiles) {
    std::atomic<bool> stop{false};
    TRestoreRequest request;
    request.Version = ArchiveVersion(archive);
    request.ToFolder = QFile::encodeName(sandbox.file("ours")).toStdString();
    request.Stop = &stop;
    request.Progress = [&](const TRestoreProgress& progress) {
        if (progress.FilesDone == 3)
            stop = true;
    };
    TVersionTreeCache cache;
    const TRestoreReport report = RunRestore(request, cache);
    EXPECT_TRUE(report.Stopped);
    int files = 0;
    for (QDirIterator it(sandbox.file("ours"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString relative = QDir(sandbox.file("ours")).relativeFilePath(path);
        EXPECT_FALSE(it.fileName().startsWith(QLatin1String(".norvane-restore-"))) << relative.toStdString();
        QFile ours(path), theirs(sandbox.file("unzip/") + relative);
        ASSERT_TRUE(ours.open(QIODevice::ReadOnly) && theirs.open(QIODevice::ReadOnly)) << relative.toStdString();
        EXPECT_TRUE(ours.readAll() == theirs.readAll()) << relative.toStdString();
        ++files;
    }
    EXPECT_GE(files, 1);
    EXPECT_LT(files, 45);
}
