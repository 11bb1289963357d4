#pragma once

#include <QString>

// The one rule for every path that enters the program, wherever it comes
// from (the profile editor, an imported file, Backup.ini, the command line,
// a script action): the text must name exactly one path, so nothing a run
// writes can land beside the place the user meant.

enum class TPathFault {
    pfNone,
    pfEmpty,
    pfRelative,   // where an absolute path is needed
    pfControl,    // a zero byte or another control character: the system would cut or change the name
    pfBrokenText, // a lone UTF-16 half that names no byte (bytes that are not UTF-8 are kept as bytes)
};

// What is wrong with path by the rule; blanks around it are the caller's to trim.
TPathFault PathFault(const QString& path, bool needAbsolute = true);

// The path holds bytes that are not UTF-8 (kept as the path codec's escapes).
bool HasEscapedBytes(const QString& path);

// The path as a message shows it: control characters written as "\xNN".
QString VisiblePath(const QString& path);

// The path with "." and ".." resolved and repeated separators collapsed, as
// text only (no link is followed); a trailing separator stays. ".." above the
// root stays at the root.
QString NormalPath(const QString& path);

// Where the path really lies: the links of the part that exists followed,
// the rest resolved as text; a trailing separator stays. Empty when the
// existing part cannot be examined.
QString RealLocation(const QString& path);

// A folder as the overlap checks see it: its normal text and its real
// location, each with a trailing separator. Made once per folder, compared often.
struct TFolderPlace {
    QString Normal;
    QString Real; // empty when unknown

    explicit TFolderPlace(const QString& folder);
};

// a and b are one folder, or one lies inside the other, in either view.
bool PlacesOverlap(const TFolderPlace& a, const TFolderPlace& b);
// inner lies inside outer, in either view, without being the same folder in both.
bool PlaceInside(const TFolderPlace& inner, const TFolderPlace& outer);
