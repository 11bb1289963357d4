#pragma once

// What a true copy carries besides content and times: the whole mode, the
// owner and group, extended attributes and access control lists. Each is set
// where the program may set it and the storage's file system can hold it;
// what the user may not set is left without an error, and what the file
// system cannot hold is reported by kind, so that a run says it once.

#include "os/file_ops.h"

#include <cstdint>
#include <string>

namespace os {

// Kinds of metadata, as bits of MetadataReport::notHeld.
inline constexpr unsigned kMetaOwners = 0x1;
inline constexpr unsigned kMetaModes = 0x2;
inline constexpr unsigned kMetaAttributes = 0x4;
inline constexpr unsigned kMetaAcls = 0x8;

struct MetadataReport {
    bool ok = true;
    unsigned notHeld = 0;  // kMeta* kinds the target's file system refused
    std::string errorText; // the system's reason when ok is false
};

// The owner, group and 12-bit mode of an entry, as a listing records them.
struct Ownership {
    std::uint32_t mode = 0; // permission, set-id and sticky bits
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    bool operator==(const Ownership&) const = default;
};

// True when this process may give an entry this owner and group (always as
// the superuser; otherwise only its own user and one of its groups), so that
// a difference in them is one a copy can mend.
bool OwnerSettable(std::uint32_t uid, std::uint32_t gid);

// Gives name inside folder (a file, folder or symbolic link, never followed)
// the owner, group, mode, ACLs and extended attributes of source (never
// followed either): for a link only the owner and group. Times are left.
MetadataReport CopyMetadataIn(const std::string& source, const HeldFolder& folder, const std::string& name);

// True when the extended attributes or ACLs of source and target (neither
// followed) differ in what a copy would carry; also when either cannot be read.
bool AttributesDiffer(const std::string& source, const std::string& target);

} // namespace os
