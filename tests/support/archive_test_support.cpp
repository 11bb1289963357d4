/*
 * Helpers for the archive tests. They provide a self-removing temporary folder, UTF-8 path
 * conversion and byte-exact file I/O, damage to a written archive by flipping a byte found through
 * its local file header, and file time setting. RunCommand underlies HasTool, SevenZipTool and
 * ListWithPython. On Windows it runs nothing and HasTool reports false, so archives there leave
 * through ExportForExternalReaders together with name, CRC and size lists. ConfigureAsEngines and
 * SetUpSplit set a TZipWriter's options, and WriteArchive drives it through open, add and close.
 */
#include "archive_test_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif

namespace archive_test {

TempFolder::TempFolder() {
    // Each attempt draws a new name; create_directory returns false when the name already exists,
    // so a clash just tries again.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("norvane-archive-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            fPath = candidate;
            return;
        }
    }
    // Reached only after 100 names that all existed already; other failures throw from
    // create_directory itself.
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
    // The error_code overload keeps the destructor from throwing, even when the folder is already
    // gone.
    std::error_code ignored;
    fs::remove_all(fPath, ignored);
}

// The bytes are copied one for one into a char8_t string, so the path decodes them as UTF-8.
fs::path PathFromUtf8(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string TempFolder::operator/(const std::string& relative) const { return Utf8Of(fPath / PathFromUtf8(relative)); }

void WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(PathFromUtf8(path).parent_path());
    // trunc replaces any earlier content instead of overwriting only its start.
    std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state after the write catches both a failed open and a short write.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    // A missing or unreadable file yields an empty string, not an error.
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

namespace {

// Flips one byte of the named entry, at the position where(start of its
// data, compressed size from its local header) gives, counted on across the
// segments that follow.
template <typename Where>
bool FlipEntryByte(const std::vector<std::string>& files, const std::string& name, Where where) {
    // Every signature match is checked further, because the same four bytes can occur inside
    // compressed data.
    const std::string header("PK\x03\x04", 4);
    // Reads a little-endian 16-bit field at offset at.
    const auto get16 = [](const std::string& bytes, std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    for (std::size_t file = 0; file < files.size(); ++file) {
        std::string bytes = ReadFile(files[file]);
        // Restarting at at + 1 keeps a rejected match from hiding one that overlaps it.
        for (std::size_t at = bytes.find(header); at != std::string::npos; at = bytes.find(header, at + 1)) {
            // In the local header, offset 26 holds the name length, 28 the extra field length and
            // 18 and 20 the two halves of the compressed size; the name starts at 30.
            if (at + 30 > bytes.size() || get16(bytes, at + 26) != name.size() ||
                bytes.compare(at + 30, name.size(), name) != 0)
                continue;
            // The data follows the 30 fixed bytes, the name and the extra field; a header at 0
            // with a 5-byte name and a 20-byte extra field has its data at 55.
            const std::size_t dataStart = at + 30 + name.size() + get16(bytes, at + 28);
            const std::size_t compressed = get16(bytes, at + 18) | get16(bytes, at + 20) << 16;
            // The target is counted from the start of this file and may lie past its end.
            std::size_t target = where(dataStart, compressed);
            std::size_t in = file;
            // Walks into later segments: target 1200 in a 1000-byte first segment becomes byte 200
            // of the next one, checked again against that segment's length.
            while (target >= bytes.size()) {
                target -= bytes.size();
                // Running out of segments means the byte lies beyond the archive.
                if (++in == files.size())
                    return false;
                bytes = ReadFile(files[in]);
            }
            // XOR with 0x10 always changes the byte, and applying it twice restores it.
            bytes[target] = static_cast<char>(bytes[target] ^ 0x10);
            WriteFile(files[in], bytes);
            return true;
        }
    }
    // No local header in any file carries the name.
    return false;
}

} // namespace

bool FlipEntryTailByte(const std::vector<std::string>& files, const std::string& name, std::size_t back) {
    return FlipEntryByte(files, name, [back](std::size_t dataStart, std::size_t compressed) {
        // With data at 55 and a compressed size of 100, back 1 targets byte 154, the last data
        // byte.
        return dataStart + compressed - back;
    });
}

bool FlipEntryDataByte(const std::vector<std::string>& files, const std::string& name, std::size_t into) {
    // With data at 55, into 0 targets byte 67, the first byte after the 12-byte header.
    return FlipEntryByte(files, name, [into](std::size_t dataStart, std::size_t) { return dataStart + 12 + into; });
}

void TruncateFile(const std::string& path, std::size_t keep) {
    std::string bytes = ReadFile(path);
    // A keep beyond the file's length leaves the file whole.
    bytes.resize(std::min(keep, bytes.size()));
    WriteFile(path, bytes);
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    // The same seed gives the same bytes on every run, so failures reproduce.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

void SetLocalModificationTime(const std::string& path, int year, int month, int day, int hour, int minute,
                              int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies on that date.
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
#ifdef _WIN32
    // FILETIME counts 100 ns steps since 1601-01-01.
    const std::uint64_t ticks = static_cast<std::uint64_t>(t) * 10000000ULL + 116444736000000000ULL;
    // The low and the high 32 bits of the 64-bit tick count.
    const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const std::wstring widePath = PathFromUtf8(path).wstring();
    // FILE_FLAG_BACKUP_SEMANTICS lets the handle open folders as well as files.
    const HANDLE file = ::CreateFileW(widePath.c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Access time and last-write time both get the same value.
    const bool set = file != INVALID_HANDLE_VALUE && ::SetFileTime(file, nullptr, &written, &written);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    if (!set)
        throw std::runtime_error("cannot set the time of " + path);
#else
    // Access and modification times are both t, with zero nanoseconds.
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    // Flag 0 makes utimensat follow a symbolic link at path.
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot set the time of " + path);
#endif
}

#ifdef _WIN32
// Under Wine a Linux program's exit status always reads 0, so the tools are
// never run from a Windows test: those archives are checked by
// scripts/test-windows.sh on the Linux side after the run.
CommandResult RunCommand(const std::string& command) {
    // exitCode keeps its -1, and the output names the command that was skipped.
    CommandResult result;
    result.output = "external tools are not run from the Windows tests: " + command;
    return result;
}

#else

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    // 2>&1 sends stderr into the same pipe, so output holds both streams.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // A command ended by a signal reports -1 instead of a status.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
#endif

// Each quote closes the quoting, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

#ifdef _WIN32
bool HasTool(const std::string&) { return false; }
#else
// command -v exits with 0 only when the shell finds the name.
bool HasTool(const std::string& name) { return RunCommand("command -v " + Quote(name)).exitCode == 0; }
#endif

std::string SevenZipTool() {
    if (HasTool("7z"))
        return "7z";
    if (HasTool("7zz"))
        return "7zz";
    return {};
}

PyListing ListWithPython(const std::string& archive, const std::string& password) {
    // The script reads each non-folder entry, which forces decompression and CRC checks, then
    // prints one E line per entry with the name in hex so spaces and non-ASCII bytes survive the
    // split, and finally OK; any exception prints FAIL instead.
    static const char* script = R"PY(
import sys, zipfile
try:
    z = zipfile.ZipFile(sys.argv[1])
    if len(sys.argv) > 2:
        z.setpassword(sys.argv[2].encode('utf-8'))
    for i in z.infolist():
        if not i.is_dir():
            z.read(i)
        print('E', i.flag_bits, i.compress_type, *i.date_time, i.external_attr, i.file_size, i.create_system,
              i.extract_version, i.filename.encode('utf-8').hex())
    print('OK')
except Exception as e:
    print('FAIL', type(e).__name__, e)
)PY";
    PyListing listing;
    std::string command = "python3 -c " + Quote(script) + " " + Quote(archive);
    // An empty password is not passed, so the script sees only the archive argument and sets no
    // password.
    if (!password.empty())
        command += " " + Quote(password);
    const CommandResult result = RunCommand(command);
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "E") {
            PyEntry e;
            std::string hexName;
            // The fields are read in the order the script prints them; changing one side needs the
            // same change on the other.
            fields >> e.flags >> e.method >> e.year >> e.month >> e.day >> e.hour >> e.minute >> e.second >>
                e.externalAttributes >> e.size >> e.createSystem >> e.extractVersion >> hexName;
            // Two hex digits make one byte: 6162 gives ab.
            for (std::size_t i = 0; i + 1 < hexName.size(); i += 2)
                e.name += static_cast<char>(std::stoi(hexName.substr(i, 2), nullptr, 16));
            listing.entries.push_back(e);
        } else if (tag == "OK") {
            listing.ok = true;
        }
    }
    // Without an OK line, the whole output, whether a FAIL line or python3's own error, becomes
    // the message.
    if (!listing.ok)
        listing.message = result.output;
    return listing;
}

void ConfigureAsEngines(TZipWriter& writer, const std::string& fileName, const std::string& baseDir, int level) {
    writer.SetUnicodeFilenames(true);
    writer.SetCompressionMode(level);
    writer.SetFileName(fileName);
    writer.SetZip64Mode(TZip64Mode::zmAuto);
    writer.SetBaseDir(baseDir);
    // Every per-file failure is ignored, so one unreadable source file does not stop the archive.
    writer.OnProcessFileFailure = [](TZipWriterBase&, const std::string&, TZWProcessOperation, int, int,
                                     const std::string&, TZWAction& action) { action = TZWAction::fxaIgnore; };
}

void WriteArchive(TZipWriter& writer) {
    writer.OpenArchive(TZWOpenMode::omCreate);
    writer.AddFiles();
    writer.SetInMemory(false);
    writer.CloseArchive();
}

void SetUpSplit(TZipWriter& writer, std::uint64_t segmentSize) {
    writer.SetInMemory(false);
    writer.SetSpanningMode(TZWSpanningMode::smSplitting);
    // A custom volume size, with the first segment the same size as the rest.
    writer.SpanningOptions().VolumeSize = TZWVolumeSize::vsCustom;
    writer.SpanningOptions().CustomVolumeSize = segmentSize;
    writer.SpanningOptions().FirstVolumeSize = segmentSize;
}

std::vector<std::string> FileNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(PathFromUtf8(folder)))
        names.push_back(Utf8Of(entry.path().filename()));
    // Sorted because directory_iterator gives no set order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ExportFolder() {
    const char* folder = std::getenv("NORVANE_ARCHIVE_EXPORT_DIR");
    // An unset variable gives an empty string, which ExportForExternalReaders treats as an error.
    return folder ? folder : "";
}

void ExportForExternalReaders(const std::string& archive, const std::vector<ExpectedEntry>& entries,
                              const std::string& password) {
    const std::string folder = ExportFolder();
    if (folder.empty())
        throw std::runtime_error("NORVANE_ARCHIVE_EXPORT_DIR is not set");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name are joined by a dot; slashes, as in parameterised test names, become
    // underscores so the result stays a single file name.
    std::string base = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(base.begin(), base.end(), '/', '_');
    // One test may hand over several archives.
    std::string target = folder + "/" + base + ".zip";
    // Takes the first free name: base.zip, then base-2.zip, base-3.zip and so on.
    for (int n = 2; fs::exists(PathFromUtf8(target)); ++n)
        target = folder + "/" + base + "-" + std::to_string(n) + ".zip";
    fs::copy_file(PathFromUtf8(archive), PathFromUtf8(target));
    std::string names, contents;
    for (const ExpectedEntry& entry : entries) {
        names += entry.name + "\n";
        // A folder entry goes into the names list only, with no CRC or size line.
        if (!entry.name.empty() && entry.name.back() == '/')
            continue;
        // Seeded with crc32(0, Z_NULL, 0), zlib's start value, then run over the whole content.
        const uLong crc = ::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(entry.content.data()),
                                  static_cast<uInt>(entry.content.size()));
        char fields[40];
        // Each contents line is the CRC as eight hex digits, the size in bytes and the name: a
        // 12-byte a.txt gives its CRC, a space, 12, a space and a.txt.
        std::snprintf(fields, sizeof fields, "%08lx %zu ", static_cast<unsigned long>(crc), entry.content.size());
        contents += fields + entry.name + "\n";
    }
    WriteFile(target + ".names", names);
    WriteFile(target + ".contents", contents);
    // Written even when the password is empty, so the password file always exists beside the
    // archive.
    WriteFile(target + ".password", password);
}

} // namespace archive_test
