/*
 * Checks that a password with no encryption method chosen encrypts every file entry and no folder
 * entry, and that Python's zipfile, unzip and 7-Zip read the archive only with that password. The
 * fixture builds one source tree, and Write rebuilds enc.zip from it at a given level, so a test
 * can check several levels on the same files. A build without AES must refuse AES at OpenArchive
 * and leave the target folder empty.
 */
#include "archive/winzip_aes.h"

#include "archive_test_support.h"

#include <gtest/gtest.h>

using namespace archive_test;

namespace {

class EncryptedArchive : public ::testing::Test {
protected:
    void SetUp() override {
        // One file that deflates well, one of noise and one empty, the last two in a subfolder, so
        // the archive holds 4 entries: a.txt, sub/, sub/b.bin and sub/empty.txt.
        WriteFile(fDir / "src/a.txt", std::string(100000, 'a'));
        WriteFile(fDir / "src/sub/b.bin", RandomBytes(70000, 3));
        WriteFile(fDir / "src/sub/empty.txt", "");
    }

    // Each call writes enc.zip again over the last one, so the loop over levels checks a fresh
    // archive every time.
    void Write(int level) {
        TZipWriter writer;
        ConfigureAsEngines(writer, Archive(), fDir / "src/", level);
        writer.SetPassword(kPassword);
        writer.FileMasks() = {"*.*"};
        WriteArchive(writer);
    }

    std::string Archive() const { return fDir / "enc.zip"; }

    // Non-ASCII on purpose: the password is used as its UTF-8 bytes.
    const std::string kPassword = "s3cret-пароль";
    TempFolder fDir;
};

} // namespace

TEST_F(EncryptedArchive, FilesAreEncryptedFoldersAreNot) {
    if (!HasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    for (const int level : {0, 6}) {
        Write(level);
        const PyListing listing = ListWithPython(Archive(), kPassword);
        ASSERT_TRUE(listing.ok) << listing.message;
        ASSERT_EQ(listing.entries.size(), 4u);
        for (const PyEntry& e : listing.entries)
            EXPECT_EQ(e.flags & 0x1, e.name.back() == '/' ? 0 : 1) << e.name;
        EXPECT_FALSE(ListWithPython(Archive(), "wrong").ok);
    }
}

TEST_F(EncryptedArchive, UnzipAndSevenZipNeedThePassword) {
    if (!HasTool("unzip"))
        GTEST_SKIP() << "unzip is not installed (scripts/install-deps.sh installs it)";
    const std::string sevenZip = SevenZipTool();
    if (sevenZip.empty())
        GTEST_SKIP() << "neither 7z nor 7zz is installed (Debian package 7zip)";
    Write(6);
    const CommandResult unzipOk = RunCommand("unzip -t -P " + Quote(kPassword) + " " + Quote(Archive()));
    EXPECT_EQ(unzipOk.exitCode, 0) << unzipOk.output;
    const CommandResult unzipWrong = RunCommand("unzip -t -P wrong " + Quote(Archive()));
    EXPECT_NE(unzipWrong.exitCode, 0) << unzipWrong.output;
    const CommandResult sevenOk = RunCommand(sevenZip + " t -p" + Quote(kPassword) + " " + Quote(Archive()));
    EXPECT_EQ(sevenOk.exitCode, 0) << sevenOk.output;
    const CommandResult sevenWrong = RunCommand(sevenZip + " t -pwrong " + Quote(Archive()));
    EXPECT_NE(sevenWrong.exitCode, 0) << sevenWrong.output;

    const std::string out = fDir / "x";
    // Extracting and comparing the noise file checks the decrypted bytes themselves, beyond what
    // unzip -t reports.
    ASSERT_EQ(RunCommand("unzip -q -P " + Quote(kPassword) + " " + Quote(Archive()) + " -d " + Quote(out)).exitCode, 0);
    EXPECT_EQ(ReadFile(out + "/sub/b.bin"), ReadFile(fDir / "src/sub/b.bin"));
}

// A build without OpenSSL (the Windows cross build) writes no AES entries:
// it says so before anything is written.
TEST(ZipWriterEncryption, AesIsRefusedByABuildWithoutIt) {
    if (archive::WinZipAesAvailable())
        GTEST_SKIP() << "this build has AES";
    TempFolder dir;
    TZipWriter writer;
    writer.SetFileName(dir / "a.zip");
    writer.SetPassword("p");
    writer.SetEncryptionMethod(TZWCryptoAlgorithm::caAES_256);
    // The throw at OpenArchive, with an empty folder after it, shows that the refusal comes before
    // any archive or temporary file is created.
    EXPECT_THROW(writer.OpenArchive(), EZipWriterError);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}
