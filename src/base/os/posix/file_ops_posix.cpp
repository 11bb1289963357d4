#include "os/file_ops.h"

#include "os/names_below.h"
#include "os/posix/last_error.h"
#include "os/posix/metadata_posix.h"
#include "os/posix/path_at.h"
#include "os/posix/stat_values.h"
#include "os/posix/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace os {

using posix::PathAt;
using posix::UniqueFd;

namespace {

using posix::FillStatus;
using posix::FromNs;
using posix::ToNs;

// The system's reason for the last failed call.
std::string Reason() { return std::strerror(errno); }

// Removes everything inside the open folder dirFd (at path, ending with the
// separator); the first failure when something stayed.
Status RemoveContent(int dirFd, const std::string& path) {
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        const Error error = posix::LastError(path);
        ::close(dirFd);
        return error;
    }
    Status result;
    const auto fail = [&result](const std::string& entry) {
        if (result)
            result = posix::LastError(entry);
    };
    std::vector<std::string> folders;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            folders.push_back(name);
        else if (::unlinkat(dirFd, name.c_str(), 0) != 0)
            fail(path + name);
    }
    for (const std::string& name : folders) {
        ::fchmodat(dirFd, name.c_str(), S_IRWXU | 0755, 0);
        const int child = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            fail(path + name);
        else if (Status inner = RemoveContent(child, path + name + '/'); !inner && result)
            result = std::move(inner);
        if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0)
            fail(path + name);
    }
    ::closedir(dir);
    return result;
}

} // namespace

PathStatus StatusOf(const std::string& path) {
    PathStatus status;
    struct stat st {};
    const PathAt at(path);
    if (!at.ok())
        errno = at.error();
    else if (::fstatat(at.dir(), at.name(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        FillStatus(st, status);
        return status;
    }
    if (errno != ENOENT && errno != ENOTDIR) {
        status.kind = PathKind::Error;
        status.errorText = std::strerror(errno);
    }
    return status;
}

Status SetPathTimes(const std::string& path, std::int64_t accessedNs, std::int64_t modifiedNs) {
    const timespec times[2] = {FromNs(accessedNs), FromNs(modifiedNs)};
    const PathAt at(path);
    if (!at.ok())
        return SystemError(at.error(), path);
    return posix::StatusFrom(::utimensat(at.dir(), at.name(), times, AT_SYMLINK_NOFOLLOW) == 0, path);
}

Status SetPermissions(const std::string& path, std::uint32_t permissions) {
    const PathAt at(path);
    if (!at.ok())
        return SystemError(at.error(), path);
    return posix::StatusFrom(::fchmodat(at.dir(), at.name(), static_cast<mode_t>(permissions & 0777), 0) == 0, path);
}

OwnerWriteAccess::OwnerWriteAccess(const std::string& folder) : fFolder(folder) {
    if (fFolder.empty())
        return;
    struct stat st {};
    const PathAt at(fFolder);
    if (!at.ok() || ::fstatat(at.dir(), at.name(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        (st.st_mode & (S_IWUSR | S_IXUSR)) == (S_IWUSR | S_IXUSR))
        return;
    fMode = static_cast<std::uint32_t>(st.st_mode & 07777);
    fGranted = ::fchmodat(at.dir(), at.name(), static_cast<mode_t>(fMode | S_IWUSR | S_IXUSR), 0) == 0;
}

OwnerWriteAccess::~OwnerWriteAccess() {
    if (!fGranted)
        return;
    const PathAt at(fFolder);
    if (at.ok())
        ::fchmodat(at.dir(), at.name(), static_cast<mode_t>(fMode), 0);
}

namespace {

// Ok when path (reached through at) is a folder, following links; the
// error of EEXIST when something else stands there.
Status IsFolderAt(const PathAt& at, const std::string& path) {
    struct stat st {};
    if (::fstatat(at.dir(), at.name(), &st, 0) != 0)
        return posix::LastError(path);
    return S_ISDIR(st.st_mode) ? Status() : Status(SystemError(EEXIST, path));
}

// The path a folder held below root has: root + below, ending with the separator.
std::string HeldPathOf(const std::string& root, const std::string& below) {
    std::string path = root;
    if (!below.empty())
        path += (path.empty() || path.back() == '/' ? "" : "/") + below;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

} // namespace

Status MakeFolders(const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    {
        const PathAt at(folder);
        if (at.ok() && ::mkdirat(at.dir(), at.name(), 0777) == 0)
            return {};
        if (!at.ok())
            errno = at.error();
        if (errno == EEXIST)
            return IsFolderAt(at, folder);
        if (errno != ENOENT)
            return posix::LastError(folder);
    }
    // A parent is missing: make the parents first, then this folder.
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return SystemError(ENOENT, folder);
    if (Status parents = MakeFolders(folder.substr(0, slash)); !parents)
        return parents;
    const PathAt at(folder);
    if (!at.ok())
        return SystemError(at.error(), folder);
    if (::mkdirat(at.dir(), at.name(), 0777) == 0)
        return {};
    return errno == EEXIST ? IsFolderAt(at, folder) : posix::LastError(folder);
}

Status MakeFoldersBelow(const std::string& root, const std::string& below, HeldFolder* held) {
    // Each component is entered through the descriptor of its parent with
    // O_NOFOLLOW, so a link anywhere below root is refused, never entered
    // (O_DIRECTORY refuses a link or a file). An existing folder, the usual
    // case, costs one call.
    UniqueFd folder(posix::OpenFolder(root, O_PATH));
    if (!folder.ok()) {
        if (const Status rootMade = MakeFolders(root); !rootMade) {
            if (held)
                held->Reset(HeldFolder::kNoHandle, HeldPathOf(root, below), rootMade.error().text);
            return rootMade;
        }
        folder.reset(posix::OpenFolder(root, O_PATH));
    }
    errno = folder.ok() ? EINVAL : errno; // the reason when a name climbs out of root
    std::string reached = root; // the path of the name that failed
    const bool made = folder.ok() && StepThroughNamesBelow(below, "/", [&](const std::string& name) {
        reached += (reached.empty() || reached.back() == '/' ? "" : "/") + name;
        constexpr int kFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        UniqueFd next(::openat(folder.get(), name.c_str(), kFlags));
        if (!next.ok() && errno == ENOENT && (::mkdirat(folder.get(), name.c_str(), 0777) == 0 || errno == EEXIST))
            next.reset(::openat(folder.get(), name.c_str(), kFlags));
        if (!next.ok())
            return false;
        folder.swap(next);
        return true;
    });
    const Status status = posix::StatusFrom(made, std::move(reached));
    if (held) {
        std::string path = HeldPathOf(root, below);
        held->Reset(made ? folder.release() : HeldFolder::kNoHandle, std::move(path),
                    made ? std::string() : status.error().text);
    }
    return status;
}

Status RemoveFile(const std::string& path) {
    const PathAt at(path);
    if (!at.ok())
        return at.error() == ENOENT ? Status() : Status(SystemError(at.error(), path));
    return posix::StatusFrom(::unlinkat(at.dir(), at.name(), 0) == 0 || errno == ENOENT, path);
}

Status RemoveTree(const std::string& path) {
    struct stat st {};
    const PathAt at(path);
    if (!at.ok())
        return at.error() == ENOENT ? Status() : Status(SystemError(at.error(), path));
    if (::fstatat(at.dir(), at.name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return posix::StatusFrom(errno == ENOENT, path);
    if (!S_ISDIR(st.st_mode))
        return posix::StatusFrom(::unlinkat(at.dir(), at.name(), 0) == 0, path);
    ::fchmodat(at.dir(), at.name(), (st.st_mode & 07777) | S_IRWXU, 0);
    const int fd = ::openat(at.dir(), at.name(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    Status content = fd >= 0 ? RemoveContent(fd, path + (path.back() == '/' ? "" : "/")) : Status();
    if (::unlinkat(at.dir(), at.name(), AT_REMOVEDIR) == 0)
        return {};
    // The entry that stayed inside says more than "not empty" about the folder.
    const Error failed = content ? posix::LastError(path) : content.error();
    // Gone only when it is proven gone: a failed examination is no absence.
    if (::fstatat(at.dir(), at.name(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
        return {};
    return failed;
}

Status ReadSymLink(const std::string& path, std::string& target) {
    const PathAt at(path);
    if (!at.ok())
        return SystemError(at.error(), path);
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlinkat(at.dir(), at.name(), buffer.data(), buffer.size());
        if (n < 0)
            return posix::LastError(path);
        if (static_cast<std::size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(n));
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

Status MakeSymLink(const std::string& target, const std::string& path) {
    const PathAt at(path);
    if (!at.ok())
        return SystemError(at.error(), path);
    return posix::StatusFrom(::symlinkat(target.c_str(), at.dir(), at.name()) == 0, path);
}

Status RenameReplacing(const std::string& from, const std::string& to) {
    const PathAt source(from);
    const PathAt target(to);
    if (!source.ok())
        return SystemError(source.error(), from);
    if (!target.ok())
        return SystemError(target.error(), to);
    return posix::StatusFrom(::renameat(source.dir(), source.name(), target.dir(), target.name()) == 0, to);
}

RenameResult RenameNoReplace(const std::string& from, const std::string& to, std::string& error) {
    const PathAt source(from);
    const PathAt target(to);
    if (!source.ok() || !target.ok()) {
        error = std::strerror(source.ok() ? target.error() : source.error());
        return RenameResult::Failed;
    }
    int result = ::renameat2(source.dir(), source.name(), target.dir(), target.name(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
        // A file system without the flag: look first, then rename.
        struct stat st {};
        if (::fstatat(target.dir(), target.name(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return RenameResult::TargetExists;
        if (errno != ENOENT) {
            error = Reason();
            return RenameResult::Failed;
        }
        result = ::renameat(source.dir(), source.name(), target.dir(), target.name());
    }
    if (result == 0)
        return RenameResult::Ok;
    if (errno == EEXIST || errno == ENOTEMPTY)
        return RenameResult::TargetExists;
    if (errno == EXDEV)
        return RenameResult::CrossVolume;
    error = Reason();
    return RenameResult::Failed;
}

namespace {

std::mt19937_64& NameRandom() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    return random;
}

// Opens a new file with a unique name beginning with prefix in the open
// folder dirFd; the name goes to name. -1 with errno set when none could be made.
int OpenUniqueAt(int dirFd, const std::string& prefix, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(NameRandom()()));
        std::string candidate = prefix + suffix;
        const int fd = ::openat(dirFd, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            name = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Writes all size bytes of data to out, at offset (-1: at the file's
// position); false with the reason in errorText when that failed.
bool WriteAll(int out, const char* data, std::size_t size, off_t offset, std::string& errorText) {
    for (std::size_t written = 0; written < size;) {
        const std::size_t left = size - written;
        const ssize_t n = offset < 0 ? ::write(out, data + written, left)
                                     : ::pwrite(out, data + written, left, offset + static_cast<off_t>(written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            errorText = n < 0 ? Reason() : std::strerror(ENOSPC);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Copies until the end of the input; stops early once expected bytes are
// copied (the caller compares the source's size before and after anyway).
// errorText receives the system's reason of a failure.
CopyResult CopyBlocks(int in, int out, std::int64_t expected, std::int64_t blockSize, const CopyProgress& progress,
                      std::string& errorText) {
    std::int64_t copied = 0;
    bool kernelCopy = true;
    // One buffer per thread for every copy that cannot go through the kernel:
    // a fresh zero-filled block for each of many small files costs more than their copies.
    thread_local std::vector<char> buffer;
    for (;;) {
        ssize_t written = 0;
        if (kernelCopy) {
            written = ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(blockSize), 0);
            if (written < 0) {
                // Not possible between these file systems (or at all): plain reads and writes instead.
                if (copied == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                                    errno == EBADF)) {
                    kernelCopy = false;
                    continue;
                }
                if (errno == EINTR)
                    continue;
                errorText = Reason();
                return errno == EIO ? CopyResult::SourceFailed : CopyResult::TargetFailed;
            }
        } else {
            if (buffer.size() < static_cast<std::size_t>(blockSize))
                buffer.resize(static_cast<std::size_t>(blockSize));
            const ssize_t got = ::read(in, buffer.data(), static_cast<std::size_t>(blockSize));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                errorText = Reason();
                return CopyResult::SourceFailed;
            }
            if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got), -1, errorText))
                return CopyResult::TargetFailed;
            written = got;
        }
        if (written == 0)
            return CopyResult::Ok;
        copied += written;
        if (progress && !progress(copied))
            return CopyResult::Stopped;
        if (copied >= expected)
            return CopyResult::Ok;
    }
}

// Copies length bytes at offset from in to out at the same offset.
CopyResult CopyRange(int in, int out, off_t offset, off_t length, std::string& errorText) {
    thread_local std::vector<char> buffer;
    bool kernelCopy = true;
    const off_t end = offset + length;
    while (offset < end) {
        ssize_t done;
        if (kernelCopy) {
            off_t from = offset, to = offset;
            done = ::copy_file_range(in, &from, out, &to, static_cast<std::size_t>(end - offset), 0);
            if (done < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            if (buffer.size() < (1u << 20))
                buffer.resize(1u << 20);
            done = ::pread(in, buffer.data(), std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(end - offset)),
                           offset);
            if (done > 0) {
                if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(done), offset, errorText))
                    return CopyResult::TargetFailed;
            } else if (done < 0 && errno != EINTR) {
                errorText = Reason();
                return CopyResult::SourceFailed;
            }
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0) {
            errorText = Reason();
            return errno == EIO ? CopyResult::SourceFailed : CopyResult::TargetFailed;
        }
        if (done == 0)
            return CopyResult::Ok; // the source shrank: its check after the copy tells
        offset += done;
    }
    return CopyResult::Ok;
}

// Copies only the data of a file with holes (SEEK_DATA/SEEK_HOLE) in blocks
// and sets its size, so the holes stay holes in the copy. Unsupported when the
// file system cannot tell where the holes are; nothing is written then.
enum class SparseResult : std::uint8_t { Done, Unsupported };
SparseResult CopySparse(int in, int out, std::int64_t size, std::int64_t blockSize, const CopyProgress& progress,
                        CopyResult& result, std::string& errorText) {
    off_t position = 0;
    bool first = true;
    result = CopyResult::Ok;
    while (position < size) {
        const off_t data = ::lseek(in, position, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break; // a hole up to the end
            if (first)
                return SparseResult::Unsupported;
            errorText = Reason();
            result = CopyResult::SourceFailed;
            return SparseResult::Done;
        }
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0) {
            if (first)
                return SparseResult::Unsupported;
            hole = static_cast<off_t>(size);
        }
        first = false;
        for (off_t at = data; at < hole; at += static_cast<off_t>(blockSize)) {
            const off_t length = std::min<off_t>(static_cast<off_t>(blockSize), hole - at);
            result = CopyRange(in, out, at, length, errorText);
            if (result != CopyResult::Ok)
                return SparseResult::Done;
            if (progress && !progress(at + length)) {
                result = CopyResult::Stopped;
                return SparseResult::Done;
            }
        }
        position = hole;
    }
    if (::ftruncate(out, static_cast<off_t>(size)) != 0) {
        errorText = Reason();
        result = CopyResult::TargetFailed;
    } else if (progress && !progress(size)) {
        result = CopyResult::Stopped;
    }
    return SparseResult::Done;
}

// True when the file takes fewer blocks than its size needs: it has holes.
bool HasHoles(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_size > 0 && static_cast<std::int64_t>(st.st_blocks) * 512 < st.st_size;
}

// Fills the new file out from in (whose status before is given) and gives it
// the source's times and permission bits; the new file stays where it is.
CopyResult FillNewFile(int in, const struct stat& before, int out, const CopyRequest& request, CopyReport& report) {
    CopyResult result = CopyResult::Ok;
    if (!HasHoles(before) || CopySparse(in, out, static_cast<std::int64_t>(before.st_size), request.blockSize,
                                        request.progress, result, report.errorText) == SparseResult::Unsupported)
        result = CopyBlocks(in, out, static_cast<std::int64_t>(before.st_size), request.blockSize, request.progress,
                            report.errorText);
    if (result != CopyResult::Ok)
        return result;
    struct stat after {};
    if (::fstat(in, &after) != 0) {
        report.errorText = Reason();
        return CopyResult::SourceFailed;
    }
    if (after.st_size != before.st_size || ToNs(after.st_mtim) != ToNs(before.st_mtim))
        return CopyResult::SourceChanged;
    // The file was made with the source's permission bits; they need setting
    // again only where the creation mask took some away.
    const mode_t mode = before.st_mode & 0777;
    const timespec times[2] = {before.st_atim, before.st_mtim};
    struct stat written {};
    if (::futimens(out, times) != 0 || ::fstat(out, &written) != 0) {
        report.errorText = Reason();
        return CopyResult::TargetFailed;
    }
    if ((written.st_mode & 0777) != mode) {
        if (::fchmod(out, mode) == 0) {
            written.st_mode = (written.st_mode & ~07777) | mode;
        } else {
            // A file system such as FAT keeps only some of the bits: the copy
            // has what it allows, and the run says so once.
            if (errno != EPERM) {
                report.errorText = Reason();
                return CopyResult::TargetFailed;
            }
            report.notHeld |= kMetaModes;
            ::fstat(out, &written);
        }
    }
    if (request.metadata) {
        // Both were examined just now, after the last change made to them.
        const MetadataReport meta = posix::CopyMetadata({in, false}, after, {out, false}, written);
        report.notHeld |= meta.notHeld;
        if (!meta.ok) {
            report.errorText = meta.errorText;
            return CopyResult::TargetFailed;
        }
    }
    report.device = static_cast<std::uint64_t>(written.st_dev);
    report.inode = static_cast<std::uint64_t>(written.st_ino);
    return CopyResult::Ok;
}

} // namespace

HeldFolder::HeldFolder(const std::string& path) {
    const int fd = posix::OpenFolder(path, O_PATH);
    Reset(fd, path, fd < 0 ? Reason() : std::string());
}

void HeldFolder::Reset(std::intptr_t handle, std::string path, std::string errorText) {
    if (fHandle != kNoHandle && fHandle != handle)
        ::close(static_cast<int>(fHandle));
    fHandle = handle < 0 ? kNoHandle : handle;
    fPath = std::move(path);
    fErrorText = std::move(errorText);
}

Status OpenFolderBelow(const HeldFolder& root, const std::string& below, HeldFolder& held) {
    std::string path = root.path();
    if (!below.empty())
        path += below + (below.back() == '/' ? "" : "/");
    if (!root.ok()) {
        held.Reset(HeldFolder::kNoHandle, path, root.errorText());
        return Error{0, std::move(path), root.errorText()};
    }
    const int rootFd = static_cast<int>(root.handle());
    std::string relative = below;
    while (!relative.empty() && relative.back() == '/')
        relative.pop_back();
    if (relative.empty())
        relative = ".";
    // One call for the whole path, refusing every link on it and any way out of root.
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd = static_cast<int>(::syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how));
    if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == E2BIG || errno == ENAMETOOLONG || errno == EAGAIN)) {
        // No openat2 here (or a path longer than one call takes): name by name.
        UniqueFd folder(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
        const bool entered = folder.ok() && StepThroughNamesBelow(below, "/", [&](const std::string& name) {
            UniqueFd next(::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!next.ok())
                return false;
            folder.swap(next);
            return true;
        });
        fd = entered ? folder.release() : -1;
    }
    const Status status = posix::StatusFrom(fd >= 0, path);
    held.Reset(fd, std::move(path), status ? std::string() : status.error().text);
    return status;
}

FolderMade MakeFolderIn(const HeldFolder& parent, const std::string& name, std::string& errorText) {
    if (!parent.ok()) {
        errorText = parent.errorText();
        return FolderMade::Failed;
    }
    const int fd = static_cast<int>(parent.handle());
    if (::mkdirat(fd, name.c_str(), 0777) == 0)
        return FolderMade::Made;
    struct stat st {};
    if (errno != EEXIST || ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        errorText = Reason();
        return FolderMade::Failed;
    }
    return S_ISDIR(st.st_mode) ? FolderMade::Existed : FolderMade::Blocked;
}

Status SetTimesIn(const HeldFolder& parent, const std::string& name, std::int64_t accessedNs,
                  std::int64_t modifiedNs) {
    if (!parent.ok())
        return Error{0, parent.path() + name, parent.errorText()};
    const timespec times[2] = {FromNs(accessedNs), FromNs(modifiedNs)};
    return posix::StatusFrom(
        ::utimensat(static_cast<int>(parent.handle()), name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0,
        parent.path() + name);
}

Status CreateUniqueFile(const std::string& folder, const std::string& prefix, std::string& path) {
    const HeldFolder held(folder);
    if (!held.ok())
        return Error{0, folder, held.errorText()};
    std::string name;
    UniqueFd fd(OpenUniqueAt(static_cast<int>(held.handle()), prefix, 0600, name));
    if (!fd.ok())
        return posix::LastError(folder + prefix);
    path = folder + name;
    return {};
}

CopyReport CopyIntoFolder(const std::string& source, const HeldFolder& folder, const std::string& name,
                          const CopyRequest& request) {
    CopyReport report;
    if (!folder.ok())
        return report.Fail(CopyResult::TargetFailed, folder.errorText());
    const int dirFd = static_cast<int>(folder.handle());
    // O_NONBLOCK: a pipe put in the file's place since it was examined is not waited on.
    const PathAt sourceAt(source);
    UniqueFd in(sourceAt.ok() ? ::openat(sourceAt.dir(), sourceAt.name(),
                                         O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)
                              : -1);
    if (!in.ok())
        return report.Fail(CopyResult::SourceFailed, sourceAt.ok() ? Reason() : std::strerror(sourceAt.error()));
    struct stat before {};
    if (::fstat(in.get(), &before) != 0)
        return report.Fail(CopyResult::SourceFailed, Reason());
    if (!S_ISREG(before.st_mode))
        return report.Fail(CopyResult::SourceChanged, "no longer a regular file");

    std::string tempName;
    UniqueFd out(OpenUniqueAt(dirFd, request.prefix, before.st_mode & 0777, tempName));
    if (!out.ok())
        return report.Fail(CopyResult::TargetFailed, Reason());
    report.result = FillNewFile(in.get(), before, out.get(), request, report);
    if (report.result == CopyResult::Ok && !out.close())
        report.Fail(CopyResult::TargetFailed, Reason());
    // Renaming a file over a folder fails, so a folder in the way is never replaced.
    if (report.result == CopyResult::Ok && ::renameat(dirFd, tempName.c_str(), dirFd, name.c_str()) != 0)
        report.Fail(CopyResult::TargetFailed, Reason());
    if (report.result != CopyResult::Ok) {
        out.close();
        ::unlinkat(dirFd, tempName.c_str(), 0);
    }
    return report;
}

CopyReport LinkIntoFolder(const HeldFolder& linkFolder, const std::string& linkName, std::int64_t size,
                          std::int64_t modifiedNs, const HeldFolder& folder, const std::string& name,
                          const std::string& prefix) {
    CopyReport report;
    if (!linkFolder.ok() || !folder.ok())
        return report.Fail(CopyResult::TargetFailed, linkFolder.ok() ? folder.errorText() : linkFolder.errorText());
    const int fromFd = static_cast<int>(linkFolder.handle());
    const int dirFd = static_cast<int>(folder.handle());
    struct stat existing {};
    if (::fstatat(fromFd, linkName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0)
        return report.Fail(CopyResult::TargetFailed, Reason());
    if (!S_ISREG(existing.st_mode) || existing.st_size != size || ToNs(existing.st_mtim) != modifiedNs)
        return report.Fail(CopyResult::TargetFailed, "the linked copy differs from the source");
    std::string tempName;
    for (int attempt = 0; attempt < 100 && tempName.empty(); ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(NameRandom()()));
        const std::string candidate = prefix + suffix;
        if (::linkat(fromFd, linkName.c_str(), dirFd, candidate.c_str(), 0) == 0)
            tempName = candidate;
        else if (errno != EEXIST)
            return report.Fail(CopyResult::TargetFailed, Reason());
    }
    if (tempName.empty())
        return report.Fail(CopyResult::TargetFailed, std::strerror(EEXIST));
    // The name linked must still be the file examined, not one put there since.
    struct stat linked {};
    if (::fstatat(dirFd, tempName.c_str(), &linked, AT_SYMLINK_NOFOLLOW) != 0 || linked.st_ino != existing.st_ino ||
        linked.st_dev != existing.st_dev)
        report.Fail(CopyResult::TargetFailed, "the linked copy was replaced meanwhile");
    else if (::renameat(dirFd, tempName.c_str(), dirFd, name.c_str()) != 0)
        report.Fail(CopyResult::TargetFailed, Reason());
    // A rename onto a name of the same file does nothing, and the temporary name stays.
    ::unlinkat(dirFd, tempName.c_str(), 0);
    report.device = static_cast<std::uint64_t>(linked.st_dev);
    report.inode = static_cast<std::uint64_t>(linked.st_ino);
    return report;
}

} // namespace os
