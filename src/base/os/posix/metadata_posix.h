#pragma once

// The metadata copy on open descriptors, shared by the content copy (which
// holds both files open) and the copy of metadata alone.

#include "os/file_metadata.h"

#include <sys/stat.h>

namespace os::posix {

// An open entry for the metadata calls. A descriptor opened for reading or
// writing takes the calls on descriptors; one opened with O_PATH (a folder,
// a link, a file the user may not read) is reached through its
// /proc/self/fd name, which leads to the very object and never further.
struct MetaHandle {
    int fd = -1;
    bool pathOnly = false;
};

// Gives target the owner, group, ACLs, extended attributes and 12-bit mode of
// source (for a link: the owner and group only); see CopyMetadataIn.
MetadataReport CopyMetadata(MetaHandle source, MetaHandle target);
// The same when the caller has just read the status of both (from and to):
// a file copy does, and each status read again would cost a call per file.
MetadataReport CopyMetadata(MetaHandle source, const struct stat& from, MetaHandle target, const struct stat& to);

} // namespace os::posix
