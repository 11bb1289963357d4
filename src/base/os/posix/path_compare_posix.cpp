/*
 * Compares paths byte for byte: case always counts, and a prefix means leading bytes.
 */
#include "os/path_compare.h"

namespace os {

bool NamesIgnoreCase() { return false; }

bool SamePath(std::string_view a, std::string_view b) { return a == b; }

bool PathStartsWith(std::string_view path, std::string_view prefix) { return path.substr(0, prefix.size()) == prefix; }

} // namespace os
