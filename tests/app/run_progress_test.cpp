// The command-line tool's progress line of a running profile: what it shows
// of the counts, the rate over the recent past and the time left.

#include "app/run_progress.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 kMb = 1024 * 1024;

TEST(RunProgress, KnownTotalsGiveTheRateAndTheTimeLeft) {
    TRunProgress progress;
    EXPECT_EQ(progress.Text("Docs", "Status: analysis"), "Docs  Status: analysis");
    progress.Take(1000, {0, 10, 0, 10 * kMb}, 0);
    EXPECT_EQ(progress.SecondsLeft(), -1);
    progress.Take(3000, {3, 10, 2 * kMb, 10 * kMb}, 20);
    EXPECT_DOUBLE_EQ(progress.Rate(), 1.0 * kMb);
    EXPECT_EQ(progress.SecondsLeft(), 8);
    EXPECT_EQ(progress.Text("Docs", "Status: copy files"),
              "Docs  Status: copy files  3/10 files  2 mb of 10 mb  1 mb/s  0:08 left");
}

TEST(RunProgress, RateFollowsTheLastSecondsOnly) {
    TRunProgress progress;
    // Fast for ten seconds, then four times slower.
    progress.Take(0, {0, -1, 0, 100 * kMb}, 0);
    progress.Take(10'000, {0, -1, 40 * kMb, 100 * kMb}, 40);
    for (qint64 ms = 11'000; ms <= 20'000; ms += 1000)
        progress.Take(ms, {0, -1, 40 * kMb + (ms - 10'000) * kMb / 1000, 100 * kMb}, 50);
    EXPECT_NEAR(progress.Rate(), 1.0 * kMb, 1.0);
    EXPECT_EQ(progress.SecondsLeft(), 50);
}

TEST(RunProgress, StalledRunAndUnknownTotalsFallBackOnThePercent) {
    TRunProgress progress;
    progress.Take(10'000, {5, -1, 3000, -1}, 10);
    progress.Take(30'000, {5, -1, 3000, -1}, 25);
    EXPECT_EQ(progress.Rate(), 0);
    // A quarter took thirty seconds: three quarters take ninety more.
    EXPECT_EQ(progress.SecondsLeft(), 90);
    EXPECT_EQ(progress.Text("Projects", "Status: archiving"), "Projects  Status: archiving  5 files  2.93 kb  1:30 left");
}

TEST(RunProgress, CountsThatGoBackStartTheRateAfresh) {
    TRunProgress progress;
    progress.Take(0, {0, 2, 0, 4 * kMb}, 0);
    progress.Take(1000, {1, 2, 3 * kMb, 4 * kMb}, 75);
    progress.Take(1100, {1, 2, 1 * kMb, 4 * kMb}, 75);
    EXPECT_EQ(progress.Rate(), 0);
    progress.Take(2100, {1, 2, 2 * kMb, 4 * kMb}, 80);
    EXPECT_DOUBLE_EQ(progress.Rate(), 1.0 * kMb);
    EXPECT_EQ(progress.SecondsLeft(), 2);
}

TEST(RunProgress, DurationsReadAsMinutesOrHours) {
    EXPECT_EQ(DurationText(0), "0:00");
    EXPECT_EQ(DurationText(59), "0:59");
    EXPECT_EQ(DurationText(61), "1:01");
    EXPECT_EQ(DurationText(3600), "1:00:00");
    EXPECT_EQ(DurationText(3725), "1:02:05");
}

} // namespace
