// import and delete where the tool holds the data folder itself: profiles
// go in through the profile editor's checks, all of a file or none of it,
// and go out as the main window's Delete takes them.

#include "cli_sandbox.h"

#include "ini/ini_document.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The three UIDs of kThreeKinds, one of each profile kind.
const QString kSync = "SNK202501010000001111";
const QString kZip = "ZIP202501010000002222";
const QString kFolderZip = "FZP202501010000003333";

// One profile of each kind that passes every check.
const QByteArray kThreeKinds = "[SyncList]\r\nSNK202501010000001111=Docs\r\n"
                               "[SNK202501010000001111_st]\r\nAutoMode=0\r\nBigFileSize=500\r\n"
                               "[SNK202501010000001111]\r\nf1_1=/home/u/Docs/\r\nf2_1=/mnt/b/Docs/\r\n"
                               "[ZipList]\r\nZIP202501010000002222=Mail\r\n"
                               "[ZIP202501010000002222_st]\r\nFilename=Mail.zip\r\nFolder=/mnt/b/mail/\r\n"
                               "Compression=6\r\nLastActive=20241203103000\r\n"
                               "[ZIP202501010000002222]\r\nf_1=/home/u/Mail/\r\ni_1=1\r\n"
                               "[ZipFolderList]\r\nFZP202501010000003333=Projects\r\n"
                               "[FZP202501010000003333_st]\r\nFolderZip=/home/u/Projects/\r\n"
                               "SaveTo=/mnt/b/projects/\r\n";

// Joins UIDs with spaces, in the form ListedUIDs returns, so the two can be compared directly.
std::string Joined(const QStringList& uids) { return uids.join(' ').toStdString(); }

class CliImportDelete : public ::testing::Test {
protected:
    // Puts the fixture's five profiles, kFixtureUIDs, into the sandbox's data folder.
    void UseFixture() {
        QFile fixture(NORVANE_TEST_DATA "/settings/every_kind.ini");
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        sandbox.writeFile("data/Backup.ini", fixture.readAll());
    }
    QByteArray Settings() const { return sandbox.readFile("data/Backup.ini"); }
    // input, when given, is fed to the tool's standard input. This is how import "-" is tested.
    CliOutcome Cli(const QStringList& command, const QByteArray& input = {}) const {
        return RunCliApart(sandbox, command, input);
    }
    // Writes the file to import and returns its path.
    QString ImportFile(const QByteArray& bytes) const {
        sandbox.writeFile("import.ini", bytes);
        return sandbox.file("import.ini");
    }
    // The UIDs list prints, in its order, one space apart.
    std::string ListedUIDs() const {
        // Takes the first tab-separated field of every line list prints.
        QStringList uids;
        for (const QByteArray& line : Cli({"list"}).out.split('\n'))
            if (!line.isEmpty())
                uids << QString::fromUtf8(line.split('\t').first());
        return uids.join(' ').toStdString();
    }
    // Every section of the saved file whose name starts with the UID.
    QStringList SectionsOf(const QString& uid) const {
        // Matches by case-insensitive prefix, so the profile's own section and its _st and _Ex
        // sections are all caught.
        QStringList sections;
        for (const QString& name : IniDocument::FromBytes(Settings()).SectionNames())
            if (name.startsWith(uid, Qt::CaseInsensitive))
                sections << name;
        return sections;
    }

    TestSandbox sandbox;
};

// The fixture's profiles in their stored order, as list prints them.
const QStringList kFixtureUIDs{"FZP202401091200005555", "ZIP202401071200003333", "SNK202401051200001111",
                               "ZIP202401081200004444", "SNK202401061200002222"};

// Importing a file with two profiles adds both after the fixture's five, in the file's order.
TEST_F(CliImportDelete, FileWithTwoProfilesAddsBothAfterTheOthers) {
    UseFixture();
    // A sync profile with no _st section and a folder-zip profile. Settings left out must come
    // back as defaults.
    const QByteArray two = "[SyncList]\r\nSNK202501010000001111=Docs\r\n"
                           "[SNK202501010000001111]\r\nf1_1=/home/u/Docs/\r\nf2_1=/mnt/b/Docs/\r\n"
                           "[ZipFolderList]\r\nFZP202501010000003333=Projects\r\n"
                           "[FZP202501010000003333_st]\r\nFolderZip=/home/u/Projects/\r\nSaveTo=/mnt/b/projects/\r\n";
    const CliOutcome imported = Cli({"import", ImportFile(two)});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    // Standard output holds the added UIDs in the file's order, one per line. Standard error stays
    // empty when no UID had to change.
    EXPECT_EQ(imported.out, kSync.toUtf8() + "\n" + kFolderZip.toUtf8() + "\n");
    EXPECT_EQ(imported.err, QByteArray());

    // The new profiles come after the five already stored.
    EXPECT_EQ(ListedUIDs(), Joined(kFixtureUIDs + QStringList{kSync, kFolderZip}));
    const QByteArray list = Cli({"list"}).out;
    EXPECT_TRUE(list.endsWith(kSync.toUtf8() + "\tsync\tDocs\n" + kFolderZip.toUtf8() + "\tfolderzip\tProjects\n"))
        << list.toStdString();
    // Written as a full save writes them, the defaults filled in.
    const QByteArray sync = Cli({"export", kSync}).out;
    EXPECT_TRUE(sync.contains("[" + kSync.toUtf8() + "]\r\nf1_1=/home/u/Docs/\r\nf2_1=/mnt/b/Docs/\r\n"))
        << sync.toStdString();
    // AutoMode was not in the imported file. Export shows it as 1, the default that a full save
    // writes.
    EXPECT_TRUE(sync.contains("AutoMode=1\r\n")) << sync.toStdString();
    const QByteArray folderZip = Cli({"export", kFolderZip}).out;
    // SaveTo comes before FolderZip, the reverse of the imported file. The profile is written in
    // the save's own key order, not copied from the file.
    EXPECT_TRUE(folderZip.contains("SaveTo=/mnt/b/projects/\r\nFolderZip=/home/u/Projects/\r\n"))
        << folderZip.toStdString();
}

TEST_F(CliImportDelete, ProfileFailingACheckRefusesTheWholeFileNamingTheField) {
    // Each case makes one replacement in kThreeKinds and says which profile, field and message the
    // refusal must name.
    struct Case {
        QByteArray from, to;   // the change to the good file
        QString uid;           // the profile named
        QString field;         // the start of the field named
        QString message;
    };
    const QByteArray syncPair = "f1_1=/home/u/Docs/\r\nf2_1=/mnt/b/Docs/\r\n";
    // The cases cover paths that are empty, relative, nested or have control characters; titles of
    // spaces; missing items; and numbers that are out of range or not numbers. Examples:
    // 4294967796 is 2^32 + 500 and must be refused, not taken as 500. "5OO" has letters O.
    // LastActive month 13 is refused. Zero bytes are built with an explicit length so they stay in
    // the QByteArray. "/mnt/b/../../home/u/Docs/sub/" comes out, after "..", inside the source
    // /home/u/Docs/.
    const Case cases[] = {
        {"SNK202501010000001111=Docs", "SNK202501010000001111=   ", kSync, "title", "Invalid task title."},
        {syncPair, "", kSync, "folder pairs", "Add items for sync."},
        {"f2_1=/mnt/b/Docs/", "f2_1=mnt/b/Docs/", kSync, "folder pair 1", "Invalid folder path specified."},
        {"f2_1=/mnt/b/Docs/", "f2_1=/home/u/Docs/Backup/", kSync, "folder pair 1",
         "The folder is already in use, or it is nested in the existing one."},
        {"BigFileSize=500", "BigFileSize=5", kSync, "BigFileSize", "Incorrect value entered."},
        {"Folder=/mnt/b/mail/", "Folder=", kZip, "Folder", "Invalid folder path specified."},
        {"Filename=Mail.zip", "Filename=  ", kZip, "Filename", "Invalid file path specified."},
        {"f_1=/home/u/Mail/\r\ni_1=1\r\n", "", kZip, "elements", "Add items for backup."},
        {"Compression=6", "Compression=12", kZip, "Compression", "Incorrect value entered."},
        {"Compression=6", "Compression=six", kZip, "Compression", "Incorrect value entered."},
        {"BigFileSize=500", "BigFileSize=5OO", kSync, "BigFileSize", "Incorrect value entered."},
        {"BigFileSize=500", "BigFileSize=4294967796", kSync, "BigFileSize", "Incorrect value entered."},
        {"LastActive=20241203103000", "LastActive=20241345103000", kZip, "a time stamp", "Incorrect value entered."},
        {"FolderZip=/home/u/Projects/", "FolderZip=", kFolderZip, "FolderZip", "Invalid folder path specified."},
        {"SaveTo=/mnt/b/projects/", "SaveTo=/home/u/Projects/archives/", kFolderZip, "SaveTo",
         "The storage folder can not be located inside the archive folder."},
        // A path means one thing: no byte the system would cut it at, no
        // control character, and folders compared after "." and "..".
        {"f2_1=/mnt/b/Docs/", QByteArray("f2_1=/mnt/b/decoy\0-storage/", 27), kSync, "folder pair 1",
         "The path holds a zero byte or another control character."},
        {"f1_1=/home/u/Docs/", "f1_1=/home/u/Do\x1b[2Jcs/", kSync, "folder pair 1",
         "The path holds a zero byte or another control character."},
        {"Folder=/mnt/b/mail/", "Folder=/mnt/b/ma\til/", kZip, "Folder",
         "The path holds a zero byte or another control character."},
        {"f2_1=/mnt/b/Docs/", "f2_1=/mnt/b/../../home/u/Docs/sub/", kSync, "folder pair 1",
         "The folder is already in use, or it is nested in the existing one."},
        {"f2_1=/mnt/b/Docs/", "f2_1=//home/u/Docs/sub/", kSync, "folder pair 1",
         "The folder is already in use, or it is nested in the existing one."},
        {"f2_1=/mnt/b/Docs/", "f2_1=/home/u/./Docs//sub/", kSync, "folder pair 1",
         "The folder is already in use, or it is nested in the existing one."},
        {"SaveTo=/mnt/b/projects/", "SaveTo=/home/u/out/../Projects/archives/", kFolderZip, "SaveTo",
         "The storage folder can not be located inside the archive folder."},
        {"f_1=/home/u/Mail/", "f_1=relative/file.txt", kZip, "element 1", "Invalid file path specified."},
        {"f_1=/home/u/Mail/", QByteArray("f_1=/home/u/Ma\0il/", 18), kZip, "element 1",
         "The path holds a zero byte or another control character."},
        // Numbers out of their range, which the loader would take as the default.
        {"BigFileSize=500", "BigFileSize=500\r\nMassDeletePercent=150", kSync, "MassDeletePercent",
         "Incorrect value entered."},
        {"BigFileSize=500", "BigFileSize=500\r\nMassDeletePercent=-5", kSync, "MassDeletePercent",
         "Incorrect value entered."},
        {"BigFileSize=500", "BigFileSize=500\r\nMassDeleteMinimum=-1", kSync, "MassDeleteMinimum",
         "Incorrect value entered."},
        {"BigFileSize=500", "BigFileSize=500\r\nMassDeleteMinimum=1000000", kSync, "MassDeleteMinimum",
         "Incorrect value entered."},
        {"BigFileSize=500", "BigFileSize=500\r\nMassReplacePercent=100", kSync, "MassReplacePercent",
         "Incorrect value entered."},
        {"Compression=6", "Compression=6\r\nFVLastIndex=-1", kZip, "FVLastIndex", "Incorrect value entered."},
        // The encryption method is 0 or 1, nothing else.
        {"Compression=6", "Compression=6\r\nEncryptionMethod=2", kZip, "EncryptionMethod", "Incorrect value entered."},
        {"FolderZip=/home/u/Projects/", "FolderZip=/home/u/Projects/\r\nEncryptionMethod=aes", kFolderZip,
         "EncryptionMethod", "Incorrect value entered."},
    };
    // The fixture is loaded once, and its bytes are compared after every case.
    UseFixture();
    const QByteArray before = Settings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        // Each case starts again from the good file, so only one fault is present at a time.
        QByteArray bad = kThreeKinds;
        // If from were missing, replace would change nothing and the good file would be imported.
        ASSERT_TRUE(bad.contains(c.from));
        bad.replace(c.from, c.to);
        const QString path = ImportFile(bad);
        const CliOutcome refused = Cli({"import", path});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, QByteArray());
        const QString err = QString::fromUtf8(refused.err);
        // The error starts with "path: uid: field", has ": message" somewhere, and ends with
        // "path: nothing was imported".
        EXPECT_TRUE(err.startsWith(path + ": " + c.uid + ": " + c.field)) << err.toStdString();
        EXPECT_TRUE(err.contains(": " + c.message)) << err.toStdString();
        EXPECT_TRUE(err.endsWith(path + ": nothing was imported\n")) << err.toStdString();
        // Not one profile of the file, not one byte of the settings.
        EXPECT_EQ(Settings(), before);
    }
    // After all the refusals, list still shows just the fixture's five profiles.
    EXPECT_EQ(ListedUIDs(), Joined(kFixtureUIDs));
}

// A file with no profile, a missing file and a missing argument all leave the settings as they
// were.
TEST_F(CliImportDelete, FileWithoutAProfileOrUnreadableChangesNothing) {
    UseFixture();
    const QByteArray before = Settings();
    // A [Main] section and an _st section with no list entry hold no profile: status 1.
    const CliOutcome empty = Cli({"import", ImportFile("[Main]\r\nLanguage=Rus\r\n[SNK202501010000001111_st]\r\n")});
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(empty.err.contains("the file holds no profile")) << empty.err.toStdString();
    // A file that cannot be opened gives status 2 and is named in the error.
    const CliOutcome missing = Cli({"import", sandbox.file("no-such.ini")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.err.contains("no-such.ini")) << missing.err.toStdString();
    // import with no argument is a usage error: status 2.
    const CliOutcome usage = Cli({"import"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(Settings(), before);
}

// Files that are too large, binary, mostly zero bytes or a folder are refused, and the settings
// are untouched.
TEST_F(CliImportDelete, HostileFilesAreRefusedWithoutTouchingTheSettings) {
    UseFixture();
    const QByteArray before = Settings();
    // 4096 bytes of mixed values. Because 7919 is odd, each run of 256 holds every byte value,
    // zero and control characters among them.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 7919) % 256);
    // Each case gives an empty path to import bytes through ImportFile, or a path to import as it
    // is, plus the expected status and a text the error must contain.
    const struct {
        QString path;      // the file to import; empty: the bytes below
        QByteArray bytes;
        int status;
        QString message;
    } cases[] = {
        // Without a bound the tool would read a device for ever.
        {"/dev/zero", {}, 2, "too large"},
        {{}, binary, 1, "the file holds no profile"},
        {{}, QByteArray("\0\0[SyncList]\0\r\n\0=\0\r\n", 14), 1, "the file holds no profile"},
        {sandbox.path(), {}, 2, sandbox.path()},
    };
    for (const auto& c : cases) {
        // The bytes cases are traced by their first 16 bytes in hex, since the bytes themselves
        // are unreadable.
        SCOPED_TRACE(c.path.isEmpty() ? c.bytes.left(16).toHex().toStdString() : c.path.toStdString());
        const CliOutcome refused = Cli({"import", c.path.isEmpty() ? ImportFile(c.bytes) : c.path});
        // Refusals of the file itself, such as /dev/zero being too large or a folder, give status
        // 2. Readable files without a profile give 1.
        EXPECT_EQ(refused.status, c.status) << refused.err.toStdString();
        EXPECT_EQ(refused.out, QByteArray());
        EXPECT_TRUE(QString::fromUtf8(refused.err).contains(c.message)) << refused.err.toStdString();
        EXPECT_EQ(Settings(), before);
    }
}

// A UID already stored, the same UID twice in one file, and a key that is no UID each get a fresh
// UID, and the tool reports every change.
TEST_F(CliImportDelete, UidInUseOrMalformedGetsANewOneAndTheToolSaysWhich) {
    UseFixture();
    const QString taken = "SNK202401051200001111";
    // The stored profile's export is kept to show later that the import left it alone.
    const QByteArray before = Cli({"export", taken}).out;
    // The same UID twice in the file, and a key that is no UID of its kind.
    const QByteArray file = "[SyncList]\r\n" + taken.toUtf8() + "=Copy\r\n[" + taken.toUtf8() +
                            "]\r\nf1_1=/home/u/A/\r\nf2_1=/mnt/b/A/\r\n"
                            "[ZipFolderList]\r\n" + taken.toUtf8() + "=Folders\r\nMyProjects=Mine\r\n"
                            "[" + taken.toUtf8() + "_st]\r\nFolderZip=/home/u/P/\r\nSaveTo=/mnt/b/P/\r\n"
                            "[MyProjects_st]\r\nFolderZip=/home/u/Q/\r\nSaveTo=/mnt/b/Q/\r\n";
    // The file uses taken for a sync profile and again for a folder-zip profile. MyProjects is a
    // key of no UID form.
    const CliOutcome imported = Cli({"import", ImportFile(file)});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    // Three profiles are added in the file's order: the sync profile, then the two folder-zip
    // ones.
    const QStringList added = QString::fromUtf8(imported.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(added.size(), 3);
    // A new UID is the kind's prefix followed by 18 digits.
    const QRegularExpression sync("^SNK\\d{18}$"), folderZip("^FZP\\d{18}$");
    EXPECT_TRUE(sync.match(added[0]).hasMatch()) << added[0].toStdString();
    EXPECT_TRUE(folderZip.match(added[1]).hasMatch()) << added[1].toStdString();
    EXPECT_TRUE(folderZip.match(added[2]).hasMatch()) << added[2].toStdString();
    // The three new UIDs differ from each other and from taken.
    EXPECT_EQ(QSet<QString>(added.begin(), added.end()).size(), 3);
    EXPECT_FALSE(added.contains(taken));
    for (const QString& uid : added)
        EXPECT_TRUE(imported.err.contains(" was added as " + uid.toUtf8())) << imported.err.toStdString();

    // The profile that had the UID is as it was; the copies read their own sections.
    EXPECT_EQ(Cli({"export", taken}).out, before);
    // The sync copy read the [taken] section of the file, and the MyProjects copy read
    // [MyProjects_st]. The new UIDs did not make their sections get lost.
    EXPECT_TRUE(Cli({"export", added[0]}).out.contains("f1_1=/home/u/A/\r\n"));
    EXPECT_TRUE(Cli({"export", added[2]}).out.contains("FolderZip=/home/u/Q/\r\n"));
    // The three copies are listed after the fixture's profiles, in the order import printed them.
    EXPECT_EQ(ListedUIDs(), Joined(kFixtureUIDs + added));
}

// For every profile kind, exporting, deleting and importing again gives back the same UID and a
// byte-for-byte identical export.
TEST_F(CliImportDelete, ExportDeleteImportGivesBackEveryKindAsItWas) {
    UseFixture();
    for (const QString& uid : kFixtureUIDs) {
        SCOPED_TRACE(uid.toStdString());
        // With its password: without, an archive profile would come back marked as having one it cannot find.
        const CliOutcome exported = Cli({"export", "--with-password", uid});
        // The export is kept as the file to import after the delete.
        ASSERT_EQ(exported.status, 0);
        const QString path = ImportFile(exported.out);

        // Delete removes every section whose name starts with the UID, and the profile leaves the
        // list.
        const CliOutcome deleted = Cli({"delete", uid});
        ASSERT_EQ(deleted.status, 0) << deleted.err.toStdString();
        EXPECT_EQ(SectionsOf(uid).join(' ').toStdString(), "");
        EXPECT_EQ(ListedUIDs().find(uid.toStdString()), std::string::npos);

        const CliOutcome imported = Cli({"import", path});
        ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
        // The UID is free again after the delete, so the import keeps it and prints only it.
        EXPECT_EQ(imported.out, uid.toUtf8() + "\n");
        EXPECT_EQ(Cli({"export", "--with-password", uid}).out, exported.out);
    }
    // Deleting took the profiles' schedule entries with them; the import does not bring them back.
    EXPECT_FALSE(Settings().contains("=SNK202401051200001111\r\n"));
    EXPECT_FALSE(Settings().contains("=ZIP202401071200003333\r\n"));
}

// One unknown UID among those given refuses the whole delete. Two known ones are deleted together.
TEST_F(CliImportDelete, DeleteOfAnUnknownUidDeletesNothing) {
    UseFixture();
    const QByteArray before = Settings();
    // The known first UID is not deleted either: status 2, this exact message, and unchanged
    // settings.
    const CliOutcome unknown = Cli({"delete", kFixtureUIDs[0], "SNK000"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, QByteArray("unknown profile UID: SNK000\n"));
    EXPECT_EQ(Settings(), before);
    // delete with no UID is a usage error.
    EXPECT_EQ(Cli({"delete"}).status, 2);

    // Both profiles and all their sections go. The other three keep their order.
    const CliOutcome two = Cli({"delete", kFixtureUIDs[1], kFixtureUIDs[3]});
    EXPECT_EQ(two.status, 0) << two.err.toStdString();
    EXPECT_EQ(ListedUIDs(), Joined({kFixtureUIDs[0], kFixtureUIDs[2], kFixtureUIDs[4]}));
    EXPECT_TRUE(SectionsOf(kFixtureUIDs[1]).isEmpty());
    EXPECT_TRUE(SectionsOf(kFixtureUIDs[3]).isEmpty());
}

// Importing from standard input ("-") into a data folder that has no Backup.ini yet adds all three
// profiles in the file's order and keeps LastActive as given.
TEST_F(CliImportDelete, ImportFromStandardInputIntoAFolderWithoutSettings) {
    const CliOutcome imported = Cli({"import", "-"}, kThreeKinds);
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, (kSync + "\n" + kZip + "\n" + kFolderZip + "\n").toUtf8());
    EXPECT_EQ(ListedUIDs(), Joined({kSync, kZip, kFolderZip}));
    EXPECT_TRUE(Cli({"export", kZip}).out.contains("LastActive=20241203103000\r\n"));
}

} // namespace
