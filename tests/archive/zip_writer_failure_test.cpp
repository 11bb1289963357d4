/*
 * Checks what the writer does when sources fail or writing stops: unreadable files, special files,
 * files removed after listing, retries, an Abort answer, a stop or cancel, a missing target folder
 * and a writer destroyed while open. The fixture makes 31 small sources and an existing a.zip
 * holding "old archive". Configure records every failure the writer reports and answers it with
 * fAnswer. The tests then check, through the Python listing, which entries were written, or check
 * that the old archive is still there unchanged.
 */
#include "archive_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using namespace archive_test;

namespace {

class FailingSources : public ::testing::Test {
protected:
    void SetUp() override {
        // 30 files named a100 to a129, plus zz.txt below, make the 31 entries that the tests
        // count.
        for (int i = 0; i < 30; ++i)
            WriteFile(fDir / ("src/a" + std::to_string(100 + i) + ".txt"), "file " + std::to_string(i));
        WriteFile(fDir / "src/zz.txt", "last");
        // The existing archive lets the failing tests prove that it was neither replaced nor
        // joined by a temporary file.
        WriteFile(Archive(), "old archive");
    }

    void Configure(TZipWriter& writer) {
        ConfigureAsEngines(writer, Archive(), fDir / "src/", 6);
        writer.SetThreads(1);
        writer.FileMasks() = {"*.*"};
        // Records the full source path of each failure in order and answers fAnswer, which is
        // fxaIgnore unless a test sets another answer before writing.
        writer.OnProcessFileFailure = [this](TZipWriterBase&, const std::string& name, TZWProcessOperation, int, int,
                                             const std::string&, TZWAction& action) {
            fFailures.push_back(name);
            action = fAnswer;
        };
    }

    std::vector<std::string> Names() const {
        const PyListing listing = ListWithPython(Archive());
        EXPECT_TRUE(listing.ok) << listing.message;
        std::vector<std::string> names;
        for (const PyEntry& e : listing.entries)
            names.push_back(e.name);
        return names;
    }

    void ExpectOldArchiveAndNoTemporaryFile() const {
        EXPECT_EQ(ReadFile(Archive()), "old archive");
        // Exactly a.zip and src must remain, so any temporary file left beside them fails this
        // check.
        EXPECT_EQ(FileNamesIn(fDir / ""), (std::vector<std::string>{"a.zip", "src"}));
    }

    std::string Archive() const { return fDir / "a.zip"; }

    TempFolder fDir;
    std::vector<std::string> fFailures;
    TZWAction fAnswer = TZWAction::fxaIgnore;
};

// A source that is listed as a file but cannot be read: a link to a file of
// the kernel's whose reads fail on POSIX (root reads any ordinary file), a
// file another program holds open without sharing on Windows.
class UnreadableSource {
public:
    explicit UnreadableSource(const std::string& path) {
#ifdef _WIN32
        // CREATE_NEW with share mode 0 creates the file and holds it without sharing until the
        // destructor closes the handle, so another open of the file fails; if the path already
        // exists, Made is false.
        fHandle = ::CreateFileW(PathFromUtf8(path).wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        fMade = fHandle != INVALID_HANDLE_VALUE;
#else
        // symlink fails if the path exists, and Made then reports false.
        fMade = ::symlink("/proc/self/mem", path.c_str()) == 0;
#endif
    }
    ~UnreadableSource() {
#ifdef _WIN32
        if (fMade)
            ::CloseHandle(fHandle);
#endif
    }
    // Copying is deleted so that only one object owns the handle and closes it.
    UnreadableSource(const UnreadableSource&) = delete;
    UnreadableSource& operator=(const UnreadableSource&) = delete;
    bool Made() const { return fMade; }

private:
    bool fMade = false;
#ifdef _WIN32
    HANDLE fHandle = INVALID_HANDLE_VALUE;
#endif
};

} // namespace

TEST_F(FailingSources, UnreadableFileIsLeftOutAndTheRestIsArchived) {
    if (!HasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const UnreadableSource unreadable(fDir / "src/b-unreadable");
    ASSERT_TRUE(unreadable.Made());
    TZipWriter writer;
    Configure(writer);
    WriteArchive(writer);
    // The failure handler is asked once, and it gets the source path, not the name inside the
    // archive.
    EXPECT_EQ(fFailures, std::vector<std::string>{fDir / "src/b-unreadable"});
    ASSERT_EQ(writer.LeftOutFiles().size(), 1u);
    EXPECT_EQ(writer.LeftOutFiles()[0].reason, TZWLeftOutReason::lrUnreadable);
    const std::vector<std::string> names = Names();
    // 31 = the 30 a-files plus zz.txt; the unreadable file adds no entry.
    EXPECT_EQ(names.size(), 31u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "b-unreadable"), 0);
}

#ifndef _WIN32
// Named pipes, sockets and devices hold no data: they are skipped and listed
// as such, never asked about as failures, and never waited on.
TEST_F(FailingSources, PipesSocketsAndDevicesAreSkippedWithoutAFailure) {
    if (!HasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    // Opening a FIFO for reading blocks until something opens it for writing, so this test would
    // hang if the writer tried to read it.
    ASSERT_EQ(::mkfifo((fDir / "src/b-fifo").c_str(), 0600), 0);
    // Binding an AF_UNIX socket leaves a socket file at the path after Python exits.
    const CommandResult bound = RunCommand("python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' " +
                                           Quote(fDir / "src/c-socket"));
    ASSERT_EQ(bound.exitCode, 0) << bound.output;
    fs::create_symlink("/dev/null", fDir / "src/d-device");
    TZipWriter writer;
    Configure(writer);
    WriteArchive(writer);
    EXPECT_TRUE(fFailures.empty());
    EXPECT_TRUE(writer.LeftOutFiles().empty());
    // All three are reported as skipped, in this order; none is counted as left out or as a
    // failure.
    EXPECT_EQ(writer.SkippedFiles(),
              (std::vector<std::string>{fDir / "src/b-fifo", fDir / "src/c-socket", fDir / "src/d-device"}));
    EXPECT_EQ(Names().size(), 31u);
}
#endif

TEST_F(FailingSources, FileRemovedAfterListingIsLeftOut) {
    if (!HasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    TZipWriter writer;
    Configure(writer);
    // The first progress event comes long before the last file is opened.
    writer.OnFileProgress = [this](TZipWriterBase&, const std::string&, double, TZWProcessOperation,
                                   TZWProgressPhase, bool&) { fs::remove(fDir / "src/zz.txt"); };
    WriteArchive(writer);
    EXPECT_EQ(fFailures, std::vector<std::string>{fDir / "src/zz.txt"});
    const std::vector<std::string> names = Names();
    // 30 entries: zz.txt is gone, and the Ignore answer leaves it out.
    EXPECT_EQ(names.size(), 30u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "zz.txt"), 0);
}

TEST_F(FailingSources, RetryReadsTheFileAgain) {
    if (!HasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    TZipWriter writer;
    Configure(writer);
    // The last file goes after it was listed, and is back for the retry.
    bool removed = false;
    writer.OnFileProgress = [this, &removed](TZipWriterBase&, const std::string&, double, TZWProcessOperation,
                                             TZWProgressPhase, bool&) {
        // Once a removal succeeds, later events leave the file alone, so the copy restored for the
        // retry survives.
        if (!removed)
            removed = fs::remove(fDir / "src/zz.txt");
    };
    writer.OnProcessFileFailure = [this](TZipWriterBase&, const std::string& name, TZWProcessOperation, int, int,
                                         const std::string&, TZWAction& action) {
        fFailures.push_back(name);
        // The file must exist again before Retry is answered, or the second read would fail too.
        WriteFile(fDir / "src/zz.txt", "now it exists again");
        action = TZWAction::fxaRetry;
    };
    WriteArchive(writer);
    EXPECT_EQ(fFailures, std::vector<std::string>{fDir / "src/zz.txt"});
    const std::vector<std::string> names = Names();
    // Exactly one zz.txt entry: the retry writes the file once and leaves no partial entry.
    EXPECT_EQ(std::count(names.begin(), names.end(), "zz.txt"), 1);
}

TEST_F(FailingSources, AbortAnswerFailsAndKeepsTheOldArchive) {
    const UnreadableSource unreadable(fDir / "src/b-unreadable");
    ASSERT_TRUE(unreadable.Made());
    fAnswer = TZWAction::fxaAbort;
    TZipWriter writer;
    Configure(writer);
    // OpenArchive and AddFiles are called apart so that the Abort throw can be tied to AddFiles
    // alone.
    writer.OpenArchive();
    EXPECT_THROW(writer.AddFiles(), EZipWriterError);
    EXPECT_FALSE(writer.IsOpen());
    // CloseArchive after the failed AddFiles must neither throw nor commit anything.
    writer.CloseArchive();
    ExpectOldArchiveAndNoTemporaryFile();
}

TEST_F(FailingSources, StopLeavesNoTemporaryFileAndTheOldArchive) {
    WriteFile(fDir / "src/big.bin", RandomBytes(3'000'000, 5));
    enum class StopBy { Cancel, Flag, SplitCancel };
    for (const StopBy how : {StopBy::Cancel, StopBy::Flag, StopBy::SplitCancel}) {
        SCOPED_TRACE(static_cast<int>(how));
        std::atomic<bool> stop{false};
        TZipWriter writer;
        Configure(writer);
        writer.SetThreads(2);
        // The writer keeps a pointer to stop, which is declared before the writer and so outlives
        // it.
        writer.SetStopFlag(&stop);
        if (how == StopBy::SplitCancel) {
            writer.SetSpanningMode(TZWSpanningMode::smSplitting);
            writer.SpanningOptions().VolumeSize = TZWVolumeSize::vsCustom;
            // Volumes of 65,536 bytes make the SplitCancel case stop a split archive.
            writer.SpanningOptions().CustomVolumeSize = 65'536;
        }
        int chunks = 0;
        writer.OnOverallProgress = [&](TZipWriterBase&, double, TZWProcessOperation, TZWProgressPhase phase,
                                       bool& cancel) {
            // Only process-phase events are counted; at the 20th, Flag sets the shared atomic and
            // the other cases set the callback's cancel.
            if (phase == TZWProgressPhase::ppProcess && ++chunks == 20) {
                if (how == StopBy::Flag)
                    stop = true;
                else
                    cancel = true;
            }
        };
        writer.OpenArchive();
        EXPECT_THROW(writer.AddFiles(), EZipWriterError);
        writer.SetInMemory(false);
        writer.CloseArchive();
        ExpectOldArchiveAndNoTemporaryFile();
    }
}

TEST(ZipWriterFailure, MissingTargetFolderFailsAtOpen) {
    TempFolder dir;
    TZipWriter writer;
    writer.SetFileName(dir / "no/such/folder/a.zip");
    // A target folder that does not exist must fail at OpenArchive, not later while data is
    // written.
    EXPECT_THROW(writer.OpenArchive(), EZipWriterError);
    EXPECT_FALSE(writer.IsOpen());
}

// Only CloseArchive commits: a writer given up on keeps the previous archive.
TEST(ZipWriterFailure, DestroyingAnOpenWriterDiscardsItAndKeepsThePreviousArchive) {
    TempFolder dir;
    WriteFile(dir / "src/a.txt", "a");
    WriteFile(dir / "a.zip", "previous archive");
    {
        TZipWriter writer;
        ConfigureAsEngines(writer, dir / "a.zip", dir / "src/", 6);
        writer.FileMasks() = {"*.*"};
        writer.OpenArchive();
        writer.AddFiles();
    }
    EXPECT_EQ(FileNamesIn(dir / ""), (std::vector<std::string>{"a.zip", "src"}));
    EXPECT_EQ(ReadFile(dir / "a.zip"), "previous archive");
}
