// AES-256 in the WinZip AE-2 form: the headers as the WinZip note lays them
// out (read by Python's zipfile), and archives that 7-Zip extracts to the
// source tree with the password and refuses without it, at every level,
// split or not, deflated in one thread or several.

#include "archive/winzip_aes.h"

#include "archive_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace archive_test;

namespace {

// Non-ASCII on purpose: the password is used as its UTF-8 bytes.
const std::string kPassword = "s3cret-пароль";

class AesArchive : public ::testing::Test {
protected:
    void SetUp() override {
        if (!archive::WinZipAesAvailable())
            GTEST_SKIP() << "this build has no AES (no OpenSSL)";
        std::string text;
        while (text.size() < 2'500'000)
            text += "line " + std::to_string(text.size()) + " of a long report that deflates well\n";
        WriteFile(fDir / "src/report.txt", text);               // several chunks at every level
        WriteFile(fDir / "src/photo.raw", RandomBytes(300'000, 5)); // hardly shrinks
        WriteFile(fDir / "src/sub/tiny.txt", "x");             // shorter than a cipher block
        WriteFile(fDir / "src/sub/empty.txt", "");
        WriteFile(fDir / "src/sub/имя файла.txt", "named in UTF-8");
        fs::create_directories(PathFromUtf8(fDir / "src/empty folder"));
    }

    std::vector<std::string> Write(int level, bool split, unsigned threads) {
        fs::remove_all(PathFromUtf8(fDir / "out"));
        fs::create_directories(PathFromUtf8(fDir / "out"));
        TZipWriter writer;
        ConfigureAsEngines(writer, Archive(), fDir / "src/", level);
        writer.SetPassword(kPassword);
        writer.SetEncryptionMethod(TZWCryptoAlgorithm::caAES_256);
        writer.SetThreads(threads);
        if (split)
            SetUpSplit(writer, 131'072);
        writer.FileMasks() = {"*.*"};
        WriteArchive(writer);
        return writer.WrittenFiles();
    }

    std::string Archive() const { return fDir / "out/aes.zip"; }

    TempFolder fDir;
};

} // namespace

// Each file entry: method 99, bit 0, CRC 0, version needed 5.1, the 0x9901
// field (AE-2, "AE", strength 3, the real method) and a salt of its own;
// folders stay plain.
TEST_F(AesArchive, HeadersFollowTheWinZipForm) {
    if (!HasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    for (const int level : {0, 6}) {
        SCOPED_TRACE(level);
        Write(level, false, 0);
        const CommandResult listing = RunCommand(
            "python3 -c " +
            Quote("import sys,zipfile,struct\n"
                  "z=zipfile.ZipFile(sys.argv[1]); f=open(sys.argv[1],'rb')\n"
                  "for i in z.infolist():\n"
                  "  aes='-'; x=i.extra\n"
                  "  while len(x)>=4:\n"
                  "    hid,n=struct.unpack('<HH',x[:4])\n"
                  "    if hid==0x9901:\n"
                  "      v,vend,s,m=struct.unpack('<H2sBH',x[4:4+n]); aes='%d:%s:%d:%d'%(v,vend.decode(),s,m)\n"
                  "    x=x[4+n:]\n"
                  "  f.seek(i.header_offset+26); nl,el=struct.unpack('<HH',f.read(4)); f.seek(nl+el,1)\n"
                  "  salt=f.read(16).hex() if i.flag_bits&1 else '-'\n"
                  "  print(i.filename, i.compress_type, i.flag_bits&1, i.CRC, i.extract_version, aes, salt, "
                  "i.compress_size-i.file_size if i.compress_type==99 and m==0 else '-', sep='|')\n") +
            " " + Quote(Archive()));
        ASSERT_EQ(listing.exitCode, 0) << listing.output;
        std::istringstream lines(listing.output);
        std::set<std::string> salts;
        int files = 0;
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> f;
            std::istringstream fields(line);
            for (std::string field; std::getline(fields, field, '|');)
                f.push_back(field);
            ASSERT_EQ(f.size(), 8u) << line;
            if (f[0].back() == '/') {
                EXPECT_EQ(f[1] + f[2] + f[5], "00-") << line;
                continue;
            }
            ++files;
            EXPECT_EQ(f[1], "99") << line;
            EXPECT_EQ(f[2], "1") << line;
            EXPECT_EQ(f[3], "0") << line;
            EXPECT_EQ(f[4], "51") << line;
            EXPECT_EQ(f[5], "2:AE:3:" + std::to_string(level == 0 ? 0 : 8)) << line;
            if (level == 0) {
                // Salt, verifier and code around data of the file's own length.
                EXPECT_EQ(f[7], "28") << line;
            }
            salts.insert(f[6]);
        }
        EXPECT_EQ(files, 5);
        EXPECT_EQ(salts.size(), 5u) << "every entry has a salt of its own";
    }
}

// 7-Zip extracts the archive to the source tree (diff -r), and refuses it
// with a wrong password.
TEST_F(AesArchive, SevenZipExtractsTheSourceTreeAndRefusesAWrongPassword) {
    const std::string sevenZip = SevenZipTool();
    if (sevenZip.empty() || !HasTool("diff"))
        GTEST_SKIP() << "7-Zip (Debian package 7zip) and diff are needed";
    struct Case {
        int level;
        bool split;
        unsigned threads;
    };
    for (const Case c : {Case{0, false, 0}, Case{1, false, 1}, Case{6, false, 0}, Case{9, false, 2},
                         Case{1, true, 0}, Case{0, true, 1}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.split ? " split" : "") + " threads " +
                     std::to_string(c.threads));
        const std::vector<std::string> files = Write(c.level, c.split, c.threads);
        if (c.split) {
            ASSERT_GE(files.size(), 3u) << "the data must cross segments";
        }
        const std::string out = fDir / "x";
        fs::remove_all(PathFromUtf8(out));
        const CommandResult extract =
            RunCommand(sevenZip + " x -y -p" + Quote(kPassword) + " -o" + Quote(out) + " " + Quote(Archive()));
        ASSERT_EQ(extract.exitCode, 0) << extract.output;
        const CommandResult diff = RunCommand("diff -r " + Quote(fDir / "src") + " " + Quote(out));
        EXPECT_EQ(diff.exitCode, 0) << diff.output;
        const CommandResult wrong = RunCommand(sevenZip + " t -pwrong " + Quote(Archive()));
        EXPECT_NE(wrong.exitCode, 0) << wrong.output;
        EXPECT_NE(wrong.output.find("Wrong password"), std::string::npos) << wrong.output;
    }
}

// 7-Zip checks the authentication code too: a byte flipped in it, or in the
// data it covers, fails 7-Zip's test of that entry.
TEST_F(AesArchive, SevenZipRefusesAnEntryWhoseCodeOrDataWasAltered) {
    const std::string sevenZip = SevenZipTool();
    if (sevenZip.empty())
        GTEST_SKIP() << "7-Zip (Debian package 7zip) is needed";
    for (const std::size_t back : {std::size_t{1}, std::size_t{10}, std::size_t{200}}) {
        SCOPED_TRACE(back);
        const std::vector<std::string> files = Write(6, false, 0);
        ASSERT_EQ(RunCommand(sevenZip + " t -p" + Quote(kPassword) + " " + Quote(Archive())).exitCode, 0);
        ASSERT_TRUE(FlipEntryTailByte(files, "photo.raw", back));
        const CommandResult test = RunCommand(sevenZip + " t -p" + Quote(kPassword) + " " + Quote(Archive()));
        EXPECT_NE(test.exitCode, 0) << test.output;
        EXPECT_NE(test.output.find("photo.raw"), std::string::npos) << test.output;
    }
}

// Slow (several GiB to compress and encrypt): run with
// --gtest_also_run_disabled_tests where the disk has about 5 GiB free.
TEST(ZipWriterAesLarge, DISABLED_FileLargerThan4GiB) {
    const std::string sevenZip = SevenZipTool();
    if (sevenZip.empty() || !archive::WinZipAesAvailable())
        GTEST_SKIP() << "7-Zip (Debian package 7zip) and a build with AES are needed";
    TempFolder dir;
    if (fs::space(dir.Path()).available < (5ull << 30))
        GTEST_SKIP() << "less than 5 GiB free for a stored archive of more than 4 GiB";
    const std::string big = dir / "src/big.bin";
    WriteFile(big, "");
    fs::resize_file(big, (4ull << 30) + 12345); // sparse zeros
    WriteFile(dir / "src/after.txt", "after the big one");
    TZipWriter writer;
    // Stored, so that the archive itself passes 4 GiB and needs Zip64 offsets too.
    ConfigureAsEngines(writer, dir / "big.zip", dir / "src/", 0);
    writer.SetPassword(kPassword);
    writer.SetEncryptionMethod(TZWCryptoAlgorithm::caAES_256);
    writer.FileMasks() = {"*.*"};
    WriteArchive(writer);
    const CommandResult test = RunCommand(sevenZip + " t -p" + Quote(kPassword) + " " + Quote(dir / "big.zip"));
    EXPECT_EQ(test.exitCode, 0) << test.output;
    const CommandResult after =
        RunCommand(sevenZip + " x -so -p" + Quote(kPassword) + " " + Quote(dir / "big.zip") + " after.txt 2>/dev/null");
    EXPECT_EQ(after.output, "after the big one");
}
