// A folder archiving run counts the files and bytes of all its archives for
// the progress line; the run's totals are not known ahead.

#include "folderzip_run_support.h"

#include "run_counts_recorder.h"

namespace {

TEST_F(FolderZipRunTest, RunCountsTheFilesAndBytesOfEveryArchive) {
    WriteSource("Alpha/a.txt", QByteArray(40'000, 'a'));
    WriteSource("Alpha/deep/b.txt", QByteArray(2'000, 'b'));
    WriteSource("Beta/c.txt", QByteArray(500, 'c'));
    AgeSourceTree();
    TLumo_FolderZip& fz = MakeProfile();
    RunCountsRecorder counts(*ctx);
    Run(fz);
    ASSERT_EQ(fz.LastError(), TLumo_Error::feNone);
    EXPECT_TRUE(counts.OnlyGrew());
    EXPECT_EQ(counts.Last(), (TRunCounts{3, -1, 42'500, -1}));
}

} // namespace
