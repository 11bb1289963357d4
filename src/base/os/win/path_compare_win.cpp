#include "os/path_compare.h"

#include "os/win/wide_text.h"

#include <string>

namespace os {

namespace {

// NTFS and FAT fold names with the system's upper-case table; the ordinal
// comparison that ignores case uses the same table.
bool EqualIgnoringCase(const std::wstring& a, const wchar_t* b, int bLength) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b, bLength, TRUE) == CSTR_EQUAL;
}

} // namespace

bool NamesIgnoreCase() { return true; }

bool SamePath(std::string_view a, std::string_view b) {
    const std::wstring wa = win::Widen(std::string(a));
    const std::wstring wb = win::Widen(std::string(b));
    return EqualIgnoringCase(wa, wb.data(), static_cast<int>(wb.size()));
}

bool PathStartsWith(std::string_view path, std::string_view prefix) {
    const std::wstring wpath = win::Widen(std::string(path));
    const std::wstring wprefix = win::Widen(std::string(prefix));
    if (wprefix.size() > wpath.size())
        return false;
    return EqualIgnoringCase(wprefix, wpath.data(), static_cast<int>(wprefix.size()));
}

} // namespace os
