/*
 * Records the progress callbacks TZipWriter makes while it packs a folder, then checks them: how
 * many chunks a file reports, that overall progress never falls and ends at 100, that it stays at
 * 50 when every file is empty, and how the file and byte counts grow. Record pairs each overall
 * callback with the file callback just before it. So the tests only pass if every file event is
 * followed by an overall event of the same phase.
 */
#include "archive_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace archive_test;

namespace {

// One file-progress callback. overall starts at -1 and is filled in by the overall callback that
// comes next.
struct Event {
    std::string file;
    double fileProgress;
    double overall;
    TZWProgressPhase phase;
};

// Packs everything under dir/src into dir/a.zip at the given level and returns the callbacks in
// the order they came.
std::vector<Event> Record(const TempFolder& dir, int level) {
    std::vector<Event> events;
    TZipWriter writer;
    ConfigureAsEngines(writer, dir / "a.zip", dir / "src/", level);
    writer.FileMasks() = {"*.*"};
    writer.OnFileProgress = [&](TZipWriterBase&, const std::string& file, double progress, TZWProcessOperation op,
                                TZWProgressPhase phase, bool&) {
        EXPECT_EQ(op, TZWProcessOperation::poAdd);
        events.push_back({file, progress, -1, phase});
    };
    writer.OnOverallProgress = [&](TZipWriterBase&, double progress, TZWProcessOperation, TZWProgressPhase phase,
                                   bool&) {
        // ASSERT_FALSE returns only from this lambda. An overall callback with no file event
        // before it is reported and then ignored.
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().phase, phase);
        events.back().overall = progress;
    };
    WriteArchive(writer);
    return events;
}

} // namespace

TEST(ZipWriterProgress, ReportsEveryChunkAndReachesTheEnd) {
    TempFolder dir;
    // Level 1 reads 512 KiB chunks: 3 chunks for the first file.
    WriteFile(dir / "src/a.bin", RandomBytes(1'200'000, 1));
    WriteFile(dir / "src/b.txt", std::string(300'000, 'b'));
    const std::vector<Event> events = Record(dir, 1);

    int chunksOfA = 0;
    double lastOverall = 0;
    for (const Event& e : events) {
        // lastOverall starts at 0, so any event still holding -1 fails here. That also checks that
        // every file event got its overall value.
        EXPECT_GE(e.overall, lastOverall);
        lastOverall = e.overall;
        if (e.file == dir / "src/a.bin" && e.phase == TZWProgressPhase::ppProcess)
            ++chunksOfA;
    }
    // At 512 KiB per chunk, 1,200,000 bytes is 2 full chunks of 524,288 plus a last one of
    // 151,424: 3 process events.
    EXPECT_EQ(chunksOfA, 3);
    ASSERT_FALSE(events.empty());
    EXPECT_DOUBLE_EQ(events.back().overall, 100.0);
    EXPECT_DOUBLE_EQ(events.back().fileProgress, 100.0);
    // After the first file, the overall share is its size over the total.
    for (const Event& e : events) {
        if (e.file == dir / "src/a.bin" && e.phase == TZWProgressPhase::ppEnd) {
            // Both files together are 1,200,000 + 300,000 = 1,500,000 bytes, so the end of a.bin
            // should read 80.0.
            EXPECT_NEAR(e.overall, 100.0 * 1'200'000 / 1'500'000, 1e-9);
        }
    }
}

// Two empty files make a total of zero bytes. Every overall value must then be 50, not a division
// by zero.
TEST(ZipWriterProgress, EmptyTotalReportsFifty) {
    TempFolder dir;
    WriteFile(dir / "src/empty1", "");
    WriteFile(dir / "src/empty2", "");
    const std::vector<Event> events = Record(dir, 6);
    ASSERT_FALSE(events.empty());
    for (const Event& e : events)
        EXPECT_DOUBLE_EQ(e.overall, 50.0);
}

TEST(ZipWriterProgress, CountsFilesAndBytesAsTheyAreArchived) {
    TempFolder dir;
    WriteFile(dir / "src/a.bin", RandomBytes(1'200'000, 2));
    WriteFile(dir / "src/sub/b.txt", std::string(300'000, 'b'));
    WriteFile(dir / "src/sub/empty", "");
    std::vector<TZWProgressCounts> seen;
    TZipWriter writer;
    ConfigureAsEngines(writer, dir / "a.zip", dir / "src/", 1);
    writer.FileMasks() = {"*.*"};
    writer.OnOverallProgress = [&](TZipWriterBase& sender, double, TZWProcessOperation, TZWProgressPhase, bool&) {
        seen.push_back(sender.ProgressCounts());
    };
    WriteArchive(writer);

    ASSERT_FALSE(seen.empty());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].filesTotal, 3u);
        EXPECT_EQ(seen[i].bytesTotal, 1'500'000u);
        EXPECT_LE(seen[i].bytesDone, seen[i].bytesTotal);
        if (i > 0) {
            EXPECT_GE(seen[i].filesDone, seen[i - 1].filesDone);
            EXPECT_GE(seen[i].bytesDone, seen[i - 1].bytesDone);
        }
    }
    // Partway through the first file some of its bytes are counted, no file yet.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const TZWProgressCounts& c) {
        return c.filesDone == 0 && c.bytesDone > 0 && c.bytesDone < 1'200'000;
    }));
    EXPECT_EQ(seen.back().filesDone, 3u);
    EXPECT_EQ(seen.back().bytesDone, 1'500'000u);
}
