/*
 * Creates a file in a held folder under a random temporary name and gives it its final name only
 * once it is complete. It also answers status, link, permission and free-space questions about
 * names there, each call relative to the folder's descriptor. NewFileIn's calls go in order: the
 * constructor opens, Write fills, Finish sets mode and times and closes, and Commit renames. The
 * destructor closes and deletes whatever Commit did not place.
 */
#include "os/held_writes.h"

#include "os/posix/stat_values.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace os {

using posix::FillStatus;
using posix::FromNs;

namespace {

std::string Reason() { return std::strerror(errno); }

// One generator per thread, seeded once, printed as 16 zero-padded hex digits: the value 0x1f
// gives 000000000000001f.
std::string RandomSuffix() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    return suffix;
}

int FolderFd(const HeldFolder& folder) { return static_cast<int>(folder.handle()); }

// renameat that never replaces, also on a file system without the flag.
int RenameNoReplaceAt(int dir, const char* from, const char* to) {
    int result = ::renameat2(dir, from, dir, to, RENAME_NOREPLACE);
    // EINVAL is taken as the flag being unsupported; the fallback then reports EEXIST for any
    // entry under the target name, a dangling link included, since fstatat does not follow it.
    if (result != 0 && errno == EINVAL) {
        struct stat st {};
        if (::fstatat(dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
            return -1;
        }
        result = ::renameat(dir, from, dir, to);
    }
    return result;
}

} // namespace

NewFileIn::NewFileIn(const HeldFolder& folder, const std::string& prefix) : fFolder(folder) {
    if (!folder.ok()) {
        fErrorText = folder.errorText();
        return;
    }
    // Up to 100 random names; only EEXIST, a name already taken, leads to another try, and any
    // other error stops at once.
    for (int attempt = 0; attempt < 100 && fHandle < 0; ++attempt) {
        std::string candidate = prefix + RandomSuffix();
        fHandle = ::openat(FolderFd(folder), candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                           0600);
        if (fHandle >= 0)
            fTempName = std::move(candidate);
        else if (errno != EEXIST)
            break;
    }
    if (fHandle < 0)
        fErrorText = Reason();
}

// Until Commit succeeds, a failed or abandoned write leaves nothing behind; after it the temporary
// name no longer exists.
NewFileIn::~NewFileIn() {
    if (fHandle >= 0)
        ::close(fHandle);
    if (!fCommitted && !fTempName.empty())
        ::unlinkat(FolderFd(fFolder), fTempName.c_str(), 0);
}

bool NewFileIn::Write(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked: of 10 bytes with 4 written, p moves 4 ahead and
        // the loop writes the other 6.
        const ssize_t written = ::write(fHandle, p, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fErrorText = Reason();
            return false;
        }
        p += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Only the low nine permission bits reach fchmod, so 04755 sets 0755; size comes from fstat after
// every write, before the descriptor closes.
bool NewFileIn::Finish(std::uint32_t permissions, std::int64_t accessedNs, std::int64_t modifiedNs,
                       std::int64_t& size) {
    struct stat st {};
    const timespec times[2] = {FromNs(accessedNs), FromNs(modifiedNs)};
    if (::fchmod(fHandle, static_cast<mode_t>(permissions & 0777)) != 0 || ::futimens(fHandle, times) != 0 ||
        ::fstat(fHandle, &st) != 0) {
        fErrorText = Reason();
        return false;
    }
    size = static_cast<std::int64_t>(st.st_size);
    const int handle = fHandle;
    // Cleared before close so the destructor never closes it a second time, even when close fails.
    fHandle = -1;
    if (::close(handle) != 0) {
        fErrorText = Reason();
        return false;
    }
    fClosed = true;
    return true;
}

bool NewFileIn::Commit(const std::string& name, bool replace, bool& exists) {
    exists = false;
    const int dir = FolderFd(fFolder);
    // Renaming a file over a folder fails, so a folder in the way is never replaced.
    const int result = replace ? ::renameat(dir, fTempName.c_str(), dir, name.c_str())
                               : RenameNoReplaceAt(dir, fTempName.c_str(), name.c_str());
    if (result != 0) {
        // Each of these means an entry already stands under name, which the caller learns through
        // exists.
        exists = errno == EEXIST || errno == ENOTEMPTY || errno == EISDIR;
        fErrorText = Reason();
        return false;
    }
    // Stops the destructor from unlinking the temporary name.
    fCommitted = true;
    return true;
}

PathStatus StatusIn(const HeldFolder& folder, const std::string& name) {
    PathStatus status;
    struct stat st {};
    if (!folder.ok()) {
        status.kind = PathKind::Error;
        status.errorText = folder.errorText();
        return status;
    }
    // A link is examined itself, not followed; a missing name is no error and returns the status
    // as constructed, without error text.
    if (::fstatat(FolderFd(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            status.kind = PathKind::Error;
            status.errorText = Reason();
        }
        return status;
    }
    FillStatus(st, status);
    return status;
}

bool MakeSymLinkIn(const HeldFolder& folder, const std::string& name, const std::string& target, bool& exists,
                   std::string& errorText) {
    exists = false;
    if (!folder.ok()) {
        errorText = folder.errorText();
        return false;
    }
    if (::symlinkat(target.c_str(), FolderFd(folder), name.c_str()) != 0) {
        exists = errno == EEXIST;
        errorText = Reason();
        return false;
    }
    return true;
}

bool SetFolderPermissionsIn(const HeldFolder& folder, const std::string& name, std::uint32_t permissions) {
    if (!folder.ok())
        return false;
    // Opened without following a link, then changed through its own descriptor.
    const int fd = ::openat(FolderFd(folder), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, static_cast<mode_t>(permissions & 0777)) == 0;
    ::close(fd);
    return ok;
}

std::uint64_t FreeBytesIn(const HeldFolder& folder) {
    struct statvfs vfs {};
    // An unheld or unreadable folder reports the largest value rather than zero.
    if (!folder.ok() || ::fstatvfs(FolderFd(folder), &vfs) != 0)
        return std::numeric_limits<std::uint64_t>::max();
    // Blocks free to unprivileged users times the fragment size: 1000 blocks of 4096 bytes give
    // 4096000.
    return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

} // namespace os
