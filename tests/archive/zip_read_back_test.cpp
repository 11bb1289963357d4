// Reading a finished archive back: good archives of every form the writer
// makes pass, and each kind of damage a failing disk or a faulty writer
// would leave is found and named by its entry.

#include "archive/winzip_aes.h"
#include "archive/zip_read_back.h"

#include "archive_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace archive_test;

namespace {

// The forms of archive the engines write.
struct Form {
    const char* label;
    int level;
    std::string password;
    bool split;
    TZip64Mode zip64;
    TZWCryptoAlgorithm method = TZWCryptoAlgorithm::caPkzipClassic;
};

// The forms with AES come last, and only where the build can write them.
const std::vector<Form>& Forms() {
    static const std::vector<Form> forms = [] {
        std::vector<Form> all{
        {"deflated", 6, "", false, TZip64Mode::zmAuto},
        {"stored", 0, "", false, TZip64Mode::zmAuto},
        {"encrypted", 6, "s3cret", false, TZip64Mode::zmAuto},
        {"encrypted stored", 0, "s3cret", false, TZip64Mode::zmAuto},
        {"split", 1, "", true, TZip64Mode::zmAuto},
        {"split encrypted", 6, "s3cret", true, TZip64Mode::zmAuto},
        {"zip64 throughout", 6, "", false, TZip64Mode::zmAlways},
        {"split zip64 throughout", 0, "", true, TZip64Mode::zmAlways},
        };
        if (archive::WinZipAesAvailable()) {
            const auto aes = TZWCryptoAlgorithm::caAES_256;
            all.push_back({"aes", 6, "s3cret", false, TZip64Mode::zmAuto, aes});
            all.push_back({"aes stored", 0, "s3cret", false, TZip64Mode::zmAuto, aes});
            all.push_back({"split aes", 1, "s3cret", true, TZip64Mode::zmAuto, aes});
            all.push_back({"aes zip64 throughout", 9, "s3cret", false, TZip64Mode::zmAlways, aes});
        }
        return all;
    }();
    return forms;
}

const Form* AesForm() {
    for (const Form& form : Forms())
        if (form.method != TZWCryptoAlgorithm::caPkzipClassic)
            return &form;
    return nullptr;
}

// Text that deflates (so an entry spans several deflate blocks) with a
// stretch of random bytes, and the same for every run.
std::string Content(int seed, std::size_t size) {
    std::string text;
    while (text.size() < size)
        text += "line " + std::to_string(text.size() * 7 + static_cast<std::size_t>(seed)) + " of the report\n";
    text.resize(size);
    return text + RandomBytes(size / 4, static_cast<unsigned>(seed));
}

// A source tree with folders, an empty file and files large enough to cross
// the segments of a split archive; the entry names in the order written.
void MakeTree(const TempFolder& dir) {
    fs::create_directories(dir / "src/docs/empty");
    WriteFile(dir / "src/docs/report.txt", Content(1, 90'000));
    WriteFile(dir / "src/docs/notes.txt", Content(2, 40'000));
    WriteFile(dir / "src/zero.bin", "");
    WriteFile(dir / "src/photo.raw", RandomBytes(150'000, 3));
    WriteFile(dir / "src/last.txt", Content(4, 70'000));
}

struct Written {
    std::vector<std::string> files;
    std::uint64_t entries = 0;
};

Written Write(const TempFolder& dir, const Form& form) {
    fs::remove_all(PathFromUtf8(dir / "out"));
    fs::create_directories(PathFromUtf8(dir / "out"));
    TZipWriter writer;
    ConfigureAsEngines(writer, dir / "out/a.zip", dir / "src/", form.level);
    writer.SetPassword(form.password);
    writer.SetEncryptionMethod(form.method);
    writer.SetZip64Mode(form.zip64);
    if (form.split)
        SetUpSplit(writer, 65'536);
    writer.FileMasks() = {"*.*"};
    WriteArchive(writer);
    return {writer.WrittenFiles(), writer.WrittenEntryCount()};
}

archive::ReadBackResult ReadBack(const Written& written, const Form& form, unsigned threads = 0) {
    archive::ReadBackRequest request;
    request.files = written.files;
    request.password = form.password;
    request.expectedEntries = written.entries;
    request.threads = threads;
    return archive::ReadBackArchive(request);
}

} // namespace

TEST(ZipReadBack, EveryFormTheWriterMakesReadsBackWhole) {
    TempFolder dir;
    MakeTree(dir);
    for (const Form& form : Forms()) {
        SCOPED_TRACE(form.label);
        const Written written = Write(dir, form);
        ASSERT_EQ(written.entries, 7u);
        if (form.split) {
            ASSERT_GE(written.files.size(), 3u) << "the data must cross segments";
        }
        for (unsigned threads : {1u, 3u}) {
            const archive::ReadBackResult result = ReadBack(written, form, threads);
            EXPECT_TRUE(result.ok) << "'" << result.entry << "': " << result.problem;
            EXPECT_EQ(result.entriesChecked, written.entries);
        }
    }
}

// A byte flipped in the data of one entry, for every form: the entry is named,
// whichever segment it lies in.
TEST(ZipReadBack, AFlippedByteInOneEntrysDataNamesThatEntry) {
    TempFolder dir;
    MakeTree(dir);
    for (const Form& form : Forms()) {
        for (const char* name : {"docs/report.txt", "photo.raw", "last.txt"}) {
            SCOPED_TRACE(std::string(form.label) + " " + name);
            const Written written = Write(dir, form);
            ASSERT_TRUE(FlipEntryDataByte(written.files, name, 40));
            const archive::ReadBackResult result = ReadBack(written, form);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.entry, name) << result.problem;
            EXPECT_FALSE(result.problem.empty());
        }
    }
}

// Damage outside the data: the local header disagreeing with the central
// directory, a wrong password, the entry count the writer reported.
TEST(ZipReadBack, HeadersPasswordAndEntryCountAreChecked) {
    TempFolder dir;
    MakeTree(dir);
    const Form& encrypted = Forms()[2];
    {
        SCOPED_TRACE("local header time changed");
        const Written written = Write(dir, Forms()[0]);
        std::string bytes = ReadFile(written.files.back());
        // The name's first occurrence is in its local header (the central
        // directory comes last), which starts 30 bytes before it; the time at offset 10.
        const std::size_t named = bytes.find("docs/notes.txt");
        ASSERT_NE(named, std::string::npos);
        ASSERT_EQ(bytes.compare(named - 30, 4, std::string("PK\x03\x04", 4)), 0);
        bytes[named - 30 + 10] = static_cast<char>(bytes[named - 30 + 10] ^ 0x01);
        WriteFile(written.files.back(), bytes);
        const archive::ReadBackResult result = ReadBack(written, Forms()[0]);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.entry, "docs/notes.txt");
        EXPECT_NE(result.problem.find("local header"), std::string::npos) << result.problem;
    }
    {
        SCOPED_TRACE("wrong password");
        const Written written = Write(dir, encrypted);
        Form wrong = encrypted;
        wrong.password = "secret";
        // The check byte of a wrong password matches once in 256 random
        // headers; the data then fails to inflate or to match its CRC-32.
        const archive::ReadBackResult result = ReadBack(written, wrong, 1);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.entry.empty()) << result.problem;
    }
    {
        SCOPED_TRACE("one entry fewer than written");
        Written written = Write(dir, Forms()[0]);
        ++written.entries;
        const archive::ReadBackResult result = ReadBack(written, Forms()[0]);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.entry.empty());
        EXPECT_NE(result.problem.find("8 were written"), std::string::npos) << result.problem;
    }
}

// The last file (a single archive, or the last segment of a split set) cut
// short: in an entry's data, in the central directory, in the end record.
// The run never takes such an archive, and the entry where it stops is named.
TEST(ZipReadBack, ACutLastFileIsFoundAndTheEntryWhereItStopsIsNamed) {
    TempFolder dir;
    MakeTree(dir);
    for (const Form& form : {Forms()[0], Forms()[2], Forms()[4], Forms()[5]}) {
        SCOPED_TRACE(form.label);
        const Written probe = Write(dir, form);
        const std::size_t size = static_cast<std::size_t>(fs::file_size(PathFromUtf8(probe.files.back())));
        for (std::size_t keep : {size - 5, size - 60, size / 2}) {
            SCOPED_TRACE(keep);
            const Written written = Write(dir, form);
            TruncateFile(written.files.back(), keep);
            const archive::ReadBackResult result = ReadBack(written, form);
            EXPECT_FALSE(result.ok);
            EXPECT_FALSE(result.entry.empty()) << result.problem;
            EXPECT_NE(result.problem.find("end records are missing"), std::string::npos) << result.problem;
        }
    }
    // A segment in the middle of a set cut short moves everything after it.
    const Written written = Write(dir, Forms()[4]);
    TruncateFile(written.files[1], 30'000);
    const archive::ReadBackResult result = ReadBack(written, Forms()[4]);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.problem.empty());
}

// An AES entry is whole only when its authentication code matches: a byte
// flipped in the code names the entry, and a wrong password is told as such
// (by the password verifier, or by the code in the rare case that the
// verifier of a wrong password matches).
TEST(ZipReadBack, AesCodesAndPasswordsAreChecked) {
    const Form* aes = AesForm();
    if (!aes)
        GTEST_SKIP() << "this build has no AES";
    TempFolder dir;
    MakeTree(dir);
    for (const char* name : {"docs/report.txt", "zero.bin", "photo.raw"}) {
        for (const std::size_t back : {std::size_t{1}, std::size_t{10}}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(back));
            const Written written = Write(dir, *aes);
            ASSERT_TRUE(FlipEntryTailByte(written.files, name, back));
            const archive::ReadBackResult result = ReadBack(written, *aes);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.entry, name);
            EXPECT_NE(result.problem.find("authentication code"), std::string::npos) << result.problem;
            EXPECT_FALSE(result.wrongPassword);
        }
    }
    const Written written = Write(dir, *aes);
    Form wrong = *aes;
    wrong.password = "s3cret ";
    const archive::ReadBackResult result = ReadBack(written, wrong, 1);
    EXPECT_FALSE(result.ok);
    ASSERT_FALSE(result.entry.empty()) << result.problem;
    EXPECT_NE(result.entry.back(), '/') << "folders are not encrypted";
    EXPECT_TRUE(result.wrongPassword || result.problem.find("authentication code") != std::string::npos)
        << result.problem;
    if (result.wrongPassword) {
        EXPECT_NE(result.problem.find("password is wrong"), std::string::npos) << result.problem;
    }
    wrong.password.clear();
    EXPECT_NE(ReadBack(written, wrong).problem.find("no password"), std::string::npos);
}

TEST(ZipReadBack, AStopEndsTheReadingWithoutAVerdict) {
    TempFolder dir;
    MakeTree(dir);
    const Written written = Write(dir, Forms()[0]);
    std::atomic<bool> stop{true};
    archive::ReadBackRequest request;
    request.files = written.files;
    request.expectedEntries = written.entries;
    request.stop = &stop;
    const archive::ReadBackResult result = archive::ReadBackArchive(request);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.stopped);
}

// Archives of other writers (data descriptors, Zip64 local fields, traditional
// encryption) read back too: the reader follows the format, not our writer.
TEST(ZipReadBack, ArchivesOfOtherWritersReadBack) {
    if (!HasTool("python3") || !HasTool("zip"))
        GTEST_SKIP() << "python3 and zip are needed (scripts/install-deps.sh installs them)";
    TempFolder dir;
    MakeTree(dir);
    const CommandResult zip =
        RunCommand("cd " + Quote(dir / "src") + " && zip -q -r -P pw " + Quote(dir / "infozip.zip") + " .");
    ASSERT_EQ(zip.exitCode, 0) << zip.output;
    archive::ReadBackRequest request;
    request.files = {dir / "infozip.zip"};
    request.password = "pw";
    request.expectedEntries = 7;
    archive::ReadBackResult result = archive::ReadBackArchive(request);
    EXPECT_TRUE(result.ok) << result.entry << ": " << result.problem;

    const CommandResult python = RunCommand(
        "python3 -c \"import zipfile,sys\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for i in range(3):\n"
        "        with z.open('s%d.txt' % i, 'w', force_zip64=True) as f: f.write(b'stream ' * 5000)\n\" " +
        Quote(dir / "python.zip"));
    ASSERT_EQ(python.exitCode, 0) << python.output;
    request.files = {dir / "python.zip"};
    request.password.clear();
    request.expectedEntries = 3;
    result = archive::ReadBackArchive(request);
    EXPECT_TRUE(result.ok) << result.entry << ": " << result.problem;
}

// 7-Zip's AES archives (its own choice of AE-1 or AE-2 per entry, stored or
// deflated) read back with their password and are refused with another.
TEST(ZipReadBack, SevenZipsAesArchivesReadBack) {
    const std::string sevenZip = SevenZipTool();
    if (sevenZip.empty() || !archive::WinZipAesAvailable())
        GTEST_SKIP() << "7-Zip (Debian package 7zip) and a build with AES are needed";
    TempFolder dir;
    MakeTree(dir);
    for (const char* level : {"-mx=0", "-mx=5"}) {
        SCOPED_TRACE(level);
        const std::string archive = dir / (std::string("seven") + level + ".zip");
        const CommandResult made = RunCommand("cd " + Quote(dir / "src") + " && " + sevenZip + " a -tzip " + level +
                                              " -mem=AES256 -ppw " + Quote(archive) + " . >/dev/null");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        archive::ReadBackRequest request;
        request.files = {archive};
        request.password = "pw";
        request.expectedEntries = 7;
        archive::ReadBackResult result = archive::ReadBackArchive(request);
        EXPECT_TRUE(result.ok) << result.entry << ": " << result.problem;
        request.password = "wp";
        request.threads = 1;
        result = archive::ReadBackArchive(request);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.entry.empty());
        EXPECT_TRUE(result.wrongPassword || result.problem.find("authentication code") != std::string::npos)
            << result.problem;
    }
}
