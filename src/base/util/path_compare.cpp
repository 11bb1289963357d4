/*
 * Converts user paths to native bytes for the platform's name comparison, and hands folder checks
 * to TFolderPlace views.
 */
#include "util/path_compare.h"

#include "os/path_compare.h"
#include "util/native_path.h"
#include "util/path_rule.h"

bool SamePath(const QString& a, const QString& b) { return os::SamePath(PathToNative(a), PathToNative(b)); }

bool PathStartsWith(const QString& path, const QString& prefix) {
    return os::PathStartsWith(PathToNative(path), PathToNative(prefix));
}

// Each call builds both places anew, so the real locations are looked up on disk every time.
bool FoldersOverlap(const QString& a, const QString& b) { return PlacesOverlap(TFolderPlace(a), TFolderPlace(b)); }

bool FolderInside(const QString& inner, const QString& outer) {
    return PlaceInside(TFolderPlace(inner), TFolderPlace(outer));
}
