/*
 * Tests of local archive backup runs built on the ZipRunTest fixture: MakeZip creates a profile
 * from a file name template and a settings hook, Run executes it against the fixture clock `now`,
 * and each test then checks the target folder's names, the archive read back through ListArchive,
 * and the profile's error, result text and version records. Version checks compare the in-memory
 * FileVersionList with StoredVersions, so the two must stay equal after both good and failed runs.
 * Tests that read an archive back first skip when python3 is absent, and the clock is moved
 * between runs to give versions distinct times or ages.
 */
#include "zip_run_support.h"

#include "profiles/backup_profile.h"
#include "util/scramble.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Expands to an unbraced if, so it must stand as its own statement; an else written after it would
// bind to this if.
#define REQUIRE_PYTHON()                                                                                            \
    if (!HasTool("python3"))                                                                                        \
    GTEST_SKIP() << "python3 is not installed"

// Names and stored times (to the second) of the versions.
QStringList VersionTexts(const TFileVersionList& versions) {
    // Built as strings so the in-memory list and the stored one can be compared by name and stamp,
    // without comparing whole TFileVersion values.
    QStringList texts;
    for (const TFileVersion& v : versions)
        texts << v.Filename + " " + DateTimeToStamp(v.FileDateTime);
    return texts;
}

// Only the file name part is kept, so checks do not depend on the sandbox's absolute folder.
QStringList VersionNames(const TFileVersionList& versions) {
    QStringList names;
    for (const TFileVersion& v : versions)
        names << QFileInfo(v.Filename).fileName();
    return names;
}

TEST_F(ZipRunTest, RunWritesAValidArchiveAndRecordsTheRun) {
    REQUIRE_PYTHON();
    TLumo_Zip& zip = MakeZip();
    Run(zip);
    EXPECT_EQ(zip.LastError(), TLumo_Error::feNone);
    EXPECT_EQ(zip.LastActive(), now);
    EXPECT_EQ(zip.Operation(), TLumo_Operation::fsNone);
    EXPECT_EQ(zip.Profile()->Status(), TTaskStatus::tsNone);
    // With no subfolder in the template, the folder actually written to is the target itself.
    EXPECT_EQ(zip.RealFolder(), Target());
    EXPECT_FALSE(zip.ResultText().isEmpty());
    EXPECT_EQ(NamesIn(Target()), QStringList({"Backup.zip"}));
    const ArchiveListing listing = ListArchive(Target() + "Backup.zip");
    ASSERT_TRUE(listing.ok) << listing.message.toStdString();
    EXPECT_EQ(listing.names, QStringList({"report.txt", "sub/", "sub/notes.txt"}));
    if (HasTool("unzip")) {
        EXPECT_EQ(UnzipTest(Target() + "Backup.zip"), 0);
    }
    // The run must have queued a save of this profile, found by its UID among all requests made
    // during the test.
    const auto requests = Requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), TSaveTask{TSaveSetType::stProfile, zip.UID()}),
              requests.end());
}

TEST_F(ZipRunTest, ItemsOutsideTheFirstFolderKeepTheirPathAndNonAsciiNamesSurvive) {
    REQUIRE_PYTHON();
    sandbox.writeFile("other/plan.txt", "plan");
    // A non-ASCII file name given as UTF-8 bytes, placed in the first folder.
    sandbox.writeFile(QString::fromUtf8("src/\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt"), "ru");
    TLumo_Zip& zip = MakeZip("Backup.zip", [this](TZip_Settings& s) {
        // Items are pairs of a kind flag and a path; here "0" goes with a single file outside the
        // source folder.
        s.nValueList << "0" << sandbox.path() + "/other/plan.txt";
        // Excluding notes.txt removes sub/notes.txt, while the folder entry sub/ stays.
        s.nExcludeList << "notes.txt";
    });
    Run(zip);
    const ArchiveListing listing = ListArchive(Target() + "Backup.zip");
    ASSERT_TRUE(listing.ok) << listing.message.toStdString();
    // An item outside the first folder is stored under its absolute path minus the leading slash,
    // so "/tmp/s/other/plan.txt" would appear as "tmp/s/other/plan.txt".
    const QString planStored = QString(sandbox.path() + "/other/plan.txt").mid(1);
    QStringList expected{"report.txt", "sub/", QString::fromUtf8("\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt"),
                         planStored};
    // Sorted so the absolute path and the non-ASCII name sit where the listing's order puts them.
    expected.sort();
    EXPECT_EQ(listing.names, expected);
}

TEST_F(ZipRunTest, PasswordIsTheClearTextOfTheStoredForm) {
    REQUIRE_PYTHON();
    const QString password = QString::fromUtf8("p\xC3\xA4ss");
    TLumo_Zip& zip = MakeZip("Backup.zip", [&](TZip_Settings& s) {
        s.nPassword = password;
        // Marking the password as modified makes the profile take the text as new clear text and
        // keep only its scrambled form, which the next assertion checks.
        s.nPasswordModified = true;
    });
    ASSERT_EQ(zip.Password(), ScrambleText(password));
    Run(zip);
    const ArchiveListing good = ListArchive(Target() + "Backup.zip", password);
    EXPECT_TRUE(good.ok) << good.message.toStdString();
    // A wrong password must fail the listing, which shows the entries really are encrypted.
    EXPECT_FALSE(ListArchive(Target() + "Backup.zip", "wrong").ok);
}

TEST_F(ZipRunTest, VersionsByCountRotateOverSeveralRuns) {
    sandbox.writeFile("out/unrelated.txt", "keep");
    TLumo_Zip& zip = MakeZip("Backup.zip", [](TZip_Settings& s) {
        s.nUseVersions = true;
        s.nItemsVersions = true;
        s.nVersionsValue = 3;
    });
    // Run 0 writes Backup.zip with index 0, and runs 1 to 4 write Backup[1] to Backup[4]; keeping
    // 3 drops Backup.zip and Backup[1].
    for (int run = 0; run < 5; ++run) {
        // An hour per run (the clock counts in days) gives each version a distinct time.
        now += 1.0 / 24;
        Run(zip);
        ASSERT_EQ(zip.LastError(), TLumo_Error::feNone) << run;
    }
    EXPECT_EQ(zip.FVLastIndex(), 4);
    EXPECT_EQ(NamesIn(Target()), QStringList({"Backup[2].zip", "Backup[3].zip", "Backup[4].zip", "unrelated.txt"}));
    EXPECT_EQ(VersionNames(zip.FileVersionList()), QStringList({"Backup[2].zip", "Backup[3].zip", "Backup[4].zip"}));
    // The newest version carries the time of the last run.
    EXPECT_EQ(zip.FileVersionList().back().FileDateTime, now);
    // The stored versions must match the in-memory list after rotation.
    EXPECT_EQ(VersionTexts(StoredVersions(zip)), VersionTexts(zip.FileVersionList()));
}

TEST_F(ZipRunTest, VersionsByAgeExpireAtTheNextRun) {
    // %D puts the day of the month into the name, and with nItemsVersions off the value 2 counts
    // days rather than files.
    TLumo_Zip& zip = MakeZip("Day%D.zip", [](TZip_Settings& s) {
        s.nUseVersions = true;
        s.nItemsVersions = false;
        s.nVersionsValue = 2;
    });
    Run(zip); // 5 March, 10:00
    now += 1.0 / 24;
    Run(zip); // same day, second run
    EXPECT_EQ(NamesIn(Target()), QStringList({"Day05.zip", "Day05[1].zip"}));
    // A new day gives a new name, so its index starts over, as the next check shows.
    now = EncodeDate(2024, 3, 6) + EncodeTime(9, 0, 0, 0);
    Run(zip);
    EXPECT_EQ(NamesIn(Target()), QStringList({"Day05.zip", "Day05[1].zip", "Day06.zip"}));
    EXPECT_EQ(zip.FVLastIndex(), 0);
    // 7 March 10:30: the first archive is 48.5 hours old, the second 47.5.
    now = EncodeDate(2024, 3, 7) + EncodeTime(10, 30, 0, 0);
    Run(zip);
    // Two days are 48 hours, so only the first Day05 archive is past the limit; the other files
    // and their records stay.
    EXPECT_EQ(NamesIn(Target()), QStringList({"Day05[1].zip", "Day06.zip", "Day07.zip"}));
    EXPECT_EQ(VersionNames(StoredVersions(zip)), QStringList({"Day05[1].zip", "Day06.zip", "Day07.zip"}));
}

TEST_F(ZipRunTest, TemplateSubfolderIsCreated) {
    REQUIRE_PYTHON();
    // The %Y and %M parts become folders 2024/03 from the fixture's date, created by the run.
    TLumo_Zip& zip = MakeZip("%Y/%M/Docs.zip");
    Run(zip);
    EXPECT_EQ(zip.LastError(), TLumo_Error::feNone);
    EXPECT_TRUE(ListArchive(Target() + "2024/03/Docs.zip").ok);
    EXPECT_EQ(NamesIn(Target() + "2024/03"), QStringList({"Docs.zip"}));
}

TEST_F(ZipRunTest, WithoutVersionsASecondRunReplacesTheArchive) {
    REQUIRE_PYTHON();
    TLumo_Zip& zip = MakeZip();
    Run(zip);
    sandbox.writeFile("src/added.txt", "new");
    Run(zip);
    EXPECT_EQ(zip.LastError(), TLumo_Error::feNone);
    EXPECT_EQ(NamesIn(Target()), QStringList({"Backup.zip"}));
    EXPECT_TRUE(ListArchive(Target() + "Backup.zip").names.contains("added.txt"));
    // Without versions nothing is recorded as a version, and the second archive takes the first
    // one's name.
    EXPECT_TRUE(zip.FileVersionList().empty());
}

// The target cannot be replaced: a folder of that name, or a file marked
// read-only (no owner write permission; as root nothing else makes a file
// undeletable here).
TEST_F(ZipRunTest, TargetThatCannotBeReplacedKeepsEverything) {
    // Each case needs a fresh profile and target name, so one case's leftovers cannot feed the
    // other.
    for (const bool asFolder : {true, false}) {
        SCOPED_TRACE(asFolder ? "folder" : "read-only file");
        const QString target = Target() + (asFolder ? "Folder.zip" : "ReadOnly.zip");
        if (asFolder) {
            QDir().mkpath(target + "/inside");
        } else {
            sandbox.writeFile(target.mid(sandbox.path().size() + 1), "old archive");
            // Owner write permission is removed so that deleting the old archive fails.
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
        }
        const QStringList before = NamesIn(Target());
        TLumo_Zip& zip = MakeZip(QFileInfo(target).fileName());
        Run(zip);
        EXPECT_EQ(zip.LastError(), TLumo_Error::feDeleteTarget);
        // A zero LastActive means the run is not recorded as done.
        EXPECT_EQ(zip.LastActive(), 0);
        EXPECT_EQ(NamesIn(Target()), before);
        if (!asFolder) {
            EXPECT_EQ(sandbox.readFile(target.mid(sandbox.path().size() + 1)), "old archive");
        }
        // The exact text is checked, so any change to its wording breaks this test.
        EXPECT_EQ(zip.LastErrorText(), "Archiving completed with errors: Error deleting destination file.");
    }
}

TEST_F(ZipRunTest, FailedRunKeepsThePreviousVersionsAndIndex) {
    TLumo_Zip& zip = MakeZip("Backup.zip", [](TZip_Settings& s) {
        s.nUseVersions = true;
        s.nVersionsValue = 5;
    });
    Run(zip);
    Run(zip);
    ASSERT_EQ(NamesIn(Target()), QStringList({"Backup.zip", "Backup[1].zip"}));
    const TFileVersionList versions = zip.FileVersionList();
    ASSERT_EQ(VersionTexts(StoredVersions(zip)), VersionTexts(versions));
    ASSERT_EQ(zip.FVLastIndex(), 1);

    // The template now names a subfolder that cannot be made: a file holds its name.
    sandbox.writeFile("out/sub", "a file");
    // Settings are copied, changed and applied back, so the profile keeps its versions and index.
    TZip_Settings s = zip.GetSettings();
    s.nFilename = "sub/Backup.zip";
    zip.ApplyNewSettings(s, false);
    Run(zip);
    EXPECT_EQ(zip.LastError(), TLumo_Error::feFolderCreate);
    // The failed run must not advance the index or touch either version list.
    EXPECT_EQ(zip.FVLastIndex(), 1);
    EXPECT_EQ(zip.FileVersionList(), versions);
    EXPECT_EQ(VersionTexts(StoredVersions(zip)), VersionTexts(versions));
    EXPECT_EQ(NamesIn(Target()), QStringList({"Backup.zip", "Backup[1].zip", "sub"}));
}

TEST_F(ZipRunTest, StopWhileWritingLeavesTheOldStateAndNoTemporaryFile) {
    // 48 MiB of random data at the highest compression keep the writing going long enough to be
    // stopped mid-way.
    sandbox.writeFile("src/big.bin", RandomBytes(48 << 20, 7));
    TLumo_Zip& zip = MakeZip("Backup.zip", [](TZip_Settings& s) {
        s.nUseVersions = true;
        s.nCompression = 9;
    });
    sandbox.writeFile("out/Backup.zip", "previous archive");
    // A prior version one day old (the clock counts in days), pointing at the existing file.
    TFileVersion previous{now - 1, Target() + "Backup.zip"};
    {
        TZip_Settings s = zip.GetSettings();
        // Without this flag the given version list would not be taken over by ApplyNewSettings.
        s.nSetFileVerList = true;
        s.nFileVersionList = {previous};
        zip.ApplyNewSettings(s, false);
    }
    bool stopped = false;
    // The callback runs while the run proceeds; it aborts once, at the first visible progress.
    RunServing(zip, [&] {
        if (!stopped && zip.Progress() > 0) {
            stopped = true;
            zip.Profile()->AbortTask();
        }
    });
    ASSERT_TRUE(stopped) << "the run ended before it showed progress";
    EXPECT_EQ(zip.LastError(), TLumo_Error::feCanceledByUser);
    // A stopped run leaves index, versions, file and recorded time as before, with no temporary
    // file left.
    EXPECT_EQ(zip.FVLastIndex(), 0);
    EXPECT_EQ(zip.FileVersionList(), TFileVersionList{previous});
    EXPECT_EQ(zip.LastActive(), 0);
    EXPECT_EQ(NamesIn(Target()), QStringList({"Backup.zip"}));
    EXPECT_EQ(sandbox.readFile("out/Backup.zip"), "previous archive");
    EXPECT_EQ(zip.Operation(), TLumo_Operation::fsNone);
    EXPECT_EQ(zip.Progress(), 0);
}

TEST_F(ZipRunTest, UnreadableFilesAreLeftOutAndNamedInTheError) {
    REQUIRE_PYTHON();
    // A file whose reads fail whoever reads it (a file of the kernel's, reached
    // through a link); a pipe, which holds no data; a link that leads nowhere.
    ASSERT_EQ(::symlink("/proc/self/mem", QFile::encodeName(Source() + "unreadable.txt").constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Source() + "pipe").constData(), 0600), 0);
    ASSERT_EQ(::symlink("gone/target", QFile::encodeName(Source() + "dangling.txt").constData()), 0);
    TLumo_Zip& zip = MakeZip();
    Run(zip);
    // The archive is written, and the run says what it lacks: only the file
    // that could not be read. The pipe is counted, the link is kept.
    EXPECT_EQ(zip.LastError(), TLumo_Error::feLeftOut);
    EXPECT_TRUE(zip.LastErrorText().contains(Source() + "unreadable.txt")) << zip.LastErrorText().toStdString();
    EXPECT_FALSE(zip.LastErrorText().contains("pipe")) << zip.LastErrorText().toStdString();
    EXPECT_FALSE(zip.LastErrorText().contains("dangling")) << zip.LastErrorText().toStdString();
    // The pipe is reported only as a count in the result text, not as an error.
    EXPECT_TRUE(zip.ResultText().contains("named pipes, sockets or devices skipped (they hold no data): 1")) << zip.ResultText().toStdString();
    EXPECT_EQ(zip.LastActive(), now);
    const ArchiveListing listing = ListArchive(Target() + "Backup.zip");
    ASSERT_TRUE(listing.ok) << listing.message.toStdString();
    EXPECT_EQ(listing.names, QStringList({"dangling.txt", "report.txt", "sub/", "sub/notes.txt"}));
}

TEST_F(ZipRunTest, TargetInsideTheSourceTakesNoArchivesOrLeftoversAsData) {
    REQUIRE_PYTHON();
    // A killed run left its temporary archive, a segment and a writer file behind.
    for (const char* leftover : {"tmplumozip0.zip", "tmplumozip0.z01", "tmplumozip0.zip.~0123abcd"})
        sandbox.writeFile(QString("src/out/") + leftover, "old bytes");
    sandbox.writeFile("src/out/mine.txt", "the user's own file");
    TLumo_Zip& zip = MakeZip("Backup.zip", [this](TZip_Settings& s) {
        s.nFolder = Source() + "out/";
        s.nUseVersions = true;
        s.nVersionsValue = 5;
    });
    // Two runs, so the second archive could pick up the first one if the target were read as
    // source data.
    Run(zip);
    Run(zip);
    EXPECT_EQ(zip.LastError(), TLumo_Error::feNone) << zip.LastErrorText().toStdString();
    EXPECT_EQ(NamesIn(Source() + "out/"), QStringList({"Backup.zip", "Backup[1].zip", "mine.txt"}));
    const ArchiveListing listing = ListArchive(Source() + "out/Backup[1].zip");
    ASSERT_TRUE(listing.ok) << listing.message.toStdString();
    // The second archive holds the user's file in out/ but neither the first archive nor the
    // leftovers.
    EXPECT_EQ(listing.names, QStringList({"out/", "out/mine.txt", "report.txt", "sub/", "sub/notes.txt"}));
}

TEST_F(ZipRunTest, MissingItemIsReportedWhileTheOthersAreArchived) {
    REQUIRE_PYTHON();
    TLumo_Zip& zip = MakeZip("Backup.zip", [this](TZip_Settings& s) {
        // Two missing items, a folder with flag "1" and a file with flag "0", beside the fixture's
        // existing source.
        s.nValueList << "1" << sandbox.path() + "/gone/" << "0" << sandbox.path() + "/gone.txt";
        s.nUseVersions = true;
    });
    Run(zip);
    EXPECT_EQ(zip.LastError(), TLumo_Error::feSourceFilesFolder);
    // The text names what is missing.
    EXPECT_EQ(zip.LastErrorText(), "Archiving completed with errors: Source folder not found. " + sandbox.path() +
                                       "/gone/; " + sandbox.path() + "/gone.txt");
    EXPECT_EQ(zip.LastActive(), now);
    // The archive was still written, so one version is recorded despite the error.
    EXPECT_EQ(zip.FileVersionList().size(), 1u);
    EXPECT_TRUE(ListArchive(Target() + "Backup.zip").ok);
}

TEST_F(ZipRunTest, NothingToArchiveLeavesTheTargetAndVersionsAlone) {
    sandbox.writeFile("out/Backup.zip", "previous archive");
    TLumo_Zip& zip = MakeZip("Backup.zip", [this](TZip_Settings& s) {
        // The only item is missing, so there is nothing to archive and the old file must survive.
        s.nValueList = QStringList{"1", sandbox.path() + "/gone/"};
    });
    Run(zip);
    EXPECT_EQ(zip.LastError(), TLumo_Error::feSourceFilesFolder);
    EXPECT_EQ(zip.LastActive(), 0);
    EXPECT_EQ(NamesIn(Target()), QStringList({"Backup.zip"}));
    EXPECT_EQ(sandbox.readFile("out/Backup.zip"), "previous archive");

    // An empty item list fails with a different error, before any file is written.
    TLumo_Zip& empty = MakeZip("Empty.zip", [](TZip_Settings& s) { s.nValueList.clear(); });
    Run(empty);
    EXPECT_EQ(empty.LastError(), TLumo_Error::feSourceElements);
    EXPECT_EQ(NamesIn(Target()), QStringList({"Backup.zip"}));
}

TEST_F(ZipRunTest, MissingTargetDiskEndsTheRunAtOnce) {
    // A storage ID that matches no present disk makes the run stop before writing anything.
    TLumo_Zip& zip = MakeZip("Backup.zip", [](TZip_Settings& s) { s.nDiskStorageID = "FFFF:0000"; });
    Run(zip);
    EXPECT_EQ(zip.LastError(), TLumo_Error::feNoDisk);
    EXPECT_EQ(NamesIn(Target()), QStringList());
}

TEST_F(ZipRunTest, BreakTaskInTheBeforeScriptCancelsTheRun) {
    sandbox.writeFile("marker.txt", "after-script would delete this");
    TLumo_ProfileScript deleteMarker(TActionType::taDeleteFile);
    deleteMarker.AddValue("File", sandbox.path() + "/marker.txt");
    TLumo_Zip& zip = MakeZip();
    // A break action in the before-script cancels the run, so the after-script that would delete
    // the marker never runs.
    zip.Profile()->SetScriptLists({TLumo_ProfileScript(TActionType::taBreakTask)}, {deleteMarker}, false);
    Run(zip);
    EXPECT_EQ(zip.LastError(), TLumo_Error::feCanceledByUser);
    EXPECT_EQ(NamesIn(Target()), QStringList());
    EXPECT_TRUE(QFileInfo::exists(sandbox.path() + "/marker.txt"));
}

TEST_F(ZipRunTest, AfterScriptRunsAlsoWhenTheRunFailed) {
    sandbox.writeFile("marker.txt", "x");
    TLumo_ProfileScript deleteMarker(TActionType::taDeleteFile);
    deleteMarker.AddValue("File", sandbox.path() + "/marker.txt");
    TLumo_Zip& zip = MakeZip("Backup.zip", [](TZip_Settings& s) { s.nValueList.clear(); });
    // Only an after-script is set; it must run although the run fails for lack of items.
    zip.Profile()->SetScriptLists({}, {deleteMarker}, false);
    Run(zip);
    EXPECT_EQ(zip.LastError(), TLumo_Error::feSourceElements);
    EXPECT_FALSE(QFileInfo::exists(sandbox.path() + "/marker.txt"));
}

} // namespace

namespace {

TEST_F(ZipRunTest, SplitArchiveReplacesALargerOldSetWithLowerCaseSegments) {
    // Three files, so that no entry spreads over three segments: Info-ZIP's
    // join, the oracle below, mishandles such an entry.
    for (unsigned i = 1; i <= 3; ++i)
        sandbox.writeFile(QStringLiteral("src/big%1.bin").arg(i), RandomBytes(7 << 20, i));
    // A larger old set, including a third segment, must be fully replaced by the smaller new set.
    for (const char* old : {"out/Backup.z01", "out/Backup.z02", "out/Backup.z03", "out/Backup.zip"})
        sandbox.writeFile(old, "old set");
    TLumo_Zip& zip = MakeZip("Backup.zip", [](TZip_Settings& s) {
        s.nSpanEn = true;
        s.nSpanValue = 10;
        // Stored without compression, so three 7 MiB files fill exactly two 10 MiB segments and
        // the rest goes into Backup.zip.
        s.nCompression = 0;
    });
    Run(zip);
    ASSERT_EQ(zip.LastError(), TLumo_Error::feNone);
    EXPECT_EQ(NamesIn(Target()), QStringList({"Backup.z01", "Backup.z02", "Backup.zip"}));
    // Every segment but the last is exactly the span size, 10 << 20 bytes.
    EXPECT_EQ(QFileInfo(Target() + "Backup.z01").size(), 10 << 20);
    EXPECT_EQ(QFileInfo(Target() + "Backup.z02").size(), 10 << 20);
    if (!HasTool("zip") || !HasTool("python3"))
        GTEST_SKIP() << "Info-ZIP zip or python3 is not installed";
    const QString joined = sandbox.path() + "/joined.zip";
    // The segments are joined into one archive so the listing can read the split set.
    ASSERT_TRUE(JoinSplitArchive(Target() + "Backup.zip", joined));
    const ArchiveListing listing = ListArchive(joined);
    ASSERT_TRUE(listing.ok) << listing.message.toStdString();
    EXPECT_EQ(listing.names, QStringList({"big1.bin", "big2.bin", "big3.bin", "report.txt", "sub/", "sub/notes.txt"}));
}

} // namespace
