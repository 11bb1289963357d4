// The exclusion lines of the result window's "Only this file / folder" and
// "Subfolder", on real runs of a profile with two pairs: each leaves out its
// one entry of its one pair, and the storage folders are checked with diff -r.
// Lines typed by hand keep their older, wider meaning.

#include "sync_run_support.h"

#include "sync/result_exclusions.h"
#include "util/exact_exclusion.h"

#include "tree_check.h"

#include <QRegularExpression>

namespace {

// Every entry that diff -r finds only in the source (relative to it, a
// folder's with "/"); any other difference is returned as it stands, so that
// the comparison fails on it.
QStringList OnlyInSource(const QString& source, const QString& storage) {
    QStringList only;
    static const QRegularExpression line(QStringLiteral("^Only in (.*): (.*)$"));
    for (const QString& text : TreeDifference(source, storage).split('\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch() || !(match.captured(1) + "/").startsWith(source)) {
            if (!text.startsWith(" (exit"))
                only << text;
            continue;
        }
        QString path = QDir(source).relativeFilePath(match.captured(1) + "/" + match.captured(2));
        if (QFileInfo(source + path).isDir())
            path += "/";
        only << path;
    }
    only.sort();
    return only;
}

struct ExclusionCase {
    const char* what;
    // The lines of the profile; "{A}/", "{a}/" and "{B}/" stand for the first
    // pair's source and storage folders and the second pair's source folder.
    QStringList lines;
    QStringList missingInFirst;  // source entries the first storage folder lacks
    QStringList missingInSecond; // the same for the second pair
    bool staleKept = false;      // the first storage's own stale.txt survives the run
};

} // namespace

TEST_F(SyncRunTest, AnExactLineLeavesOutItsEntryOfItsPairAndNothingElse) {
    const QString onlyThisFile = ThisEntryExclusion("{A}/", "sub/data.csv", false);
    const QString onlyThisFolder = ThisEntryExclusion("{A}/", "sub", true);
    const QString subfolder = SubfolderExclusion("{A}/", "sub/data.csv");
    const QString storageFile = ThisEntryExclusion("{a}/", "stale.txt", false);
    const QString storageSide = ThisEntryExclusion("{a}/", "sub/data.csv", false);
    const ExclusionCase cases[] = {
        {"only this file", {onlyThisFile}, {"sub/data.csv"}, {}},
        {"only this folder", {onlyThisFolder}, {"sub/"}, {}},
        {"subfolder of the entry", {subfolder}, {"sub/"}, {}},
        // A to-delete entry named by the storage folder stays there.
        {"a storage entry", {storageFile}, {}, {}, true},
        // Named by the storage side, the entry is left out on both sides of the pair.
        {"the storage side's name of a source file", {storageSide}, {"sub/data.csv"}, {}},
        {"the second pair's own line", {ThisEntryExclusion("{B}/", "sub/data.csv", false)}, {}, {"sub/data.csv"}},
        // A line for a folder that is no pair's leaves out nothing.
        {"another folder's line", {ThisEntryExclusion("/elsewhere/", "sub/data.csv", false)}, {}, {}},
        // Typed by hand, the older forms keep their meaning: a fragment found
        // anywhere in the path in any letter case, and a mask of names.
        {"a hand-typed fragment",
         {"/sub/data.csv"},
         {"SUB/data.csv", "old/sub/data.csv", "sub/Data.csv", "sub/data.csv", "sub/data.csv.old"},
         {"sub/data.csv"}},
        {"a hand-typed mask",
         {"data.csv"},
         {"SUB/data.csv", "old/sub/data.csv", "other/data.csv", "sub/Data.csv", "sub/data.csv", "subway/data.csv"},
         {"sub/data.csv"}},
    };
    int number = 0;
    for (const ExclusionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString base = sandbox.file(QStringLiteral("case%1/").arg(++number));
        const QString firstSource = base + "A/", firstStorage = base + "a/";
        const QString secondSource = base + "B/", secondStorage = base + "b/";
        // The entry, the same name in other folders, a longer name that starts
        // with it, other letter cases, and a folder whose name starts alike.
        for (const char* path : {"sub/data.csv", "sub/data.csv.old", "sub/Data.csv", "SUB/data.csv",
                                 "old/sub/data.csv", "other/data.csv", "subway/data.csv"})
            Write(firstSource + path, path);
        Write(secondSource + "sub/data.csv", "second pair");
        Write(firstStorage + "stale.txt", "only in the storage");
        QDir().mkpath(secondStorage);

        TSyncSettings settings;
        settings.nValueList << firstSource << firstStorage << secondSource << secondStorage;
        for (QString line : c.lines)
            settings.nExcludeList
                << line.replace("{A}/", firstSource).replace("{a}/", firstStorage).replace("{B}/", secondSource);
        TLumo_Sync& sync = MakeSync(settings);
        RunAndWait(sync, false);
        EXPECT_EQ(sync.LastError(), TLumo_Error::feNone);

        EXPECT_EQ(QFile::exists(firstStorage + "stale.txt"), c.staleKept);
        QFile::remove(firstStorage + "stale.txt");
        QStringList missing = c.missingInFirst;
        missing.sort();
        EXPECT_EQ(OnlyInSource(firstSource, firstStorage), missing);
        EXPECT_EQ(OnlyInSource(secondSource, secondStorage), c.missingInSecond);
    }
}

// A second "Only this file" on a name that differs only in letter case is
// another file here, and another line.
TEST_F(SyncRunTest, ExactLinesOfNamesDifferingInCaseAreBothKept) {
    TSyncSettings settings;
    settings.nExcludeList << ThisEntryExclusion(src(), "Report.txt", false)
                          << ThisEntryExclusion(src(), "report.txt", false) << "*.TMP" << "*.tmp";
    TLumo_Sync& sync = MakeSync(settings);
    EXPECT_EQ(sync.ExcludeList(),
              (QStringList{"=" + src() + "/Report.txt", "=" + src() + "/report.txt", "*.TMP"}));
    Write(src() + "Report.txt", "R");
    Write(src() + "report.txt", "r");
    Write(src() + "REPORT.txt", "kept");
    RunAndWait(sync, false);
    EXPECT_EQ(FilesBelow(dst()), QStringList{"REPORT.txt"});
}
