#pragma once

#include <QString>

// Paths of the user's configuration compared as the file system compares
// names (the platform layer decides: exactly here, ignoring letter case on
// Windows). Every place that asks "the same file?" or "inside that folder?"
// of paths a user entered goes through these.

// a and b name the same entry.
bool SamePath(const QString& a, const QString& b);

// path begins with prefix, letter case counted as the file system does.
bool PathStartsWith(const QString& path, const QString& prefix);

// Folder a is folder b, or lies inside it, or b inside a; both are compared
// with their trailing separator, so "/data" and "/database" do not meet, after
// "." and ".." are resolved and through their real locations (util/path_rule.h).
bool FoldersOverlap(const QString& a, const QString& b);

// Folder inner lies strictly inside folder outer (not the same folder), judged as above.
bool FolderInside(const QString& inner, const QString& outer);
