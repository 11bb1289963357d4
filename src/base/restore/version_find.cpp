#include "restore/version_find.h"

#include "restore/version_tree.h"
#include "util/file_mask.h"

#include <QHash>

#include <algorithm>

namespace {

// The part of a shown path a mask is matched against.
QStringView MatchedPart(const QString& shown, bool wholePath) {
    if (wholePath)
        return shown;
    return QStringView(shown).mid(shown.lastIndexOf(QLatin1Char('/')) + 1);
}

bool SameContent(const TVersionEntry& a, const TVersionEntry& b) {
    return a.Kind == b.Kind && a.Size == b.Size && a.Crc == b.Crc && a.ModifiedNs / 2000000000 == b.ModifiedNs / 2000000000;
}

} // namespace

TFindResult FindInVersions(const std::vector<TRestoreVersion>& versions, const QString& mask, TVersionTreeCache& cache,
                           const std::atomic<bool>* stop) {
    TFindResult result;
    const bool wholePath = mask.contains(QLatin1Char('/'));
    const TFileMask compiled(mask);
    QHash<QString, std::size_t> found;
    // Per path, the entry seen in the last (newer) version, to compare with older ones.
    std::vector<const TVersionEntry*> newer;
    std::vector<TVersionTreePtr> keep;
    for (std::size_t v = 0; v < versions.size(); ++v) {
        if (stop && stop->load())
            break;
        const TVersionTreePtr tree = cache.Tree(versions[v]);
        keep.push_back(tree);
        if (!tree->Ok) {
            result.Problems << versions[v].Place + QStringLiteral(": ") + tree->Problem;
            continue;
        }
        for (std::size_t i = 0; i < tree->Entries.size(); ++i) {
            const QString& shown = tree->ShownNames[static_cast<qsizetype>(i)];
            if (!compiled.Matches(MatchedPart(shown, wholePath).toString()))
                continue;
            const TVersionEntry& entry = tree->Entries[i];
            auto at = found.find(shown);
            if (at == found.end()) {
                at = found.insert(shown, result.Paths.size());
                result.Paths.push_back({entry.Name, shown, entry.Kind, {}});
                newer.push_back(nullptr);
            }
            TFoundPath& path = result.Paths[*at];
            if (!path.Versions.empty() && path.Versions.back().Version == static_cast<int>(v))
                continue; // a duplicate name inside one version counts once
            // The newer version differs from this one, the version just before
            // it, when the content is not the same; a path missing from the
            // version just before is new there, so it differs too.
            if (newer[*at] && !path.Versions.empty() && path.Versions.back().Version + 1 == static_cast<int>(v))
                path.Versions.back().Differs = !SameContent(*newer[*at], entry);
            path.Versions.push_back({static_cast<int>(v), entry.Size, entry.ModifiedNs, true});
            newer[*at] = &entry;
        }
    }
    std::sort(result.Paths.begin(), result.Paths.end(),
              [](const TFoundPath& a, const TFoundPath& b) { return a.Shown < b.Shown; });
    return result;
}
