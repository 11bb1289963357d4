// An archive backup counts the files and bytes it archives for the progress line.

#include "zip_run_support.h"

#include "run_counts_recorder.h"

#include <QDir>
#include <QFile>

namespace {

TEST_F(ZipRunTest, RunCountsTheFilesAndBytesItArchives) {
    QDir().mkpath(Source() + "sub");
    for (const auto& [name, size] : {std::pair{"a.bin", 600'000}, {"sub/b.bin", 90'000}, {"sub/c.txt", 10}}) {
        QFile file(Source() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(RandomBytes(size, 3));
    }
    TLumo_Zip& zip = MakeZip();
    RunCountsRecorder counts(*ctx);
    Run(zip);
    ASSERT_EQ(zip.LastError(), TLumo_Error::feNone);
    EXPECT_TRUE(counts.OnlyGrew());
    // With the fixture's two files of 6 and 5000 bytes.
    EXPECT_EQ(counts.Last(), (TRunCounts{5, 5, 695'016, 695'016}));
}

} // namespace
