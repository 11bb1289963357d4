/*
 * Implements the archive's file-system calls on POSIX: stat-based facts, folder listing, link
 * reading, and descriptors for reading sources and writing the archive. StatPath and ListFolder
 * reach paths too long for one system call through a parent directory descriptor from the
 * os::posix helpers; ReadLinkTarget always does so. Output files are created exclusively and
 * written with retries on short writes and interruptions. A rename is followed by syncing the
 * folder that holds the new name.
 */
#ifndef _WIN32

#include "archive/file_io.h"
#include "os/file_attributes.h"
#include "os/posix/path_at.h"
#include "os/posix/unique_fd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {

namespace {

// Produces texts such as "cannot open 'a/b': " followed by the strerror text of code.
std::string Describe(const char* what, const std::string& path, int code) {
    return std::string(what) + " '" + path + "': " + std::strerror(code);
}

// Writes all of data, at the current position or at *offset; retries short
// writes and interruptions.
bool WriteFully(int fd, const void* data, std::size_t size, const std::uint64_t* offset, std::string& error) {
    const auto* in = static_cast<const char*>(data);
    // at matters only with an offset; without one, write advances the descriptor's own position
    // instead.
    std::uint64_t at = offset ? *offset : 0;
    while (size > 0) {
        const ssize_t n = offset ? ::pwrite(fd, in, size, static_cast<off_t>(at)) : ::write(fd, in, size);
        if (n < 0) {
            // An interrupted call is retried on the same remaining range; a short write advances
            // in and at by the count written and loops for the rest.
            if (errno == EINTR)
                continue;
            error = std::strerror(errno);
            return false;
        }
        in += n;
        at += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    // "a/b/c" gives "a/b", "/c" gives "/", and "c" gives ".".
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::int64_t LastWriteStamp(const struct stat& st) {
    // Seconds and nanoseconds are folded into one number so Unchanged compares to the nanosecond:
    // 5 s and 7 ns give 5000000007.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

FileFacts FactsFromStat(const struct stat& st, bool isLink, const std::string& name) {
    FileFacts facts;
    facts.isLink = isLink;
    // Keeps the type bits and the nine permission bits; setuid, setgid and sticky bits are
    // dropped.
    facts.unixMode = static_cast<std::uint32_t>(st.st_mode & (S_IFMT | 0777));
    facts.timeKnown = true;
    facts.lastWrite = st.st_mtime;
    facts.lastAccess = st.st_atime;
    facts.ownerKnown = true;
    facts.uid = static_cast<std::uint32_t>(st.st_uid);
    facts.gid = static_cast<std::uint32_t>(st.st_gid);
    facts.device = static_cast<std::uint64_t>(st.st_dev);
    facts.fileId = static_cast<std::uint64_t>(st.st_ino);
    // Only regular files carry a size; folders and other kinds keep 0.
    if (S_ISREG(st.st_mode)) {
        facts.kind = FileKind::File;
        facts.size = static_cast<std::uint64_t>(st.st_size);
        facts.dosAttributes = os::kAttrArchive;
    } else if (S_ISDIR(st.st_mode)) {
        facts.kind = FileKind::Folder;
        facts.dosAttributes = os::kAttrDirectory;
    } else {
        facts.kind = FileKind::Other;
        facts.dosAttributes = os::kAttrSystem;
    }
    // Read-only follows the owner's write bit alone; group and other bits play no part.
    if ((st.st_mode & S_IWUSR) == 0)
        facts.dosAttributes |= os::kAttrReadOnly;
    if (!name.empty() && name[0] == '.')
        facts.dosAttributes |= os::kAttrHidden;
    return facts;
}

// A link whose target cannot be reached is archived as the link: its own
// type, permissions and time, as lstat gives them.
FileFacts DanglingLinkFacts(const struct stat& link, const std::string& name) {
    FileFacts facts = FactsFromStat(link, true, name);
    facts.kind = FileKind::DanglingLink;
    facts.size = 0; // the link's data is its target, read when it is stored
    // A link's lstat mode is neither regular nor folder, so FactsFromStat gave it System; that and
    // any read-only bit are replaced by Archive here.
    facts.dosAttributes = os::kAttrArchive | (!name.empty() && name[0] == '.' ? os::kAttrHidden : 0);
    return facts;
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // Everything after the last slash; a path ending in a slash yields an empty name, which is
    // then never marked hidden.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

using os::posix::LinksOnTheWay;
using os::posix::PathTooLongForOneCall;

// lstat or stat of path; a path too long for one call is reached through its
// parent, with links on the way followed as a single call would follow them.
int StatPath(const std::string& path, struct stat& st, bool followLink) {
    // Short paths go straight to stat or lstat. On the long route, AT_SYMLINK_NOFOLLOW affects
    // only the last component, as lstat would.
    if (!PathTooLongForOneCall(path))
        return followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    const os::posix::PathAt at(path, LinksOnTheWay::Followed);
    if (!at.ok()) {
        errno = at.error();
        return -1;
    }
    return ::fstatat(at.dir(), at.name(), &st, followLink ? 0 : AT_SYMLINK_NOFOLLOW);
}

} // namespace

// Only '/' separates here; a backslash is an ordinary name character.
bool IsSeparator(char c) { return c == '/'; }

// Unix: the mode goes into the high 16 bits, where unzip, 7-Zip and zipfile
// restore permissions from, and the MS-DOS bits stay in the low byte.
const std::uint8_t kZipHostSystem = 3;

std::uint32_t ZipExternalAttributes(const FileFacts& facts, bool isFolder) {
    std::uint32_t mode = facts.unixMode;
    // A link entry keeps the link type: readers restore it as a link.
    const bool linkEntry = !isFolder && facts.kind == FileKind::DanglingLink && (mode & S_IFMT) == S_IFLNK;
    // Any other type, such as a FIFO or device, is stored as a plain 0644 file or 0755 folder.
    if (!linkEntry && (mode & S_IFMT) != S_IFREG && (mode & S_IFMT) != S_IFDIR)
        mode = isFolder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    // A zero DOS set falls back to Directory or Archive, and only the low byte is kept.
    std::uint32_t dos = facts.dosAttributes ? facts.dosAttributes : (isFolder ? os::kAttrDirectory : os::kAttrArchive);
    // Example: a regular 0644 file with Archive gives mode 0x81A4 and dos 0x20, so 0x81A40020.
    return (mode << 16) | (dos & 0xFF);
}

FileFacts QueryFile(const std::string& path) {
    struct stat link {};
    // A failed lstat returns the default FileFacts, whose kind is Missing.
    if (StatPath(path, link, false) != 0)
        return {};
    const bool isLink = S_ISLNK(link.st_mode);
    if (!isLink)
        return FactsFromStat(link, false, NameOf(path));
    struct stat target {};
    if (StatPath(path, target, true) != 0)
        return DanglingLinkFacts(link, NameOf(path));
    // The target's facts are used, but isLink stays true so callers can still tell a link.
    return FactsFromStat(target, true, NameOf(path));
}

bool ListFolder(const std::string& folder, std::vector<FolderItem>& items, std::string& error) {
    items.clear();
    DIR* dir = nullptr;
    // fdopendir takes over the descriptor only on success, so release runs only then; otherwise
    // UniqueFd closes it.
    if (!PathTooLongForOneCall(folder)) {
        dir = ::opendir(folder.c_str());
    } else {
        os::posix::UniqueFd fd(os::posix::OpenFolder(folder, O_RDONLY, LinksOnTheWay::Followed));
        if (fd.ok() && (dir = ::fdopendir(fd.get())) != nullptr)
            fd.release();
    }
    if (!dir) {
        error = Describe("cannot list", folder, errno);
        return false;
    }
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        // d_type saves a call where the file system fills it; DT_UNKNOWN needs an lstat to tell a
        // link apart.
        bool isLink = entry->d_type == DT_LNK;
        if (entry->d_type == DT_UNKNOWN) {
            // An entry that vanished between readdir and this call is skipped silently.
            if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            isLink = S_ISLNK(st.st_mode);
        }
        // stat follows links. When it fails, only an entry confirmed to be a link is kept, as a
        // dangling link; any other failure drops the entry.
        if (::fstatat(dirFd, name.c_str(), &st, 0) != 0) {
            if (isLink && ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                items.push_back({name, DanglingLinkFacts(st, name)});
            continue;
        }
        items.push_back({name, FactsFromStat(st, isLink, name)});
    }
    ::closedir(dir);
    return true;
}

bool ReadLinkTarget(const std::string& path, std::string& target, std::string& error) {
    // The parent reached as the other calls reach it (also past PATH_MAX).
    const os::posix::PathAt at(path, LinksOnTheWay::Followed);
    if (!at.ok()) {
        error = Describe("cannot read the link", path, at.error());
        return false;
    }
    // readlinkat adds no terminator and truncates silently, so a result that fills the buffer may
    // be cut, and the buffer doubles for another try. A 300-byte target fills 256 bytes, then fits
    // in 512.
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(at.dir(), at.name(), buffer.data(), buffer.size());
        if (n < 0) {
            error = Describe("cannot read the link", path, errno);
            return false;
        }
        if (static_cast<std::size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// localtime_r writes into out rather than shared static storage.
bool ToLocalTime(std::time_t t, std::tm& out) { return ::localtime_r(&t, &out) != nullptr; }

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& path, std::string& error, int& nativeError) {
    // Releases any descriptor from an earlier Open of the same object.
    Close();
    // Non-blocking so that opening a FIFO cannot hang the run.
    fFd = os::posix::OpenPath(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, LinksOnTheWay::Followed);
    if (fFd < 0) {
        nativeError = errno;
        error = Describe("cannot open", path, nativeError);
        return false;
    }
    struct stat st {};
    if (::fstat(fFd, &st) != 0 || !S_ISREG(st.st_mode)) {
        nativeError = S_ISREG(st.st_mode) ? errno : EINVAL;
        error = "cannot read '" + path + "': not a regular file";
        Close();
        return false;
    }
    // O_NONBLOCK is the only status flag it was opened with: clearing all clears it.
    ::fcntl(fFd, F_SETFL, 0);
    // The kernel's read-ahead covers a small file whole; only larger ones gain from asking for more.
    if (st.st_size > 1024 * 1024)
        ::posix_fadvise(fFd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // The size and stamp recorded here are what Unchanged compares against later.
    fPath = path;
    fSize = static_cast<std::uint64_t>(st.st_size);
    fLastWriteStamp = LastWriteStamp(st);
    return true;
}

bool InputFile::Unchanged(std::string& error, int& nativeError) const {
    struct stat st {};
    // fstat on the open descriptor queries the file being read even if its name has since been
    // moved or replaced.
    if (::fstat(fFd, &st) != 0) {
        nativeError = errno;
        error = Describe("cannot query", fPath, nativeError);
        return false;
    }
    return SameAsWhenOpened(static_cast<std::uint64_t>(st.st_size), LastWriteStamp(st), error, nativeError);
}

long long InputFile::Read(void* buffer, std::size_t size, std::string& error, int& nativeError) {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    // Fill the whole buffer where possible so chunks keep their full size.
    while (done < size) {
        const ssize_t n = ::read(fFd, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            nativeError = errno;
            error = Describe("cannot read", fPath, nativeError);
            return -1;
        }
        // A read of 0 is the end of the file, so fewer than size bytes come back only there: a
        // 10-byte file read 8 at a time gives 8, then 2, then 0.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

void InputFile::Close() {
    // Any close error is ignored; setting fFd to -1 makes a later Close do nothing.
    if (fFd >= 0)
        ::close(fFd);
    fFd = -1;
}

OutputFile::~OutputFile() {
    if (fFd >= 0)
        ::close(fFd);
}

bool OutputFile::IsOpen() const { return fFd >= 0; }

bool OutputFile::CreateUnique(const std::string& prefix, std::string& path, std::string& error) {
    // Each try draws a fresh random suffix of at least eight hex digits. O_EXCL fails on an
    // existing name, and only EEXIST leads to another try, up to 100.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        path = prefix + suffix;
        // The requested 0666 is reduced by the process umask.
        fFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fFd >= 0) {
            fPath = path;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    // path holds the last name tried.
    error = Describe("cannot create", path, errno);
    return false;
}

bool OutputFile::CreateNew(const std::string& path, std::string& error) {
    // O_EXCL also fails when path is a symbolic link, even a dangling one.
    fFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fFd < 0) {
        error = Describe("cannot create", path, errno);
        return false;
    }
    fPath = path;
    return true;
}

bool OutputFile::Reopen(const std::string& path, std::string& error) {
    // Opened without O_APPEND: the seek to the end sets where Append continues, while WriteAt can
    // still patch earlier bytes.
    fFd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fFd < 0 || ::lseek(fFd, 0, SEEK_END) < 0) {
        error = Describe("cannot reopen", path, errno);
        if (fFd >= 0)
            ::close(fFd);
        fFd = -1;
        return false;
    }
    fPath = path;
    return true;
}

bool OutputFile::Append(const void* data, std::size_t size, std::string& error) {
    if (WriteFully(fFd, data, size, nullptr, error))
        return true;
    error = "cannot write '" + fPath + "': " + error;
    return false;
}

bool OutputFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size, std::string& error) {
    if (WriteFully(fFd, data, size, &offset, error))
        return true;
    error = "cannot write '" + fPath + "': " + error;
    return false;
}

bool OutputFile::Truncate(std::uint64_t size, std::string& error) {
    // The position moves to the new end as well, so the next Append continues right after the kept
    // bytes instead of past the old end.
    if (::ftruncate(fFd, static_cast<off_t>(size)) != 0 || ::lseek(fFd, static_cast<off_t>(size), SEEK_SET) < 0) {
        error = Describe("cannot truncate", fPath, errno);
        return false;
    }
    return true;
}

bool OutputFile::Flush(std::string& error) {
    // fsync covers this file's data and metadata, not its name in the folder; RenameReplacing
    // syncs the folder for that.
    if (::fsync(fFd) != 0) {
        error = Describe("cannot flush to disk", fPath, errno);
        return false;
    }
    return true;
}

bool OutputFile::Close(std::string& error) {
    if (fFd < 0)
        return true;
    const bool ok = ::close(fFd) == 0;
    // Cleared even when close fails, so neither a later Close nor the destructor closes the number
    // again.
    fFd = -1;
    if (!ok)
        error = Describe("cannot close", fPath, errno);
    return ok;
}

bool RenameReplacing(const std::string& from, const std::string& to, std::string& error) {
    // Within one file system, rename replaces to in a single step, so no moment exists without
    // either name.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = "cannot rename '" + from + "' to '" + to + "': " + std::strerror(errno);
        return false;
    }
    // The new name is only durable once the folder itself is flushed.
    const int dir = ::open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or sync the folder is not reported, since the rename itself has already
    // taken place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void RemoveFileQuietly(const std::string& path) { ::unlink(path.c_str()); }

bool RemoveFile(const std::string& path, std::string& error) {
    // A file that is already gone counts as removed.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return true;
    error = Describe("cannot delete", path, errno);
    return false;
}

bool PathExists(const std::string& path) {
    struct stat st {};
    // Uses the path as given, without StatPath's route for long paths.
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace archive

#endif
