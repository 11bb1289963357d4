#include "os/held_writes.h"

#include <limits>

// Restoring into a held folder is not built for Windows yet: every call
// fails with a reason, so a restore there reports instead of writing.

namespace os {

namespace {
const char* const kNotHere = "restoring is not available on this system";
} // namespace

NewFileIn::NewFileIn(const HeldFolder& folder, const std::string&) : fFolder(folder) { fErrorText = kNotHere; }
NewFileIn::~NewFileIn() = default;
bool NewFileIn::Write(const void*, std::size_t) { return false; }
bool NewFileIn::Finish(std::uint32_t, std::int64_t, std::int64_t, std::int64_t&) { return false; }
bool NewFileIn::Commit(const std::string&, bool, bool& exists) {
    exists = false;
    return false;
}

PathStatus StatusIn(const HeldFolder&, const std::string&) {
    PathStatus status;
    status.kind = PathKind::Error;
    status.errorText = kNotHere;
    return status;
}

bool MakeSymLinkIn(const HeldFolder&, const std::string&, const std::string&, bool& exists, std::string& errorText) {
    exists = false;
    errorText = kNotHere;
    return false;
}

bool SetFolderPermissionsIn(const HeldFolder&, const std::string&, std::uint32_t) { return false; }

std::uint64_t FreeBytesIn(const HeldFolder&) { return std::numeric_limits<std::uint64_t>::max(); }

} // namespace os
