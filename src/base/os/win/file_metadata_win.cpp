#include "os/file_metadata.h"

// Windows keeps owners and ACLs in security descriptors that a storage copy
// does not take over: a copy carries what it always carried there, and
// nothing is reported as refused.

namespace os {

bool OwnerSettable(std::uint32_t, std::uint32_t) { return false; }

MetadataReport CopyMetadataIn(const std::string&, const HeldFolder&, const std::string&) { return {}; }

bool AttributesDiffer(const std::string&, const std::string&) { return false; }

} // namespace os
