/*
 * Copies an entry's owner, POSIX ACLs, extended attributes and mode bits onto another entry
 * through descriptors. Kinds the target file system cannot hold are reported apart from real
 * failures. Descriptors opened with O_PATH cannot serve the f*xattr or fchmod calls, so a
 * MetaHandle with pathOnly set routes those calls through /proc/self/fd/N. Owner changes come
 * before attributes and mode, because a chown clears bits that those steps then restore. The file
 * also compares the carried attributes of two entries and tells whether an owner and group can be
 * given.
 */
#include "os/file_metadata.h"

#include "os/posix/metadata_posix.h"
#include "os/posix/path_at.h"
#include "os/posix/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace os {

namespace posix {

namespace {

// These are the attribute names under which the kernel exposes the access ACL and the default ACL.
constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";

bool Superuser() { return ::geteuid() == 0; }

// For example, descriptor 7 gives "/proc/self/fd/7".
std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// True for the attribute names a copy carries: the user's own, and the
// security and trusted ones where the superuser copies. ACLs (system.*) go
// through their own calls.
bool Carried(const std::string& name) {
    // rfind with position 0 is a starts-with test.
    if (name.rfind("user.", 0) == 0)
        return true;
    return Superuser() && (name.rfind("security.", 0) == 0 || name.rfind("trusted.", 0) == 0);
}

// The attribute names of the entry; false with errno set when they could not
// be listed (a file system without attributes lists none).
bool ListNames(MetaHandle h, std::vector<std::string>& names) {
    names.clear();
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = h.pathOnly ? ::listxattr(ProcName(h.fd).c_str(), buffer.data(), buffer.size())
                                     : ::flistxattr(h.fd, buffer.data(), buffer.size());
        if (n >= 0) {
            for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
                // Names are NUL-separated; strnlen stops at the end of the data even when the last
                // name has no terminator.
                const std::size_t length = ::strnlen(buffer.data() + at, static_cast<std::size_t>(n) - at);
                if (length != 0)
                    names.emplace_back(buffer.data() + at, length);
                at += length + 1;
            }
            return true;
        }
        // A file system without extended attributes is treated as having no names.
        if (errno == ENOTSUP)
            return true;
        if (errno != ERANGE)
            return false;
        const ssize_t need = h.pathOnly ? ::listxattr(ProcName(h.fd).c_str(), nullptr, 0)
                                        : ::flistxattr(h.fd, nullptr, 0);
        if (need < 0)
            return false;
        // The extra 64 bytes allow for names added between the size query and the next listing,
        // which would otherwise give ERANGE again.
        buffer.resize(static_cast<std::size_t>(need) + 64);
    }
}

bool GetValue(MetaHandle h, const std::string& name, std::string& value) {
    // The value can grow between the size query and the read; after four ERANGE results the call
    // gives up and returns false.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t need = h.pathOnly ? ::getxattr(ProcName(h.fd).c_str(), name.c_str(), nullptr, 0)
                                        : ::fgetxattr(h.fd, name.c_str(), nullptr, 0);
        if (need < 0)
            return false;
        value.resize(static_cast<std::size_t>(need));
        const ssize_t got = h.pathOnly ? ::getxattr(ProcName(h.fd).c_str(), name.c_str(), value.data(), value.size())
                                       : ::fgetxattr(h.fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

int SetValue(MetaHandle h, const std::string& name, const std::string& value) {
    return h.pathOnly ? ::setxattr(ProcName(h.fd).c_str(), name.c_str(), value.data(), value.size(), 0)
                      : ::fsetxattr(h.fd, name.c_str(), value.data(), value.size(), 0);
}

int RemoveValue(MetaHandle h, const std::string& name) {
    return h.pathOnly ? ::removexattr(ProcName(h.fd).c_str(), name.c_str()) : ::fremovexattr(h.fd, name.c_str());
}

bool Has(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// These errors mean the value is too large or the file system has no room or no support for it.
bool NotHeldError(int error) { return error == ENOTSUP || error == E2BIG || error == ENOSPC || error == ERANGE; }
bool NotPermitted(int error) { return error == EPERM || error == EACCES; }

// Records a failed call: a kind the file system cannot hold, a change the
// user may not make (left alone), or a real failure.
void Note(MetadataReport& report, unsigned kind, int error, const char* what) {
    // Only the first real failure is recorded; refusals for lack of permission are dropped
    // silently.
    if (NotHeldError(error))
        report.notHeld |= kind;
    else if (!NotPermitted(error) && report.ok) {
        report.ok = false;
        report.errorText = std::string(what) + ": " + std::strerror(error);
    }
}

// One ACL of source (kind is its attribute name) given to target, or taken
// from target when source has none.
void CopyAcl(MetaHandle source, const std::vector<std::string>& sourceNames, MetaHandle target,
             const std::vector<std::string>& targetNames, const char* kind, MetadataReport& report) {
    const acl_type_t type = std::strcmp(kind, kAccessAcl) == 0 ? ACL_TYPE_ACCESS : ACL_TYPE_DEFAULT;
    // When the source has no ACL of this kind, the target's is removed; ENODATA means it was
    // already gone.
    if (!Has(sourceNames, kind)) {
        if (Has(targetNames, kind) && RemoveValue(target, kind) != 0 && errno != ENODATA)
            Note(report, kMetaAcls, errno, "ACL");
        return;
    }
    // acl_get_file takes a path, so the /proc name of the descriptor is used.
    const acl_t acl = ::acl_get_file(ProcName(source.fd).c_str(), type);
    if (!acl) {
        Note(report, kMetaAcls, errno, "ACL");
        return;
    }
    if (::acl_set_file(ProcName(target.fd).c_str(), type, acl) != 0)
        Note(report, kMetaAcls, errno, "ACL");
    ::acl_free(acl);
}

// AT_EMPTY_PATH stats the descriptor itself, which also works for O_PATH descriptors and links.
bool Stat(MetaHandle h, struct stat& st) { return ::fstatat(h.fd, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) == 0; }

int ChangeMode(MetaHandle h, mode_t mode) {
    return h.pathOnly ? ::chmod(ProcName(h.fd).c_str(), mode) : ::fchmod(h.fd, mode);
}

} // namespace

MetadataReport CopyMetadata(MetaHandle source, MetaHandle target) {
    struct stat from {}, to {};
    // errno is still that of the stat call that failed.
    if (!Stat(source, from) || !Stat(target, to)) {
        MetadataReport report;
        report.ok = false;
        report.errorText = std::strerror(errno);
        return report;
    }
    return CopyMetadata(source, from, target, to);
}

MetadataReport CopyMetadata(MetaHandle source, const struct stat& from, MetaHandle target, const struct stat& known) {
    MetadataReport report;
    struct stat to = known;
    // Whether target's status may differ from to, which is then read again.
    bool changed = false;
    // Owner first: a change of owner clears the set-id bits and capabilities,
    // which the mode and the attributes then give back.
    if (to.st_uid != from.st_uid || to.st_gid != from.st_gid) {
        changed = true;
        const bool superuser = Superuser();
        // An empty name with AT_EMPTY_PATH changes the entry the descriptor refers to.
        if (::fchownat(target.fd, "", from.st_uid, from.st_gid, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
            // The superuser refused: the file system keeps no owners. Others
            // may still give their own file one of their groups.
            if (superuser && (errno == EPERM || errno == EINVAL))
                report.notHeld |= kMetaOwners;
            else if (!superuser && from.st_gid != to.st_gid)
                ::fchownat(target.fd, "", static_cast<uid_t>(-1), from.st_gid, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
        }
    }
    // A link gets only its owner; its mode and attributes are left alone.
    if (S_ISLNK(from.st_mode) || S_ISLNK(to.st_mode))
        return report;
    std::vector<std::string> sourceNames, targetNames;
    if (!ListNames(source, sourceNames)) {
        report.ok = false;
        report.errorText = std::string("attributes: ") + std::strerror(errno);
        return report;
    }
    // Target names that cannot be listed are treated as none, so nothing is removed from the
    // target and every value is written.
    if (!ListNames(target, targetNames))
        targetNames.clear();
    if (!sourceNames.empty() || !targetNames.empty()) {
        // The ACL calls need paths, so both handles are marked pathOnly here.
        const MetaHandle sourcePath{source.fd, true};
        const MetaHandle targetPath{target.fd, true};
        CopyAcl(sourcePath, sourceNames, targetPath, targetNames, kAccessAcl, report);
        if (S_ISDIR(from.st_mode))
            CopyAcl(sourcePath, sourceNames, targetPath, targetNames, kDefaultAcl, report);
        // An owner without write permission may not set attributes: it is
        // granted for the while, and the mode below is set exactly anyway.
        Stat(target, to);
        // Setting an access ACL also rewrites the group bits of the mode, so the status is read
        // again before the write-permission check, and the final mode check reads it again as
        // well.
        changed = true;
        if (!Superuser() && (to.st_mode & S_IWUSR) == 0 && to.st_uid == ::geteuid())
            ChangeMode(target, (to.st_mode & 07777) | S_IWUSR);
        std::string value, present;
        for (const std::string& name : sourceNames) {
            if (!Carried(name))
                continue;
            if (!GetValue(source, name, value)) {
                Note(report, kMetaAttributes, errno, name.c_str());
                continue;
            }
            // A value that is already equal is not written again, which avoids a needless change
            // to the target.
            if (Has(targetNames, name.c_str()) && GetValue(target, name, present) && present == value)
                continue;
            if (SetValue(target, name, value) != 0)
                Note(report, kMetaAttributes, errno, name.c_str());
        }
        // security.selinux is never removed from the target. Failures to remove an attribute are
        // not reported.
        for (const std::string& name : targetNames)
            if (Carried(name) && name != "security.selinux" && !Has(sourceNames, name.c_str()))
                RemoveValue(target, name);
    }
    // All of the set-id, sticky and permission bits are copied, so 04755 stays 04755.
    const mode_t mode = from.st_mode & 07777;
    // The target is read again only when an earlier step may have changed it.
    if ((!changed || Stat(target, to)) && (to.st_mode & 07777) != mode && ChangeMode(target, mode) != 0) {
        // Only EPERM, for the superuser or the target's owner, marks modes as not held; other
        // chmod failures go unreported.
        if (Superuser() || to.st_uid == ::geteuid())
            report.notHeld |= errno == EPERM ? kMetaModes : 0;
    }
    return report;
}

} // namespace posix

namespace {

// Opens path itself (a link is opened, not followed) for the metadata calls.
posix::UniqueFd OpenItself(const std::string& path) {
    const posix::PathAt at(path);
    if (!at.ok()) {
        errno = at.error();
        return posix::UniqueFd();
    }
    // O_PATH with O_NOFOLLOW opens a link itself rather than its target.
    return posix::UniqueFd(::openat(at.dir(), at.name(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

bool AttributesOf(posix::MetaHandle h, std::vector<std::pair<std::string, std::string>>& carried) {
    std::vector<std::string> names;
    if (!posix::ListNames(h, names))
        return false;
    carried.clear();
    std::string value;
    for (const std::string& name : names) {
        // The ACL values are compared alongside the carried attributes.
        if (!posix::Carried(name) && name != posix::kAccessAcl && name != posix::kDefaultAcl)
            continue;
        if (!posix::GetValue(h, name, value))
            return false;
        carried.emplace_back(name, value);
    }
    // Sorting makes the comparison independent of the order in which names are listed.
    std::sort(carried.begin(), carried.end());
    return true;
}

} // namespace

bool OwnerSettable(std::uint32_t uid, std::uint32_t gid) {
    if (::geteuid() == 0)
        return true;
    if (uid != ::geteuid())
        return false;
    if (gid == ::getegid())
        return true;
    // With more than 256 supplementary groups getgroups fails. The -1 then becomes an empty
    // search, so only the primary group is accepted.
    gid_t groups[256];
    const int count = ::getgroups(256, groups);
    return std::find(groups, groups + std::max(count, 0), static_cast<gid_t>(gid)) != groups + std::max(count, 0);
}

MetadataReport CopyMetadataIn(const std::string& source, const HeldFolder& folder, const std::string& name) {
    MetadataReport report;
    const posix::UniqueFd in(OpenItself(source));
    // The name is opened inside the held folder without following a link at that name.
    const posix::UniqueFd out(
        folder.ok() ? ::openat(static_cast<int>(folder.handle()), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1);
    if (!in.ok() || !out.ok()) {
        report.ok = false;
        // When only the folder is unusable, its own error text is given instead of errno.
        report.errorText = folder.ok() || !in.ok() ? std::strerror(errno) : folder.errorText();
        return report;
    }
    return posix::CopyMetadata({in.get(), true}, {out.get(), true});
}

bool AttributesDiffer(const std::string& source, const std::string& target) {
    const posix::UniqueFd in(OpenItself(source));
    const posix::UniqueFd out(OpenItself(target));
    struct stat st {};
    // Any entry that cannot be opened or read counts as differing.
    if (!in.ok() || !out.ok() || ::fstat(in.get(), &st) != 0)
        return true;
    // Only the source's type is checked; attributes of links are not compared.
    if (S_ISLNK(st.st_mode))
        return false;
    std::vector<std::pair<std::string, std::string>> a, b;
    return !AttributesOf({in.get(), true}, a) || !AttributesOf({out.get(), true}, b) || a != b;
}

} // namespace os
