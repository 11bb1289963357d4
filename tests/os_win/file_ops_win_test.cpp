/*
 * Runs the Windows file-operation layer against a temporary folder with non-ASCII names. The tests
 * cover path status, a block-wise copy into a held folder that keeps times and read-only state and
 * can be stopped through a progress callback, renames with and without replacement, removal of
 * read-only trees, folder creation, and unique-file creation. Failures must carry the system error
 * code, the path concerned and the system's message.
 */
#include "archive_test_support.h"

#include "os/file_ops.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace archive_test;

namespace {

// Replaces all of the file's attributes with just the read-only one.
void SetReadOnly(const std::string& path) {
    ASSERT_TRUE(SetFileAttributesW(PathFromUtf8(path).wstring().c_str(), FILE_ATTRIBUTE_READONLY)) << path;
}

// Wine's ntdll exports wine_get_version, and a real Windows ntdll does not, so finding that export
// detects Wine.
bool RunningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Times in the file layer are counted in nanoseconds.
constexpr std::int64_t kSecond = 1'000'000'000;

} // namespace

TEST(WindowsFileOps, StatusOfFilesFoldersAndMissingPaths) {
    TempFolder dir;
    WriteFile(dir / "Файл.txt", "12345");
    WriteFile(dir / "ro.txt", "r");
    SetReadOnly(dir / "ro.txt");
    const os::PathStatus file = os::StatusOf(dir / "Файл.txt");
    EXPECT_EQ(file.kind, os::PathKind::File);
    EXPECT_EQ(file.size, 5);
    EXPECT_FALSE(file.readOnly);
    EXPECT_GT(file.modifiedNs, 0);
    EXPECT_TRUE(os::StatusOf(dir / "ro.txt").readOnly);
    // A path ending in a separator names the temporary folder itself.
    EXPECT_EQ(os::StatusOf(dir / "").kind, os::PathKind::Folder);
    EXPECT_EQ(os::StatusOf(dir / "missing").kind, os::PathKind::Missing);
    // A path below a missing folder still reports Missing rather than failing.
    EXPECT_EQ(os::StatusOf(dir / "missing/below").kind, os::PathKind::Missing);
}

TEST(WindowsFileOps, CopyIntoANewFileCarriesContentTimesAndReadOnlyState) {
    TempFolder dir;
    const std::string content = RandomBytes(3'000'000, 11);
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        const std::string source = dir / (readOnly ? "ro-Квартал.bin" : "Квартал.bin");
        WriteFile(source, content);
        // The fractional part is a multiple of 100 ns, the resolution of Windows file times, so it
        // can round-trip exactly.
        const std::int64_t modified = 1'600'000'000 * kSecond + 123'456'700;
        const std::int64_t accessed = 1'650'000'000 * kSecond;
        if (readOnly)
            SetReadOnly(source);
        fs::create_directories(dir.Path() / "out");
        // Blocks of several sizes, the same buffer reused between copies.
        for (const std::int64_t block : {std::int64_t{0}, std::int64_t{4096}, std::int64_t{1} << 21, std::int64_t{777}}) {
            // Each copy reads the source, which moves its access time.
            ASSERT_TRUE(os::SetPathTimes(source, accessed, modified));
            // The destination folder is opened afresh for each copy, and its trailing separator
            // names the folder itself.
            const os::HeldFolder out(dir / "out/");
            ASSERT_TRUE(out.ok()) << out.errorText();
            const std::string temp = dir / "out/copy.bin";
            // The option fields passed are "~tmp", the block size, and a null progress callback.
            const os::CopyReport report = os::CopyIntoFolder(source, out, "copy.bin", {"~tmp", block, nullptr});
            ASSERT_EQ(report.result, os::CopyResult::Ok) << report.errorText;
            // Before reading it back, which moves the access time.
            const os::PathStatus written = os::StatusOf(temp);
            EXPECT_EQ(written.modifiedNs, modified);
            // Wine (8.0) keeps no access time set through SetFileTime, not even the source's.
            if (!RunningUnderWine()) {
                EXPECT_EQ(written.accessedNs, accessed);
            }
            EXPECT_EQ(written.readOnly, readOnly);
            EXPECT_EQ(written.size, static_cast<std::int64_t>(content.size()));
            // The inode reported by the copy must be that of the file now standing under the
            // target name.
            EXPECT_EQ(written.inode, report.inode);
            EXPECT_EQ(ReadFile(temp), content);
            // The read-only attribute copied from the source is cleared before the file is
            // removed, so the next block size starts with an empty out folder.
            SetFileAttributesW(PathFromUtf8(temp).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
            EXPECT_TRUE(os::RemoveFile(temp));
        }
    }
}

TEST(WindowsFileOps, CopyReportsProgressAndStopsWhenAsked) {
    TempFolder dir;
    WriteFile(dir / "big.bin", RandomBytes(1'000'000, 3));
    fs::create_directories(dir.Path() / "out");
    std::vector<std::int64_t> reports;
    const os::HeldFolder out(dir / "out/");
    const os::CopyReport report = os::CopyIntoFolder(dir / "big.bin", out, "big.bin",
                                                     {"~tmp", 100'000, [&](std::int64_t done) {
                                                          reports.push_back(done);
                                                          return reports.size() < 3;
                                                      }});
    EXPECT_EQ(report.result, os::CopyResult::Stopped);
    EXPECT_EQ(reports, (std::vector<std::int64_t>{100'000, 200'000, 300'000}));
    // A stopped copy must leave nothing behind in the destination, neither under the target name
    // nor under any other.
    EXPECT_TRUE(FileNamesIn(dir / "out").empty());
}

TEST(WindowsFileOps, RenameReplacesPlainAndReadOnlyFiles) {
    TempFolder dir;
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "plain");
        WriteFile(dir / "new.txt", "new");
        WriteFile(dir / "old.txt", "old");
        if (readOnly)
            SetReadOnly(dir / "old.txt");
        // The target is replaced even when it is read-only.
        EXPECT_TRUE(os::RenameReplacing(dir / "new.txt", dir / "old.txt"));
        EXPECT_EQ(ReadFile(dir / "old.txt"), "new");
        EXPECT_EQ(os::StatusOf(dir / "new.txt").kind, os::PathKind::Missing);
    }
}

TEST(WindowsFileOps, RemoveTreeTakesReadOnlyEntries) {
    TempFolder dir;
    WriteFile(dir / "tree/a.txt", "a");
    WriteFile(dir / "tree/Папка/b.txt", "b");
    WriteFile(dir / "tree/Папка/deeper/c.txt", "c");
    SetReadOnly(dir / "tree/a.txt");
    SetReadOnly(dir / "tree/Папка/deeper/c.txt");
    // The read-only state is also put on a folder, so removal must handle a read-only folder as
    // well as read-only files.
    SetReadOnly(dir / "tree/Папка/deeper");
    EXPECT_TRUE(os::RemoveTree(dir / "tree"));
    EXPECT_EQ(os::StatusOf(dir / "tree").kind, os::PathKind::Missing);
}

TEST(WindowsFileOps, MakeFoldersAndUniqueFiles) {
    TempFolder dir;
    EXPECT_TRUE(os::MakeFolders(dir / "a/b/c"));
    EXPECT_EQ(os::StatusOf(dir / "a/b/c").kind, os::PathKind::Folder);
    // The relative part uses a backslash and may hold several levels, all created below the root.
    EXPECT_TRUE(os::MakeFoldersBelow(dir / "root", "x\\y"));
    EXPECT_EQ(os::StatusOf(dir / "root/x/y").kind, os::PathKind::Folder);
    std::string first, second;
    // The out argument receives a path that StatusOf can use directly, and each call must yield a
    // new name for the same prefix.
    ASSERT_TRUE(os::CreateUniqueFile(dir / "a/", "~u", first));
    ASSERT_TRUE(os::CreateUniqueFile(dir / "a/", "~u", second));
    EXPECT_NE(first, second);
    EXPECT_EQ(os::StatusOf(first).kind, os::PathKind::File);
}

// A failed call carries the system's error number (GetLastError), the path it
// concerned and the system's text for it.
TEST(WindowsFileOps, AFailedCallCarriesTheSystemErrorAndThePath) {
    TempFolder dir;
    WriteFile(dir / "file.txt", "x");
    const std::string missing = dir / "missing.txt";
    struct Case {
        const char* what;
        os::Status status;
        DWORD code;
        std::string path;
    } const cases[] = {
        {"a rename of nothing", os::RenameReplacing(missing, dir / "file.txt"), ERROR_FILE_NOT_FOUND,
         dir / "file.txt"},
        {"times of nothing", os::SetPathTimes(missing, kSecond, kSecond), ERROR_FILE_NOT_FOUND, missing},
        // The file standing where a parent folder must be is the path named.
        {"a folder below a file", os::MakeFolders(dir / "file.txt/sub"), ERROR_ALREADY_EXISTS, dir / "file.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.status.ok());
        EXPECT_EQ(c.status.error().path, c.path);
        // The error code is held as an int, so the DWORD constant is cast for the comparison.
        EXPECT_EQ(c.status.error().code, static_cast<int>(c.code));
        EXPECT_FALSE(c.status.error().text.empty());
    }
}

// A rename that never replaces: a file or a folder moves under a free name,
// and a taken name (file or folder) is reported, with both left as they were.
TEST(WindowsFileOps, RenameNoReplaceMovesOnlyToAFreeName) {
    TempFolder dir;
    WriteFile(dir / "Папка/inner.txt", "inner");
    WriteFile(dir / "taken.txt", "taken");
    WriteFile(dir / "file.txt", "file");
    std::string error;
    EXPECT_EQ(os::RenameNoReplace(dir / "Папка", dir / "Moved", error), os::RenameResult::Ok) << error;
    EXPECT_EQ(ReadFile(dir / "Moved/inner.txt"), "inner");
    EXPECT_EQ(os::StatusOf(dir / "Папка").kind, os::PathKind::Missing);
    // The taken name is a file here and a folder in the next call, and both give TargetExists.
    EXPECT_EQ(os::RenameNoReplace(dir / "file.txt", dir / "taken.txt", error), os::RenameResult::TargetExists);
    EXPECT_EQ(os::RenameNoReplace(dir / "file.txt", dir / "Moved", error), os::RenameResult::TargetExists);
    EXPECT_EQ(ReadFile(dir / "file.txt"), "file");
    EXPECT_EQ(ReadFile(dir / "taken.txt"), "taken");
    // A missing source is a plain failure, distinct from TargetExists, and the error text is
    // filled.
    EXPECT_EQ(os::RenameNoReplace(dir / "missing", dir / "free", error), os::RenameResult::Failed);
    EXPECT_FALSE(error.empty());
}
