#pragma once

// What a stat result and a nanosecond count mean to the platform layer's
// callers: shared by the file operations and the writes into held folders.

#include "os/file_ops.h"

#include <cstdint>
#include <ctime>

#include <sys/stat.h>

namespace os::posix {

inline constexpr std::int64_t kNsPerSecond = 1000000000;

inline std::int64_t ToNs(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * kNsPerSecond + t.tv_nsec; }

inline timespec FromNs(std::int64_t ns) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(ns / kNsPerSecond);
    t.tv_nsec = static_cast<long>(ns % kNsPerSecond);
    if (t.tv_nsec < 0) {
        t.tv_nsec += kNsPerSecond;
        --t.tv_sec;
    }
    return t;
}

// The status of a stat result; the kind does not follow links.
inline void FillStatus(const struct stat& st, PathStatus& status) {
    if (S_ISREG(st.st_mode))
        status.kind = PathKind::File;
    else if (S_ISDIR(st.st_mode))
        status.kind = PathKind::Folder;
    else if (S_ISLNK(st.st_mode))
        status.kind = PathKind::SymLink;
    else
        status.kind = PathKind::Other;
    status.size = status.kind == PathKind::File ? static_cast<std::int64_t>(st.st_size) : 0;
    status.modifiedNs = ToNs(st.st_mtim);
    status.accessedNs = ToNs(st.st_atim);
    status.readOnly = (st.st_mode & S_IWUSR) == 0;
    status.permissions = static_cast<std::uint32_t>(st.st_mode & 0777);
    status.device = static_cast<std::uint64_t>(st.st_dev);
    status.inode = static_cast<std::uint64_t>(st.st_ino);
    status.links = static_cast<std::uint64_t>(st.st_nlink);
}

} // namespace os::posix
