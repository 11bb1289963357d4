#pragma once

#include <QChar>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Exclusion lines that name one entry of one folder pair exactly: "=", the
// folder of one side of the pair (ending with the separator), the separator
// once more, and the entry's path relative to that folder, a folder's ending
// with the separator:
//     =/home/ann/Docs//2023/report.pdf    the file 2023/report.pdf of that pair
//     =/home/ann/Docs//2023/              the folder 2023 and all it holds
// Such a line leaves out that entry on both sides of its pair and nothing else:
// not the same name in another folder or pair, not a longer name that begins
// alike, and, where the file system counts letter case, not another case.
// Under the older rules a line starting with "=" is a file-name mask, and a
// mask holding two separators in a row never matches a name, so no line that
// left anything out before reads as one of these.

inline constexpr QChar kExactExclusionMark{u'='};

struct TExactExclusion {
    QString PairFolder;   // ending with the separator
    QString RelativePath; // a folder's ending with the separator
};

// The line for the entry at relativePath below pairFolder.
QString ExactExclusionLine(const QString& pairFolder, const QString& relativePath, bool isFolder);
// The entry a line names; none for a line of any other form.
std::optional<TExactExclusion> ParseExactExclusion(const QString& line);

// The form under which two exclusion lines are one: an exact line compared as
// the file system compares names, any other line ignoring letter case.
QString ExclusionLineKey(const QString& line);

// Relative paths that a scan leaves out exactly, grouped by their folder so
// that a walk asks once per folder and compares names only where it must.
class TExactEntries {
public:
    // A path relative to the walked root, a folder's ending with the separator.
    void Add(const QString& relativePath);
    bool IsEmpty() const { return fByFolder.isEmpty(); }
    // The names left out directly inside folder (relative to the root, with its
    // trailing separator; empty for the root itself); null when none.
    const QSet<QString>* NamesIn(const QString& folder) const;
    // Whether names (of NamesIn) holds the entry of this name.
    static bool Holds(const QSet<QString>& names, const QString& name, bool isFolder);
    // Whether the entry at relativePath is left out, itself or inside a
    // folder that is (a folder's path given without its trailing separator).
    bool Covers(const QString& relativePath, bool isFolder) const;

private:
    QHash<QString, QSet<QString>> fByFolder;
};

// The entries that exact lines name for the pair of these folders (each side's
// folder, as configured and as a run resolved it).
TExactEntries ExactEntriesOfPair(const std::vector<TExactExclusion>& lines, const QStringList& pairFolders);
