/*
 * Checks and reshapes paths that come into the program. PathFault screens text for control
 * characters and for UTF-16 halves that name no byte. NormalPath and RealLocation give the textual
 * view and the on-disk view of a path. TFolderPlace holds both views of a folder, so PlacesOverlap
 * and PlaceInside report a match found in either view.
 */
#include "util/path_rule.h"

#include "util/native_path.h"
#include "util/path_compare.h"
#include "util/path_delim.h"

#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <system_error>

TPathFault PathFault(const QString& path, bool needAbsolute) {
    if (path.isEmpty())
        return TPathFault::pfEmpty;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
        // C0, DEL and C1: no file name the user typed or chose holds them.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            return TPathFault::pfControl;
        // A high half is accepted only with a low half right after it, and the pair is then
        // skipped as one character.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < path.size() && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
                ++i;
                continue;
            }
            return TPathFault::pfBrokenText;
        }
        // A lone low half is allowed only in U+DC80..U+DCFF, where it stands for one undecodable
        // byte.
        if (QChar::isLowSurrogate(c) && !IsEscapedByte(QChar(c)))
            return TPathFault::pfBrokenText;
    }
    // This is tested after the scan, so a relative path that holds a control character reports
    // pfControl.
    if (needAbsolute && !path.startsWith(kPathDelim))
        return TPathFault::pfRelative;
    return TPathFault::pfNone;
}

bool HasEscapedBytes(const QString& path) {
    return std::any_of(path.begin(), path.end(), [](QChar c) { return IsEscapedByte(c); });
}

QString VisiblePath(const QString& path) {
    QString out;
    out.reserve(path.size());
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        // Each control character becomes a two-digit lowercase hex escape, so a line feed becomes
        // \x0a; escaped bytes are left as they are.
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F))
            out += QStringLiteral("\\x%1").arg(static_cast<int>(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString NormalPath(const QString& path) {
    // The same bytes always give the same text: escaped bytes that form
    // UTF-8 once joined become the characters they form.
    const QString text = PathFromNative(PathToNative(path));
    const bool absolute = text.startsWith(kPathDelim);
    const bool folder = text.endsWith(kPathDelim);
    QStringList parts;
    for (const QString& part : text.split(kPathDelim, Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        // ".." drops the last part. With nothing to drop, a relative path keeps it, so "../../x"
        // survives, and an absolute one discards it. With / as the separator, /a/./b/../c/ gives
        // /a/c/.
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty() && parts.last() != QLatin1String(".."))
                parts.removeLast();
            else if (!absolute)
                parts << part;
            continue;
        }
        parts << part;
    }
    QString out = absolute ? QString(kPathDelim) : QString();
    out += parts.join(kPathDelim);
    if (folder && !parts.isEmpty())
        out += kPathDelim;
    // A relative path that cancels out, such as a/.., becomes "." rather than empty text.
    if (out.isEmpty() && !text.isEmpty())
        out = QStringLiteral(".");
    return out;
}

QString RealLocation(const QString& path) {
    namespace fs = std::filesystem;
    if (path.isEmpty())
        return {};
    std::error_code error;
    // The kernel resolves ".." after a link physically; weakly_canonical does
    // the same for the part that exists and resolves the rest as text.
    const fs::path real = fs::weakly_canonical(fs::path(PathToNative(path)), error);
    if (error)
        return {};
    QString out = PathFromNative(real.native());
    // Puts back a trailing separator that the resolved form lacks, so a folder path keeps its
    // folder form.
    if (path.endsWith(kPathDelim) && !out.endsWith(kPathDelim))
        out += kPathDelim;
    return out;
}

namespace {

QString AsFolder(const QString& path) {
    return path.isEmpty() || path.endsWith(kPathDelim) ? path : path + kPathDelim;
}

// One folder inside the other or the same, compared as the file system compares names.
bool Meet(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && (PathStartsWith(a, b) || PathStartsWith(b, a));
}

bool Inside(const QString& inner, const QString& outer) {
    return !inner.isEmpty() && !outer.isEmpty() && !SamePath(inner, outer) && PathStartsWith(inner, outer);
}

} // namespace

// AsFolder leaves an empty RealLocation empty, so an unknown Real never matches anything, because
// Meet and Inside reject empty text. The trailing separator keeps /data/ from being a prefix of
// /database/.
TFolderPlace::TFolderPlace(const QString& folder)
    : Normal(AsFolder(NormalPath(folder))), Real(AsFolder(RealLocation(AsFolder(folder)))) {}

bool PlacesOverlap(const TFolderPlace& a, const TFolderPlace& b) {
    return Meet(a.Normal, b.Normal) || Meet(a.Real, b.Real);
}

bool PlaceInside(const TFolderPlace& inner, const TFolderPlace& outer) {
    return Inside(inner.Normal, outer.Normal) || Inside(inner.Real, outer.Real);
}
