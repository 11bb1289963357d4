#include "restore/version_find.h"

#include "restore/version_tree.h"
#include "util/file_mask.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

// The part of a stored name a mask is matched against.
std::string_view MatchedPart(const std::string& name, bool wholePath) {
    if (wholePath)
        return name;
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string_view(name) : std::string_view(name).substr(slash + 1);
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
    // Stored names are matched as they are, bytes; the shown text is made
    // for the paths that match only. Every name has its own text, so the
    // paths are told apart by their bytes.
    std::unordered_map<std::string_view, std::size_t> found;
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
        for (const TVersionEntry& entry : tree->Entries) {
            if (!compiled.MatchesNative(MatchedPart(entry.Name, wholePath)))
                continue;
            auto at = found.find(entry.Name);
            if (at == found.end()) {
                at = found.emplace(entry.Name, result.Paths.size()).first;
                result.Paths.push_back({entry.Name, ShownEntryName(entry.Name), entry.Kind, {}});
                newer.push_back(nullptr);
            }
            TFoundPath& path = result.Paths[at->second];
            if (!path.Versions.empty() && path.Versions.back().Version == static_cast<int>(v))
                continue; // a duplicate name inside one version counts once
            // The newer version differs from this one, the version just before
            // it, when the content is not the same; a path missing from the
            // version just before is new there, so it differs too.
            if (newer[at->second] && !path.Versions.empty() && path.Versions.back().Version + 1 == static_cast<int>(v))
                path.Versions.back().Differs = !SameContent(*newer[at->second], entry);
            path.Versions.push_back({static_cast<int>(v), entry.Size, entry.ModifiedNs, true});
            newer[at->second] = &entry;
        }
    }
    std::sort(result.Paths.begin(), result.Paths.end(),
              [](const TFoundPath& a, const TFoundPath& b) { return a.Shown < b.Shown; });
    return result;
}
