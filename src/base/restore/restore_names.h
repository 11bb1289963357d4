#pragma once

// The names an archive gives its entries, taken only when they stay inside
// the restore folder: no "..", no absolute name, no drive letter, no
// backslash, no zero byte. A link's target is taken only when it points to a
// place inside the restore folder as well.

#include <string>
#include <vector>

// The names of a stored path, top down, "." and empty names dropped; empty
// with problem set when the path may not be restored.
std::vector<std::string> SafeNamesOf(const std::string& stored, std::string& problem);

// Whether a link at names (its own name last) with target stays inside the
// restore folder when followed; problem says why not.
bool LinkStaysInside(const std::vector<std::string>& names, const std::string& target, std::string& problem);

// name with " (stamp)" put before its extension: the name a "keep both" restore gives.
std::string NameWithSuffix(const std::string& name, const std::string& stamp);
