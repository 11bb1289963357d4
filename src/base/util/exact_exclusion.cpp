/*
 * Builds and parses exact exclusion lines, and groups the relative paths they name by their parent
 * folder for a scan. ExactEntriesOfPair keeps the lines whose pair folder matches one of the
 * pair's folders. Add files each path under its folder's key, and Covers walks a path's folders
 * from the root, asking NamesIn for each folder and Holds for the name. Keys are case-folded only
 * where the file system ignores letter case.
 */
#include "util/exact_exclusion.h"

#include "os/path_compare.h"
#include "util/path_compare.h"
#include "util/path_delim.h"
#include "util/string_lists.h"

namespace {

// Names as the file system tells them apart.
QString NameKey(const QString& text) { return os::NamesIgnoreCase() ? text.toCaseFolded() : text; }

} // namespace

QString ExactExclusionLine(const QString& pairFolder, const QString& relativePath, bool isFolder) {
    QString entry = relativePath;
    // All trailing separators are stripped first, so a folder ends with exactly one separator and
    // a file with none: "2023//" as a folder gives "2023/".
    while (entry.endsWith(kPathDelim))
        entry.chop(1);
    if (isFolder)
        entry += kPathDelim;
    return kExactExclusionMark + IncludeBackslash(pairFolder) + kPathDelim + entry;
}

std::optional<TExactExclusion> ParseExactExclusion(const QString& line) {
    if (!line.startsWith(kExactExclusionMark))
        return std::nullopt;
    // A relative path never holds two separators in a row: the last pair ends the folder.
    const QString twice = QString(kPathDelim) + kPathDelim;
    const qsizetype split = line.lastIndexOf(twice);
    if (split < 1)
        return std::nullopt;
    // For "=/home/ann/Docs//2023/report.pdf", the last "//" starts at 15, so PairFolder is
    // "/home/ann/Docs/" and RelativePath is "2023/report.pdf".
    TExactExclusion exact{line.mid(1, split), line.mid(split + 2)};
    if (exact.RelativePath.isEmpty() || exact.RelativePath == kPathDelim)
        return std::nullopt;
    return exact;
}

QString ExclusionLineKey(const QString& line) {
    // An exact line's key folds case only where the file system does, pair folder included.
    return ParseExactExclusion(line) ? NameKey(line) : line.toCaseFolded();
}

void TExactEntries::Add(const QString& relativePath) {
    const bool isFolder = relativePath.endsWith(kPathDelim);
    const QString path = isFolder ? relativePath.chopped(1) : relativePath;
    const qsizetype cut = path.lastIndexOf(kPathDelim) + 1;
    // Add("2023/old/") files "old/" under the key "2023/", and Add("a.txt") files "a.txt" under
    // the root key "".
    fByFolder[NameKey(path.left(cut))].insert(NameKey(path.mid(cut) + (isFolder ? QString(kPathDelim) : QString())));
}

const QSet<QString>* TExactEntries::NamesIn(const QString& folder) const {
    const auto found = fByFolder.constFind(NameKey(folder));
    return found == fByFolder.constEnd() ? nullptr : &found.value();
}

bool TExactEntries::Holds(const QSet<QString>& names, const QString& name, bool isFolder) {
    return names.contains(NameKey(isFolder ? name + kPathDelim : name));
}

bool TExactEntries::Covers(const QString& relativePath, bool isFolder) const {
    qsizetype start = 0;
    while (true) {
        const qsizetype end = relativePath.indexOf(kPathDelim, start);
        const bool last = end < 0;
        const QSet<QString>* names = NamesIn(relativePath.left(start));
        const QString name = relativePath.mid(start, last ? -1 : end - start);
        // Every segment before the last is a folder. For "2023/old/x.txt", "2023/" is looked up in
        // the root, then "old/" in "2023/", then "x.txt" in "2023/old/".
        if (names && Holds(*names, name, last ? isFolder : true))
            return true;
        if (last)
            return false;
        start = end + 1;
    }
}

TExactEntries ExactEntriesOfPair(const std::vector<TExactExclusion>& lines, const QStringList& pairFolders) {
    TExactEntries entries;
    for (const TExactExclusion& line : lines)
        for (const QString& folder : pairFolders)
            if (!folder.isEmpty() && SamePath(IncludeBackslash(folder), line.PairFolder)) {
                entries.Add(line.RelativePath);
                break;
            }
    return entries;
}
