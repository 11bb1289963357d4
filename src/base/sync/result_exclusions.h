#pragma once

#include "util/exact_exclusion.h"
#include "util/file_mask.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The exclusion lines that a sync result list offers for one of its entries,
// and the list's own guess of which entries the profile's lines now leave
// out. Entries are named by their path relative to their side's folder.

// The beginning of the relative path up to and including its last separator;
// empty for an entry that lies directly in its side's folder.
QString EntryFolderPart(const QString& relativePath);
// The extension of the entry's name, its dot included ("report.pdf" gives
// ".pdf", ".profile" gives ".profile"); empty when the name has no dot.
QString EntryExtension(const QString& relativePath);

// "Only this file / folder": the exact line (exact_exclusion.h) of the entry
// below root, its side's folder, and nothing else.
QString ThisEntryExclusion(const QString& root, const QString& relativePath, bool isFolder);
// "Files with same extension": "*" followed by the extension; empty when there is none.
QString ExtensionExclusion(const QString& relativePath);
// "Subfolder": the exact line of the folder the entry lies in. Empty for an
// entry directly in its side's folder: that would leave out everything.
QString SubfolderExclusion(const QString& root, const QString& relativePath);

// Tells from a profile's exclusion lines whether an entry is left out: an
// exact line when it names the entry's side folder and the entry or a folder
// it lies in; a line starting with the separator is a fragment of the
// upper-cased full path (a folder's without its trailing separator), any other
// line a mask matched against the relative path, in which "*" also spans
// separators. This is close to what a run decides and meant only for showing;
// the run decides.
class TResultExclusionTest {
public:
    // None when a line is blank after trimming: then nothing can be told.
    static std::optional<TResultExclusionTest> FromLines(const QStringList& lines);

    // root: the entry's side folder with its trailing separator.
    bool Excludes(const QString& root, const QString& relativePath, bool isFolder) const;

private:
    TResultExclusionTest() = default;

    std::vector<TExactExclusion> fExact;
    // The exact lines' entries by side folder, made the first time a row of that side asks.
    mutable QHash<QString, TExactEntries> fExactByRoot;
    QStringList fFragments;
    std::vector<TFileMask> fMasks;
};
