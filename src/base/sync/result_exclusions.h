#pragma once

#include "util/file_mask.h"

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

// "Only this file / folder": the separator followed by the relative path.
QString ThisEntryExclusion(const QString& relativePath);
// "Files with same extension": "*" followed by the extension; empty when there is none.
QString ExtensionExclusion(const QString& relativePath);
// "Subfolder": the separator followed by the folder part. Empty for an entry
// directly in its side's folder: the separator alone is a fragment of every
// path and would leave out everything at the next run.
QString SubfolderExclusion(const QString& relativePath);

// Tells from a profile's exclusion lines whether an entry is left out: a line
// starting with the separator is a fragment of the upper-cased full path (a
// folder's without its trailing separator), any other line a mask matched
// against the relative path, in which "*" also spans separators. This is close
// to what a run decides and meant only for showing; the run decides.
class TResultExclusionTest {
public:
    // None when a line is blank after trimming: then nothing can be told.
    static std::optional<TResultExclusionTest> FromLines(const QStringList& lines);

    bool Excludes(const QString& fullPath, const QString& relativePath) const;

private:
    TResultExclusionTest() = default;

    QStringList fFragments;
    std::vector<TFileMask> fMasks;
};
