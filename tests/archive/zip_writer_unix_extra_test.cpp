#include "archive_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace archive_test;

namespace {

constexpr time_t kWritten = 1614834367;  // 2021-03-04 05:06:07 UTC
constexpr time_t kAccessed = 1646370367; // 2022-03-04 05:06:07 UTC

void SetTimes(const std::string& path, time_t accessed, time_t written) {
    const timespec times[2] = {{accessed, 0}, {written, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The ids of the extra fields of each entry's local and central header, as
// Python reads the raw records (zipfile keeps only the central ones).
const char kExtraIds[] = R"PY(
import struct, sys, zipfile
def ids(extra):
    out, at = [], 0
    while at + 4 <= len(extra):
        tag, size = struct.unpack('<HH', extra[at:at+4])
        out.append('%04x:%d' % (tag, size))
        at += 4 + size
    return ','.join(out)
with open(sys.argv[1], 'rb') as raw, zipfile.ZipFile(sys.argv[1]) as z:
    for info in sorted(z.infolist(), key=lambda i: i.filename):
        raw.seek(info.header_offset)
        header = raw.read(30)
        name_length, extra_length = struct.unpack('<HH', header[26:30])
        raw.seek(name_length, 1)
        print(info.filename, 'local=' + ids(raw.read(extra_length)), 'central=' + ids(info.extra))
)PY";

} // namespace

// Owner, group, last-write and last-access times travel in the Unix extra
// fields of both headers: zipinfo names the fields, Python finds them in the
// local and central headers, and unzip -X (as root) gives owners and times back.
TEST(ZipWriterUnixExtra, OwnersAndTimesReachZipinfoAndUnzip) {
    if (!HasTool("unzip") || !HasTool("zipinfo") || !HasTool("python3"))
        GTEST_SKIP() << "unzip, zipinfo and python3 are needed";
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files other owners needs root";
    TempFolder dir;
    WriteFile(dir / "src/owned.txt", "owned");
    WriteFile(dir / "src/sub/inner.txt", "inner");
    ASSERT_EQ(::chown((dir / "src/owned.txt").c_str(), 1234, 2345), 0);
    ASSERT_EQ(::chown((dir / "src/sub/inner.txt").c_str(), 4321, 5432), 0);
    SetTimes(dir / "src/owned.txt", kAccessed, kWritten);
    SetTimes(dir / "src/sub/inner.txt", kAccessed + 60, kWritten + 60);
    TZipWriter writer;
    ConfigureAsEngines(writer, dir / "a.zip", dir / "src/", 6);
    writer.FileMasks() = {"*.*"};
    WriteArchive(writer);

    const CommandResult info = RunCommand("zipinfo -v " + Quote(dir / "a.zip"));
    ASSERT_EQ(info.exitCode, 0) << info.output;
    EXPECT_NE(info.output.find("0x5455"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("0x7875"), std::string::npos) << info.output;

    const std::string script = dir / "ids.py";
    WriteFile(script, kExtraIds);
    const CommandResult ids = RunCommand("python3 " + Quote(script) + " " + Quote(dir / "a.zip"));
    ASSERT_EQ(ids.exitCode, 0) << ids.output;
    // Local: flags and both times (9 bytes); central: flags and the last write (5); the owner (11) in both.
    EXPECT_NE(ids.output.find("owned.txt local=5455:9,7875:11 central=5455:5,7875:11"), std::string::npos)
        << ids.output;
    EXPECT_NE(ids.output.find("sub/inner.txt local=5455:9,7875:11 central=5455:5,7875:11"), std::string::npos)
        << ids.output;

    const CommandResult unzip = RunCommand("unzip -X -q " + Quote(dir / "a.zip") + " -d " + Quote(dir / "out"));
    ASSERT_EQ(unzip.exitCode, 0) << unzip.output;
    struct stat owned {}, inner {};
    ASSERT_EQ(::stat((dir / "out/owned.txt").c_str(), &owned), 0);
    ASSERT_EQ(::stat((dir / "out/sub/inner.txt").c_str(), &inner), 0);
    EXPECT_EQ(owned.st_uid, 1234u);
    EXPECT_EQ(owned.st_gid, 2345u);
    EXPECT_EQ(inner.st_uid, 4321u);
    EXPECT_EQ(inner.st_gid, 5432u);
    EXPECT_EQ(owned.st_mtime, kWritten);
    EXPECT_EQ(owned.st_atime, kAccessed);
    EXPECT_EQ(inner.st_mtime, kWritten + 60);
    EXPECT_EQ(inner.st_atime, kAccessed + 60);
}
