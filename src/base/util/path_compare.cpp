#include "util/path_compare.h"

#include "os/path_compare.h"
#include "util/native_path.h"
#include "util/string_lists.h"

bool SamePath(const QString& a, const QString& b) { return os::SamePath(PathToNative(a), PathToNative(b)); }

bool PathStartsWith(const QString& path, const QString& prefix) {
    return os::PathStartsWith(PathToNative(path), PathToNative(prefix));
}

bool FoldersOverlap(const QString& a, const QString& b) {
    const QString x = IncludeBackslash(a);
    const QString y = IncludeBackslash(b);
    return PathStartsWith(x, y) || PathStartsWith(y, x);
}

bool FolderInside(const QString& inner, const QString& outer) {
    const QString x = IncludeBackslash(inner);
    const QString y = IncludeBackslash(outer);
    return !SamePath(x, y) && PathStartsWith(x, y);
}
