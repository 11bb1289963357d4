// What happens to an item that already exists where a restored one goes, as
// a table of rules; the preview reports the same decisions and changes nothing.

#include "restore_fixtures.h"
#include "test_env.h"

#include "restore/restore_run.h"
#include "restore/version_tree.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

// The same moment as the time stamped on both archive entries in SetUp and the date ArchiveVersion
// gives every version, so the name the version's copy gets beside the file on disk is "doc
// (20240305143000).txt" as the cases expect.
const QDateTime kVersionTime(QDate(2024, 3, 5), QTime(14, 30, 0));

// One row of the rule table: the rule, which side is newer, and what the restore must report and
// leave behind for doc.txt.
struct RuleCase {
    const char* name;
    TExistingRule rule;
    bool existingIsNewer;
    TRestoreAction action;
    const char* docAfter;    // doc.txt afterwards
    bool besideMade;         // "doc (20240305143000).txt" holds the version's text
    bool inTrash;            // the text on disk went to the Trash
};

// Newer appears twice because its outcome turns on the times: with the file on disk five years
// older it replaces, with it five years newer it skips. Both keeps the file on disk and writes the
// version's text beside it; only the replacing rows send the old text to the Trash.
const RuleCase kRules[] = {
    {"Skip", TExistingRule::Skip, false, TRestoreAction::Skipped, "on disk", false, false},
    {"Both", TExistingRule::Both, false, TRestoreAction::KeptBoth, "on disk", true, false},
    {"NewerWhenOlderOnDisk", TExistingRule::Newer, false, TRestoreAction::Replaced, "from version", false, true},
    {"NewerWhenNewerOnDisk", TExistingRule::Newer, true, TRestoreAction::Skipped, "on disk", false, false},
    {"Replace", TExistingRule::Replace, true, TRestoreAction::Replaced, "from version", false, true},
};

class RestoreExisting : public ::testing::TestWithParam<RuleCase> {
protected:
    void SetUp() override {
        if (!HaveTool("python3"))
            GTEST_SKIP() << "python3 is not installed";
        // The archive holds doc.txt, which clashes with the file on disk, and new.txt, which has
        // none; both entries carry the version's time and Unix mode 0640 in their external
        // attributes, checked after the restore.
        ASSERT_EQ(RunTool("python3", {"-c",
                                      "import sys, zipfile\n"
                                      "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                                      "for name, data in (('doc.txt', b'from version'), ('new.txt', b'new')):\n"
                                      "    i = zipfile.ZipInfo(name, (2024, 3, 5, 14, 30, 0))\n"
                                      "    i.create_system = 3\n"
                                      "    i.external_attr = 0o100640 << 16\n"
                                      "    z.writestr(i, data, zipfile.ZIP_DEFLATED)\n",
                                      sandbox.file("v.zip")}),
                  0);
        sandbox.writeFile("to/doc.txt", "on disk");
    }

    // Five years either way keeps the Newer comparison far from any rounding of stored times.
    void SetDiskTime(bool newer) const {
        const QDateTime when = newer ? kVersionTime.addYears(5) : kVersionTime.addYears(-5);
        utimbuf times{when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
        ASSERT_EQ(::utime(QFile::encodeName(sandbox.file("to/doc.txt")).constData(), &times), 0);
    }

    // The Trash path below XDG_DATA_HOME where a replaced doc.txt is expected to land under its
    // own name.
    QString Trashed() const {
        return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/files/doc.txt");
    }

    // A fresh cache each call, so neither the run nor the preview inherits the other's reading of
    // the version.
    TRestoreReport Restore(TExistingRule rule, bool dryRun) const {
        TRestoreRequest request;
        request.Version = ArchiveVersion(sandbox.file("v.zip"));
        request.ToFolder = QFile::encodeName(sandbox.file("to")).toStdString();
        request.Existing = rule;
        request.DryRun = dryRun;
        TVersionTreeCache cache;
        return RunRestore(request, cache);
    }

    // No matching line reads as Failed, so a missing report line fails the check rather than
    // passing by default.
    static TRestoreAction ActionFor(const TRestoreReport& report, const QString& suffix) {
        for (const TRestoreLine& line : report.Lines)
            if (line.Path.endsWith(suffix))
                return line.Action;
        return TRestoreAction::Failed;
    }

    TestSandbox sandbox;
};

TEST_P(RestoreExisting, TheRuleDecidesAndAReplacedItemGoesToTheTrash) {
    const RuleCase& c = GetParam();
    SetDiskTime(c.existingIsNewer);
    const TRestoreReport report = Restore(c.rule, false);
    EXPECT_TRUE(report.Ok());
    // When both are kept the report line to check is the one for the copy beside, not for doc.txt.
    EXPECT_EQ(ActionFor(report, c.besideMade ? "doc (20240305143000).txt" : "doc.txt"), c.action);
    EXPECT_EQ(sandbox.readFile("to/doc.txt"), QByteArray(c.docAfter));
    const QString beside = sandbox.file("to/doc (20240305143000).txt");
    EXPECT_EQ(QFile::exists(beside), c.besideMade);
    if (c.besideMade)
        EXPECT_EQ(sandbox.readFile("to/doc (20240305143000).txt"), "from version");
    EXPECT_EQ(QFile::exists(Trashed()), c.inTrash);
    if (c.inTrash) {
        QFile trashed(Trashed());
        ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
        EXPECT_EQ(trashed.readAll(), "on disk");
    }
    // A file the version brought has its time and mode.
    const QFileInfo restored(sandbox.file("to/new.txt"));
    EXPECT_EQ(restored.lastModified(), kVersionTime);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(restored.filePath()).constData(), &st), 0);
    // Masking with 07777 drops the file type bits, so a regular file stored as 0100640 compares as
    // 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_P(RestoreExisting, ThePreviewReportsTheSameAndChangesNothing) {
    const RuleCase& c = GetParam();
    SetDiskTime(c.existingIsNewer);
    // The listing includes times, so even a touched but unchanged file would make it differ.
    const QString before = TreeListingWithTimes(sandbox.path());
    const TRestoreReport preview = Restore(c.rule, true);
    EXPECT_EQ(TreeListingWithTimes(sandbox.path()), before);
    EXPECT_EQ(sandbox.readFile("to/doc.txt"), "on disk");
    // new.txt has nothing in its way, so it is Created whatever the rule.
    EXPECT_EQ(ActionFor(preview, "new.txt"), TRestoreAction::Created);
    EXPECT_EQ(ActionFor(preview, c.besideMade ? "doc (20240305143000).txt" : "doc.txt"), c.action);
}

// Each case is named after its name field, so a failure shows which rule it was.
INSTANTIATE_TEST_SUITE_P(Rules, RestoreExisting, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
