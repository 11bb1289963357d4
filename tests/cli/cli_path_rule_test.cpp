// Every path means one thing, on real folders and real runs: a settings file
// edited by hand or an imported one with a zero byte, a control character or
// a folder written around "." and ".." never has a run write beside the place
// it names, and bytes that are not UTF-8 reach the disk as the file wrote them.

#include "cli_sandbox.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const QByteArray kUid = "SNK202501020304051234";

// A sync profile with one pair, the folders given as the file's bytes.
QByteArray SyncProfile(const QByteArray& source, const QByteArray& storage) {
    return "\xEF\xBB\xBF[SyncList]\r\n" + kUid + "=Docs\r\n[" + kUid + "_st]\r\nDelToRecycle=0\r\nAutoMode=0\r\n[" +
           kUid + "]\r\nf1_1=" + source + "\r\nf2_1=" + storage + "\r\n";
}

class CliPathRule : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.writeFile("f/src1/a.txt", "source file");
        sandbox.writeFile("f/src1/deep/b.txt", "another");
        sandbox.writeFile("f/decoy/a.txt", "an unrelated file");
        ASSERT_TRUE(QDir().mkpath(sandbox.file("f/dst1")));
        ASSERT_TRUE(QDir().mkpath(sandbox.file("data")));
    }
    QByteArray Root() const { return QFile::encodeName(sandbox.path()); }
    CliOutcome Cli(const QStringList& command) const { return RunCliApart(sandbox, command); }
    QByteArray Settings() const { return sandbox.readFile("data/Backup.ini"); }

    TestSandbox sandbox;
};

TEST_F(CliPathRule, FoldersThatBreakTheRuleAreRefusedByImportAndByTheRunAlike) {
    const QByteArray source = Root() + "/f/src1/";
    const struct {
        const char* name;
        QByteArray storage;
        QString error; // what the run's error says
    } cases[] = {
        {"zero byte", Root() + QByteArray("/f/decoy\0-storage/", 18), "-storage/"},
        {"control character", Root() + "/f/decoy\x01/", "\\x01"},
        {"through a missing folder's ..", Root() + "/f/dst1/../src1/sub/", "src1"},
        {"through a missing folder's .. (2)", Root() + "/f/nothing/../src1/sub/", "src1"},
        {"repeated separators", "/" + Root() + "//f//src1/sub/", "src1"},
        {"a . inside", Root() + "/f/./src1/sub/", "src1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString decoyBefore = TreeListingWithTimes(sandbox.file("f/decoy"));
        const QString sourceBefore = TreeListingWithTimes(sandbox.file("f/src1"));
        // Imported: refused, the settings untouched byte for byte.
        sandbox.writeFile("data/Backup.ini", "\xEF\xBB\xBF[Main]\r\nLanguage=Eng\r\n");
        const QByteArray settings = Settings();
        sandbox.writeFile("import.ini", SyncProfile(source, c.storage));
        const CliOutcome imported = Cli({"import", sandbox.file("import.ini")});
        EXPECT_EQ(imported.status, 1) << imported.err.toStdString();
        EXPECT_TRUE(imported.err.contains(kUid + ": folder pair 1")) << imported.err.toStdString();
        EXPECT_EQ(Settings(), settings);
        // Written into Backup.ini by hand: the run refuses before any work.
        sandbox.writeFile("data/Backup.ini", SyncProfile(source, c.storage));
        const CliOutcome run = Cli({"run", QString::fromLatin1(kUid)});
        EXPECT_EQ(run.status, 1) << run.out.toStdString();
        EXPECT_TRUE(QString::fromUtf8(run.out).contains(c.error)) << run.out.toStdString();
        EXPECT_EQ(TreeListingWithTimes(sandbox.file("f/decoy")), decoyBefore);
        EXPECT_EQ(TreeListingWithTimes(sandbox.file("f/src1")), sourceBefore);
        EXPECT_FALSE(QFileInfo::exists(sandbox.file("f/src1/sub")));
    }
}

TEST_F(CliPathRule, AStorageFolderThroughALinkIntoTheSourceIsRefusedBeforeItExists) {
    ASSERT_EQ(::symlink(QFile::encodeName(sandbox.file("f/src1")).constData(),
                        QFile::encodeName(sandbox.file("f/link")).constData()),
              0);
    const QString before = TreeListingWithTimes(sandbox.file("f/src1"));
    sandbox.writeFile("import.ini", SyncProfile(Root() + "/f/src1/", Root() + "/f/link/sub/"));
    const CliOutcome imported = Cli({"import", sandbox.file("import.ini")});
    EXPECT_EQ(imported.status, 1);
    EXPECT_TRUE(imported.err.contains("nested")) << imported.err.toStdString();
    sandbox.writeFile("data/Backup.ini", SyncProfile(Root() + "/f/src1/", Root() + "/f/link/sub/"));
    const CliOutcome run = Cli({"run", QString::fromLatin1(kUid)});
    EXPECT_EQ(run.status, 1) << run.out.toStdString();
    EXPECT_EQ(TreeListingWithTimes(sandbox.file("f/src1")), before);
}

// The archive kinds at load: a folder archiving whose storage folder lies in
// its source only through "..", and an archive folder with a control
// character, are refused by their runs before anything is written.
TEST_F(CliPathRule, ArchiveRunsRefuseFoldersThatBreakTheRule) {
    const QByteArray folderZip = "FZP202501020304051234";
    const QByteArray zip = "ZIP202501020304051234";
    sandbox.writeFile("f/src1/project/c.txt", "a project");
    sandbox.writeFile("data/Backup.ini",
                      "\xEF\xBB\xBF[ZipFolderList]\r\n" + folderZip + "=Projects\r\n[" + folderZip +
                          "_st]\r\nFolderZip=" + Root() + "/f/src1/\r\nSaveTo=" + Root() +
                          "/f/out/../src1/archives/\r\n[ZipList]\r\n" + zip + "=Mail\r\n[" + zip +
                          "_st]\r\nFilename=Mail.zip\r\nFolder=" + Root() + "/f/zi\x02p/\r\n[" + zip + "]\r\nf_1=" +
                          Root() + "/f/src1/\r\ni_1=1\r\n");
    const QString before = TreeListingWithTimes(sandbox.file("f"));
    for (const QByteArray& uid : {folderZip, zip}) {
        SCOPED_TRACE(uid.toStdString());
        const CliOutcome run = Cli({"run", QString::fromLatin1(uid)});
        EXPECT_EQ(run.status, 1) << run.out.toStdString();
        EXPECT_EQ(TreeListingWithTimes(sandbox.file("f")), before);
    }
}

// Bytes that are not UTF-8 (a lone 0xFF, an overlong "/", Latin-1) stay the
// bytes of the folder from the imported file to the disk and back to export.
TEST_F(CliPathRule, BytesThatAreNotUtf8ReachTheDiskAsTheFileWroteThem) {
    const QByteArray storage = Root() + "/st\xff-\xc0\xaf-caf\xe9/";
    sandbox.writeFile("import.ini", SyncProfile(Root() + "/f/src1/", storage));
    const CliOutcome imported = Cli({"import", sandbox.file("import.ini")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_TRUE(Settings().contains("f2_1=" + storage + "\r\n")) << Settings().toStdString();
    const CliOutcome run = Cli({"run", QString::fromLatin1(kUid)});
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    struct stat copied {};
    EXPECT_EQ(::stat((storage + "deep/b.txt").constData(), &copied), 0);
    EXPECT_EQ(copied.st_size, 7);
    // Nothing went to the folder a replacement character would have named.
    int storages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Root().toStdString()))
        storages += entry.path().filename().native().rfind("st", 0) == 0 ? 1 : 0;
    EXPECT_EQ(storages, 1);
    const CliOutcome exported = Cli({"export", QString::fromLatin1(kUid)});
    EXPECT_TRUE(exported.out.contains("f2_1=" + storage + "\r\n")) << exported.out.toStdString();
}

TEST_F(CliPathRule, CommandLinePathsWithControlCharactersAreUsageErrors) {
    const CliOutcome dataDir = RunCliApart(sandbox, {"--data-dir", sandbox.file("da\x01ta"), "list"});
    // RunCliApart puts its own --data-dir first; the later one is the one taken.
    EXPECT_EQ(dataDir.status, 2);
    EXPECT_TRUE(dataDir.err.contains("--data-dir")) << dataDir.err.toStdString();
    const CliOutcome import = Cli({"import", sandbox.file("im\x1bport.ini")});
    EXPECT_EQ(import.status, 2);
    EXPECT_TRUE(import.err.contains("import FILE")) << import.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(sandbox.file("da\x01ta")));
}

} // namespace
