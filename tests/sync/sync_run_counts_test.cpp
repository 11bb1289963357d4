// A sync run counts the files and bytes it copies for the progress line.

#include "sync_run_support.h"

#include "run_counts_recorder.h"

namespace {

using SyncRunCounts = SyncRunTest;

TEST_F(SyncRunCounts, CopyCountsEachNewAndChangedFileAndItsBytes) {
    Write(src() + "a.bin", QByteArray(300'000, 'a'));
    Write(src() + "sub/deeper/b.bin", QByteArray(70'000, 'b'));
    Write(src() + "same.txt", "unchanged");
    Write(dst() + "same.txt", "unchanged");
    SetTime(src() + "same.txt", 5000);
    SetTime(dst() + "same.txt", 5000);
    Write(src() + "changed.txt", "new text");
    Write(dst() + "changed.txt", "old");
    TLumo_Sync& sync = MakeSync();

    RunCountsRecorder analysis(*ctx);
    RunAndWait(sync, true);
    // An analysis copies nothing and counts nothing.
    for (const TRunCounts& counts : analysis.Seen())
        EXPECT_EQ(counts, TRunCounts{});

    RunCountsRecorder run(*ctx);
    RunAndWait(sync, false);
    ASSERT_EQ(sync.LastError(), TLumo_Error::feNone);
    EXPECT_TRUE(run.OnlyGrew());
    // Three files (the folders and the unchanged file are no work of the copy).
    const qint64 bytes = 300'000 + 70'000 + 8;
    EXPECT_EQ(run.Last(), (TRunCounts{3, 3, bytes, bytes}));
}

} // namespace
