// The exclusion lines a sync result list offers for an entry, how exact lines
// read back, and the list's guess of which entries the profile's lines leave out.

#include "sync/result_exclusions.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct LineCase {
    const char* relativePath;
    bool isFolder;
    const char* thisEntry;
    const char* extension;
    const char* subfolder;
};

} // namespace

TEST(ResultExclusions, EachCommandAddsTheLineOfItsEntry) {
    const LineCase cases[] = {
        {"Docs/2023/report.pdf", false, "=/src//Docs/2023/report.pdf", "*.pdf", "=/src//Docs/2023/"},
        {"Docs/2023/README", false, "=/src//Docs/2023/README", "", "=/src//Docs/2023/"},
        {"Docs/2023", true, "=/src//Docs/2023/", "", "=/src//Docs/"},
        // Directly in its side's folder: no subfolder to exclude.
        {"top.txt", false, "=/src//top.txt", "*.txt", ""},
        {"notes", true, "=/src//notes/", "", ""},
        {"cfg/.profile", false, "=/src//cfg/.profile", "*.profile", "=/src//cfg/"},
        {"a.b/archive.tar.gz", false, "=/src//a.b/archive.tar.gz", "*.gz", "=/src//a.b/"},
        {"a.b/noext", false, "=/src//a.b/noext", "", "=/src//a.b/"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.relativePath);
        const QString path = QString::fromUtf8(c.relativePath);
        EXPECT_EQ(ThisEntryExclusion("/src/", path, c.isFolder), QString::fromUtf8(c.thisEntry));
        EXPECT_EQ(ExtensionExclusion(path), QString::fromUtf8(c.extension));
        EXPECT_EQ(SubfolderExclusion("/src/", path), QString::fromUtf8(c.subfolder));
        // Each exact line reads back as the entry it was made for.
        const std::optional<TExactExclusion> exact = ParseExactExclusion(QString::fromUtf8(c.thisEntry));
        ASSERT_TRUE(exact.has_value());
        EXPECT_EQ(exact->PairFolder, "/src/");
        EXPECT_EQ(exact->RelativePath, path + (c.isFolder ? "/" : ""));
    }
    // A folder given without its trailing separator names the same pair.
    EXPECT_EQ(ThisEntryExclusion("/src", "a/b.txt", false), "=/src//a/b.txt");
    EXPECT_EQ(ThisEntryExclusion("/", "a/b.txt", false), "=//a/b.txt");
}

// The exact form is taken only where the older rules left nothing out: a
// mask starting with "=" and holding two separators in a row.
TEST(ResultExclusions, OnlyLinesOfTheExactFormReadAsExact) {
    struct Case {
        const char* line;
        const char* folder; // null: not an exact line
        const char* relative;
    } const cases[] = {
        {"=/home/ann/Docs//2023/report.pdf", "/home/ann/Docs/", "2023/report.pdf"},
        {"=//top.txt", "/", "top.txt"},
        {"=/a//b//c", "/a//b/", "c"},
        {"=/a//sub/", "/a/", "sub/"},
        {"=report.pdf", nullptr, nullptr},
        {"=/a/b", nullptr, nullptr},
        {"=/a//", nullptr, nullptr},
        {"=/a///", nullptr, nullptr},
        {"/Docs/2023", nullptr, nullptr},
        {"*.pdf", nullptr, nullptr},
        {" =/a//b", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<TExactExclusion> exact = ParseExactExclusion(QString::fromUtf8(c.line));
        ASSERT_EQ(exact.has_value(), c.folder != nullptr);
        if (!exact)
            continue;
        EXPECT_EQ(exact->PairFolder, QString::fromUtf8(c.folder));
        EXPECT_EQ(exact->RelativePath, QString::fromUtf8(c.relative));
    }
}

TEST(ResultExclusions, AnExactLineGreysItsEntryOfItsSideAndNothingElse) {
    const std::optional<TResultExclusionTest> test = TResultExclusionTest::FromLines(
        {"=/src//Docs/2023/report.pdf", "=/src//Old/", "=/dst//stale.txt"});
    ASSERT_TRUE(test.has_value());
    struct Case {
        const char* root;
        const char* relative;
        bool isFolder;
        bool excluded;
    } const cases[] = {
        {"/src/", "Docs/2023/report.pdf", false, true},
        {"/src/", "Docs/2023/report.pdf.old", false, false},
        {"/src/", "Docs/2023/report", false, false},
        {"/src/", "Docs/2023/Report.pdf", false, false},
        {"/src/", "Archive/Docs/2023/report.pdf", false, false},
        {"/src/", "Docs/2023/report.pdf", true, false},
        {"/other/", "Docs/2023/report.pdf", false, false},
        {"/src/", "Old", true, true},
        {"/src/", "Old/a/b.txt", false, true},
        {"/src/", "Old", false, false},
        {"/src/", "Older/a.txt", false, false},
        {"/dst/", "stale.txt", false, true},
        {"/src/", "stale.txt", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test->Excludes(QString::fromUtf8(c.root), QString::fromUtf8(c.relative), c.isFolder), c.excluded)
            << c.root << c.relative << (c.isFolder ? "/" : "");
}

TEST(ResultExclusions, FragmentsMatchTheFullPathAndMasksTheRelativePathInAnyCase) {
    const std::optional<TResultExclusionTest> test =
        TResultExclusionTest::FromLines({"/Docs/2023", " *.PDF ", "/cache/"});
    ASSERT_TRUE(test.has_value());
    struct Case {
        const char* relative;
        bool isFolder;
        bool excluded;
    } const cases[] = {
        {"Docs/2023", true, true},
        // A line typed by hand is a plain fragment: another folder that begins alike goes too.
        {"Docs/2023old/a.txt", false, true},
        {"docs/2024/report.Pdf", false, true},
        {"docs/2024/report.pdfx", false, false},
        {"x/Cache/y.bin", false, true},
        // A folder's full path has no trailing separator here.
        {"x/cache", true, false},
        {"other/notes.txt", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test->Excludes("/src/", QString::fromUtf8(c.relative), c.isFolder), c.excluded) << c.relative;
}

TEST(ResultExclusions, AMaskSpansFoldersOfTheRelativePath) {
    const std::optional<TResultExclusionTest> test = TResultExclusionTest::FromLines({"docs*2023*"});
    ASSERT_TRUE(test.has_value());
    EXPECT_TRUE(test->Excludes("/s/", "Docs/x/2023/a", false));
    EXPECT_FALSE(test->Excludes("/s/", "Docs/x/2024/a", false));
}

TEST(ResultExclusions, ABlankLineTellsNothing) {
    EXPECT_FALSE(TResultExclusionTest::FromLines({"*.tmp", "   "}).has_value());
    const std::optional<TResultExclusionTest> none = TResultExclusionTest::FromLines({});
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->Excludes("/s/", "a", false));
}
