// A whole archive restored gives what unzip extracts, whatever way each
// entry is read: small ones inflated ahead on the second thread, one too
// large to hold ahead, one too large to inflate in one call (streamed),
// stored, empty, and a small one after the large ones, in the order written.

#include "restore_fixtures.h"
#include "test_env.h"

#include "restore/restore_run.h"
#include "restore/version_tree.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(RestoreExtract, AWholeArchiveComesBackAsUnzipExtractsIt) {
    if (!HaveTool("python3") || !HaveTool("unzip") || !HaveTool("diff"))
        GTEST_SKIP() << "python3, unzip and diff are needed";
    TestSandbox sandbox;
    const QString archive = sandbox.file("v.zip");
    const char* script = R"(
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
    ASSERT_EQ(RunTool("python3", {"-c", QString::fromUtf8(script), archive}), 0);
    ASSERT_EQ(RunTool("unzip", {"-q", archive, "-d", sandbox.file("unzip")}), 0);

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
