/*
 * Builds the exclusion lines a result list offers for one entry and tests entries against a
 * profile's lines. The builders take the folder part or extension of the relative path and turn it
 * into an exact line or an "*" mask. FromLines splits the lines the way SplitExclusions does;
 * Excludes then tries exact lines, path fragments and masks in that order, and the first hit
 * decides.
 */
#include "sync/result_exclusions.h"

#include "sync/sync_analysis.h"
#include "util/path_delim.h"

#include <atomic>

namespace {

// With no separator, lastIndexOf gives -1, so the whole path is the name.
QString NameOf(const QString& relativePath) { return relativePath.mid(relativePath.lastIndexOf(kPathDelim) + 1); }

} // namespace

QString EntryFolderPart(const QString& relativePath) {
    // "a/b/c.txt" gives "a/b/"; with no separator, -1 + 1 is 0, so the result is empty.
    return relativePath.left(relativePath.lastIndexOf(kPathDelim) + 1);
}

QString EntryExtension(const QString& relativePath) {
    const QString name = NameOf(relativePath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The last dot counts: "a/x.tar.gz" gives ".gz".
    return dot < 0 ? QString() : name.mid(dot);
}

QString ThisEntryExclusion(const QString& root, const QString& relativePath, bool isFolder) {
    return ExactExclusionLine(root, relativePath, isFolder);
}

QString ExtensionExclusion(const QString& relativePath) {
    const QString extension = EntryExtension(relativePath);
    return extension.isEmpty() ? QString() : QLatin1Char('*') + extension;
}

QString SubfolderExclusion(const QString& root, const QString& relativePath) {
    const QString folder = EntryFolderPart(relativePath);
    return folder.isEmpty() ? QString() : ExactExclusionLine(root, folder, true);
}

std::optional<TResultExclusionTest> TResultExclusionTest::FromLines(const QStringList& lines) {
    for (const QString& line : lines)
        if (line.trimmed().isEmpty())
            return std::nullopt;
    // Lines are told apart as a run tells them apart.
    const std::atomic<bool> noStop{false};
    // noStop is never set, so every line is split.
    const TSyncExclusions split = SplitExclusions(lines, noStop);
    TResultExclusionTest test;
    test.fExact = split.Exact;
    test.fFragments = split.Fragments;
    for (const QString& mask : split.Masks)
        test.fMasks.emplace_back(mask);
    return test;
}

bool TResultExclusionTest::Excludes(const QString& root, const QString& relativePath, bool isFolder) const {
    if (!fExact.empty()) {
        auto entries = fExactByRoot.constFind(root);
        if (entries == fExactByRoot.constEnd())
            entries = fExactByRoot.insert(root, ExactEntriesOfPair(fExact, {root}));
        if (entries->Covers(relativePath, isFolder))
            return true;
    }
    if (!fFragments.isEmpty()) {
        // SplitExclusions upper-cases the fragments, so the path is upper-cased to match them.
        const QString upper = (root + relativePath).toUpper();
        for (const QString& fragment : fFragments)
            if (upper.contains(fragment))
                return true;
    }
    for (const TFileMask& mask : fMasks)
        if (mask.Matches(relativePath))
            return true;
    return false;
}
