// Paths compared as this platform's file systems compare names: here two
// names that differ only in letter case are two entries.

#include "os/path_compare.h"
#include "util/path_compare.h"

#include <gtest/gtest.h>

TEST(PathCompare, LetterCaseMakesAnotherPathHere) {
    EXPECT_FALSE(os::NamesIgnoreCase());
    EXPECT_TRUE(SamePath("/x/report.txt", "/x/report.txt"));
    EXPECT_FALSE(SamePath("/x/Report.txt", "/x/report.txt"));
    EXPECT_FALSE(SamePath(QString::fromUtf8("/x/Отчёт"), QString::fromUtf8("/x/ОТЧЁТ")));
    EXPECT_TRUE(PathStartsWith("/data/sub/", "/data/"));
    EXPECT_FALSE(PathStartsWith("/Data/sub/", "/data/"));
    EXPECT_FALSE(PathStartsWith("/data/", "/data/sub/"));
}

TEST(PathCompare, FoldersOverlapOnlyAtNameBoundaries) {
    struct Case {
        const char* a;
        const char* b;
        bool overlap;
        bool aInsideB;
    };
    const Case cases[] = {
        {"/data", "/data/", true, false},
        {"/data/sub", "/data", true, true},
        {"/data", "/data/sub/", true, false},
        {"/database", "/data", false, false},
        {"/Data/sub", "/data", false, false},
        {"/data/Sub", "/data/sub", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FoldersOverlap(c.a, c.b), c.overlap) << c.a << " " << c.b;
        EXPECT_EQ(FolderInside(c.a, c.b), c.aInsideB) << c.a << " " << c.b;
    }
}

TEST(PathCompare, NamesThatAreNotUtf8KeepTheirBytes) {
    // Two names that differ in one byte that is not UTF-8 are two paths.
    const QString a = QStringLiteral("/x/") + QChar(0xDC00 + 0xE9);
    const QString b = QStringLiteral("/x/") + QChar(0xDC00 + 0xC9);
    EXPECT_FALSE(SamePath(a, b));
    EXPECT_TRUE(SamePath(a, a));
}
