#pragma once

// Paths compared the way the platform's file systems compare names: byte for
// byte here, where "Report.txt" and "report.txt" are two files; ignoring
// letter case on Windows, where they are one. Paths are UTF-8.

#include <string_view>

namespace os {

// True when the file systems of this platform treat names differing only in
// letter case as the same name.
bool NamesIgnoreCase();

// a and b name the same entry (as text: no link is followed, no folder
// separator is added or removed).
bool SamePath(std::string_view a, std::string_view b);

// path begins with prefix, letter case counted as the file system counts it.
// For "inside this folder" give the folder with its trailing separator.
bool PathStartsWith(std::string_view path, std::string_view prefix);

} // namespace os
