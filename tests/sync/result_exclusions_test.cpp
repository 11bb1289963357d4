// The exclusion lines a sync result list offers for an entry, and its guess
// of which entries the profile's lines leave out.

#include "sync/result_exclusions.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct LineCase {
    const char* relativePath;
    const char* thisEntry;
    const char* extension;
    const char* subfolder;
};

} // namespace

TEST(ResultExclusions, EachCommandAddsTheLineOfItsEntry) {
    const LineCase cases[] = {
        {"Docs/2023/report.pdf", "/Docs/2023/report.pdf", "*.pdf", "/Docs/2023/"},
        {"Docs/2023/README", "/Docs/2023/README", "", "/Docs/2023/"},
        {"Docs/2023", "/Docs/2023", "", "/Docs/"},
        // Directly in its side's folder: the separator alone would leave out everything.
        {"top.txt", "/top.txt", "*.txt", ""},
        {"notes", "/notes", "", ""},
        {"cfg/.profile", "/cfg/.profile", "*.profile", "/cfg/"},
        {"a.b/archive.tar.gz", "/a.b/archive.tar.gz", "*.gz", "/a.b/"},
        {"a.b/noext", "/a.b/noext", "", "/a.b/"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.relativePath);
        const QString path = QString::fromUtf8(c.relativePath);
        EXPECT_EQ(ThisEntryExclusion(path), QString::fromUtf8(c.thisEntry));
        EXPECT_EQ(ExtensionExclusion(path), QString::fromUtf8(c.extension));
        EXPECT_EQ(SubfolderExclusion(path), QString::fromUtf8(c.subfolder));
    }
}

TEST(ResultExclusions, FragmentsMatchTheFullPathAndMasksTheRelativePathInAnyCase) {
    const std::optional<TResultExclusionTest> test =
        TResultExclusionTest::FromLines({"/Docs/2023", " *.PDF ", "/cache/"});
    ASSERT_TRUE(test.has_value());
    struct Case {
        const char* fullPath;
        const char* relative;
        bool excluded;
    } const cases[] = {
        {"/src/Docs/2023", "Docs/2023", true},
        // The line is a plain fragment: another folder that begins alike goes too.
        {"/src/Docs/2023old/a.txt", "Docs/2023old/a.txt", true},
        {"/src/docs/2024/report.Pdf", "docs/2024/report.Pdf", true},
        {"/src/docs/2024/report.pdfx", "docs/2024/report.pdfx", false},
        {"/src/x/Cache/y.bin", "x/Cache/y.bin", true},
        // A folder's full path has no trailing separator here.
        {"/src/x/cache", "x/cache", false},
        {"/src/other/notes.txt", "other/notes.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test->Excludes(QString::fromUtf8(c.fullPath), QString::fromUtf8(c.relative)), c.excluded)
            << c.fullPath;
}

TEST(ResultExclusions, AMaskSpansFoldersOfTheRelativePath) {
    const std::optional<TResultExclusionTest> test = TResultExclusionTest::FromLines({"docs*2023*"});
    ASSERT_TRUE(test.has_value());
    EXPECT_TRUE(test->Excludes("/s/Docs/x/2023/a", "Docs/x/2023/a"));
    EXPECT_FALSE(test->Excludes("/s/Docs/x/2024/a", "Docs/x/2024/a"));
}

TEST(ResultExclusions, ABlankLineTellsNothing) {
    EXPECT_FALSE(TResultExclusionTest::FromLines({"*.tmp", "   "}).has_value());
    const std::optional<TResultExclusionTest> none = TResultExclusionTest::FromLines({});
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->Excludes("/s/a", "a"));
}
