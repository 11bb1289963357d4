#include "sync/sync_analysis.h"

#include "os/file_attributes.h"
#include "os/file_ops.h"
#include "sync/sync_metadata_compare.h"
#include "sync/sync_task.h"
#include "util/mega_scan.h"
#include "util/native_path.h"
#include "util/path_compare.h"
#include "util/path_delim.h"
#include "util/path_rule.h"

#include <QHash>

#include <algorithm>
#include <string_view>


TSyncExclusions SplitExclusions(const QStringList& lines, const std::atomic<bool>& stop) {
    TSyncExclusions result;
    for (const QString& line : lines) {
        if (stop.load(std::memory_order_relaxed))
            break;
        if (std::optional<TExactExclusion> exact = ParseExactExclusion(line)) {
            result.Exact.push_back(std::move(*exact));
            continue;
        }
        const QString upper = line.toUpper().trimmed();
        if (upper.isEmpty())
            continue;
        if (upper.startsWith(kPathDelim))
            result.Fragments << upper;
        else
            result.Masks << upper;
    }
    return result;
}

bool FilesDiffer(qint64 sourceSize, qint64 sourceNs, qint64 storageSize, qint64 storageNs, bool checkDateAndSize) {
    if (sourceSize != storageSize)
        return true;
    if (!checkDateAndSize)
        return false;
    constexpr qint64 kTwoSecondsNs = 2000000000;
    const qint64 delta = sourceNs - storageNs;
    return delta >= kTwoSecondsNs || delta <= -kTwoSecondsNs;
}

namespace {

// Marks of the listings' entries during a comparison.
constexpr std::uint8_t kTakesNoPart = 1; // kept, or a device, pipe or socket
constexpr std::uint8_t kMatched = 2;
constexpr std::uint32_t kNoFolder = UINT32_MAX;

// A device, pipe or socket: the listing marks them system entries; links carry their own mark.
bool IsSystemEntry(const TLumo_ListedEntry& entry) {
    return !entry.IsFolder() && (entry.Attr & os::kAttrSystem) != 0 && (entry.Attr & os::kAttrReparsePoint) == 0;
}

void MarkNonParticipants(TLumo_ScanListing& listing, const QString& root, const TKeptTrees& kept) {
    const bool anyKept = kept.Covers(root);
    for (std::uint32_t i = 0; i < listing.Entries.size(); ++i) {
        TLumo_ListedEntry& entry = listing.Entries[i];
        entry.Mark = 0;
        if (IsSystemEntry(entry) || (anyKept && kept.Kept(root, listing.RelativePathText(i), entry.IsFolder())))
            entry.Mark = kTakesNoPart;
    }
}

constexpr std::uint32_t kNoEntry = UINT32_MAX;

// The storage entries of one folder by name, for the source entries of its
// counterpart. Two listings of the same names on one file system come in the
// same order, so the entry at the same place is tried first and costs one
// comparison; only a folder where that fails is sorted by name, once.
class TFolderNames {
public:
    explicit TFolderNames(const TLumo_ScanListing& storage) : fStorage(storage) {}

    void Take(const TLumo_ListedFolder& folder) {
        fFirst = folder.FirstEntry;
        fEnd = folder.EndEntry;
        fSorted = false;
    }
    void Forget() { fFirst = fEnd = 0; }

    // The storage entry named name that takes part (kNoEntry when none);
    // place is the source entry's place in its own folder.
    std::uint32_t Find(std::string_view name, std::uint32_t place) {
        if (fFirst == fEnd)
            return kNoEntry;
        if (place < fEnd - fFirst) {
            const TLumo_ListedEntry& t = fStorage.Entries[fFirst + place];
            if (fStorage.NameOf(t) == name)
                return t.Mark == kTakesNoPart ? kNoEntry : fFirst + place;
        }
        if (!fSorted)
            Sort();
        const auto it = std::lower_bound(fByName.begin(), fByName.end(), name, [this](std::uint32_t t, std::string_view n) {
            return fStorage.NameOf(fStorage.Entries[t]) < n;
        });
        if (it == fByName.end() || fStorage.NameOf(fStorage.Entries[*it]) != name)
            return kNoEntry;
        return *it;
    }

private:
    void Sort() {
        fByName.clear();
        for (std::uint32_t t = fFirst; t < fEnd; ++t)
            if (fStorage.Entries[t].Mark != kTakesNoPart)
                fByName.push_back(t);
        std::sort(fByName.begin(), fByName.end(), [this](std::uint32_t a, std::uint32_t b) {
            return fStorage.NameOf(fStorage.Entries[a]) < fStorage.NameOf(fStorage.Entries[b]);
        });
        fSorted = true;
    }

    const TLumo_ScanListing& fStorage;
    std::uint32_t fFirst = 0;
    std::uint32_t fEnd = 0;
    bool fSorted = false;
    std::vector<std::uint32_t> fByName; // the folder's entries that take part, by name
};

TRunEntry MakeRunEntry(std::size_t scan, bool storageSide, std::uint32_t index) {
    TRunEntry entry;
    entry.Entry = index;
    entry.Scan = static_cast<std::uint16_t>(scan);
    entry.StorageSide = storageSide;
    return entry;
}

// The kept names of groups of hard links whose storage file is not their
// group's become changed entries, which the run links again; the pair's
// entries (from first on) stay in listing order.
void LinkNamesAgain(const std::vector<std::uint32_t>& names, std::size_t scanIndex, TRunList& changed,
                    std::size_t first) {
    if (names.empty())
        return;
    const auto byEntry = [](const TRunEntry& a, const TRunEntry& b) { return a.Entry < b.Entry; };
    const auto pairBegin = changed.begin() + static_cast<std::ptrdiff_t>(first);
    std::vector<TRunEntry> added;
    for (const std::uint32_t name : names) {
        TRunEntry probe = MakeRunEntry(scanIndex, false, name);
        const auto it = std::lower_bound(pairBegin, changed.end(), probe, byEntry);
        if (it != changed.end() && it->Entry == name) {
            it->MetaOnly = false; // a link carries the metadata of its file
            continue;
        }
        probe.SetStatus(TLumo_FileStatus::flsModified);
        added.push_back(probe);
    }
    changed.insert(changed.end(), added.begin(), added.end());
    std::inplace_merge(changed.begin() + static_cast<std::ptrdiff_t>(first), changed.end() - static_cast<std::ptrdiff_t>(added.size()),
                       changed.end(), byEntry);
}

bool CompareOnePair(TPairScan& scan, std::size_t scanIndex, bool checkDateAndSize, bool metadata,
                    const std::atomic<bool>& stop, TRunList& changed) {
    TMetadataCompare meta(scan);
    const std::size_t firstChanged = changed.size();
    TLumo_ScanListing& source = scan.source;
    TLumo_ScanListing& storage = scan.storage;
    // The storage folder of the same relative path as each source folder
    // (roots: each other's), found as matching folder entries are met; source
    // folders are numbered in the order of their entries.
    std::vector<std::uint32_t> counterpart(source.Folders.size(), kNoFolder);
    if (!counterpart.empty() && !storage.Folders.empty())
        counterpart[0] = 0;
    std::uint32_t nextSourceFolder = 1;
    std::uint32_t lastStorageFolder = 0;
    TFolderNames names(storage);
    for (std::uint32_t f = 0; f < source.Folders.size(); ++f) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        const TLumo_ListedFolder& folder = source.Folders[f];
        const std::uint32_t g = counterpart[f];
        if (g == kNoFolder)
            names.Forget();
        else
            names.Take(storage.Folders[g]);
        for (std::uint32_t i = folder.FirstEntry; i < folder.EndEntry; ++i) {
            const TLumo_ListedEntry& s = source.Entries[i];
            const std::uint32_t sourceChild = s.IsFolder() ? nextSourceFolder++ : kNoFolder;
            if (s.Mark == kTakesNoPart)
                continue;
            TLumo_FileStatus status = TLumo_FileStatus::flsNew;
            std::uint32_t match = TMetadataCompare::kNone;
            if (const std::uint32_t found = names.Find(source.NameOf(s), i - folder.FirstEntry); found != kNoEntry) {
                TLumo_ListedEntry& t = storage.Entries[found];
                if (t.IsFolder() == s.IsFolder() && t.Mark != kMatched) {
                    t.Mark = kMatched;
                    match = found;
                    if (s.IsFolder()) {
                        status = TLumo_FileStatus::flsOk;
                        // Folders matched in listing order are numbered one after
                        // the other: the next number is tried before a search.
                        const std::uint32_t next = lastStorageFolder + 1;
                        lastStorageFolder = next < storage.Folders.size() && storage.Folders[next].SelfEntry == found
                                                ? next
                                                : storage.FolderOfEntry(found);
                        counterpart[sourceChild] = lastStorageFolder;
                    } else {
                        status = FilesDiffer(s.Size, s.ModifiedNs, t.Size, t.ModifiedNs, checkDateAndSize) ? TLumo_FileStatus::flsModified : TLumo_FileStatus::flsOk;
                        if (status == TLumo_FileStatus::flsModified) {
                            ++scan.share.replaced;
                            if (s.Size == 0 && t.Size > 0)
                                ++scan.share.emptied;
                        }
                    }
                }
            }
            bool metaOnly = false;
            if (status == TLumo_FileStatus::flsOk && metadata && meta.Differs(i, match)) {
                status = TLumo_FileStatus::flsModified;
                metaOnly = true;
            }
            if (s.SeveralLinks())
                meta.NoteLinked(i, match, status == TLumo_FileStatus::flsOk || metaOnly);
            if (status == TLumo_FileStatus::flsOk)
                continue;
            changed.push_back(MakeRunEntry(scanIndex, false, i));
            changed.back().SetStatus(status);
            changed.back().MetaOnly = metaOnly;
        }
    }
    LinkNamesAgain(meta.NamesToLink(), scanIndex, changed, firstChanged);
    return true;
}

void CollectUnmatched(TPairScan& scan, std::size_t scanIndex, TRunList& unmatched) {
    const TLumo_ScanListing& storage = scan.storage;
    qint64 own = 0, ownFiles = 0;
    for (std::uint32_t i = 0; i < storage.Entries.size(); ++i) {
        const TLumo_ListedEntry& entry = storage.Entries[i];
        if (entry.Mark == kTakesNoPart)
            continue;
        ++own;
        ownFiles += entry.IsFolder() ? 0 : 1;
        if (entry.Mark == 0)
            unmatched.push_back(MakeRunEntry(scanIndex, true, i));
    }
    scan.share.ownEntries = own;
    scan.share.ownFiles = ownFiles;
}

} // namespace

bool CompareScans(TPairScans& scans, const TKeptTrees& keptSource, const TKeptTrees& keptStorage,
                  bool checkDateAndSize, const std::atomic<bool>& stop, TRunList& changed, TRunList& unmatched,
                  bool metadata) {
    for (TPairScan& scan : scans) {
        scan.share = {};
        MarkNonParticipants(scan.source, scan.sourceRoot, keptSource);
        MarkNonParticipants(scan.storage, scan.storageRoot, keptStorage);
    }
    // Room for every entry up front: what is never used is never touched, and
    // a first run over a million files is spared the copies of a growing list.
    std::size_t sourceEntries = 0, storageEntries = 0;
    for (const TPairScan& scan : scans) {
        sourceEntries += scan.source.Entries.size();
        storageEntries += scan.storage.Entries.size();
    }
    changed.reserve(changed.size() + sourceEntries);
    unmatched.reserve(unmatched.size() + storageEntries);
    for (std::size_t s = 0; s < scans.size(); ++s)
        if (!CompareOnePair(scans[s], s, checkDateAndSize, metadata, stop, changed))
            return false;
    for (std::size_t s = 0; s < scans.size(); ++s) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        CollectUnmatched(scans[s], s, unmatched);
    }
    return true;
}

QString WithTrailingDelim(const QString& folder) {
    if (folder.trimmed().isEmpty() || folder.endsWith(kPathDelim))
        return folder;
    return folder + kPathDelim;
}

bool RootsOverlap(const QString& source, const QString& storage) {
    // The text after "." and ".." are resolved, and the real locations: a
    // storage folder that does not exist yet is judged by the folders it
    // would be made in.
    const TFolderPlace a(WithTrailingDelim(source));
    const TFolderPlace b(WithTrailingDelim(storage));
    return PlaceInside(a, b) || PlaceInside(b, a);
}

bool RootExcludedByOwnPath(const QString& root, const QStringList& fragments) {
    const QString upper = WithTrailingDelim(root).toUpper();
    for (const QString& fragment : fragments)
        if (upper.contains(fragment))
            return true;
    return false;
}

void TKeptTrees::KeepBelow(const QString& root, const QString& sub) { fPrefixes[root].push_back({sub, false}); }

void TKeptTrees::KeepFolder(const QString& root, const QString& sub) { fPrefixes[root].push_back({sub, true}); }

bool TKeptTrees::Kept(const QString& root, const QString& sepPath, bool isFolder) const {
    const auto it = fPrefixes.constFind(root);
    if (it == fPrefixes.constEnd())
        return false;
    for (const TPrefix& prefix : it.value()) {
        if (prefix.sub.isEmpty() || sepPath.startsWith(prefix.sub))
            return true;
        // The folder itself is written without its trailing separator.
        if (prefix.withFolder && isFolder && sepPath.size() + 1 == prefix.sub.size() && prefix.sub.startsWith(sepPath))
            return true;
    }
    return false;
}

void KeepCounterpartsOfFailures(const std::vector<TLumo_ScanFailure>& failures, const QString& otherRoot,
                                TKeptTrees& keep, QStringList& problems) {
    for (const TLumo_ScanFailure& failure : failures) {
        keep.KeepBelow(otherRoot, failure.SubFolder);
        problems << failure.Folder + QStringLiteral(": ") + failure.ErrorText;
    }
}

void KeepNestedStorages(const std::vector<TSyncElement>& pairs, TKeptTrees& keep) {
    for (const TSyncElement& outer : pairs) {
        if (outer.fSkipIt)
            continue;
        // Compared as normal paths, so "/b//nested/" is seen inside "/b/";
        // kept under the root text the outer pair's listing is made from.
        const QString outerRoot = NormalPath(WithTrailingDelim(outer.fRealStorage));
        for (const TSyncElement& inner : pairs) {
            if (inner.fRealStorage.isEmpty())
                continue;
            const QString innerRoot = NormalPath(WithTrailingDelim(inner.fRealStorage));
            if (innerRoot.size() > outerRoot.size() && PathStartsWith(innerRoot, outerRoot))
                keep.KeepFolder(outer.fRealStorage, innerRoot.mid(outerRoot.size()));
        }
    }
}

void RemoveLeftovers(const QStringList& paths, QStringList& problems) {
    for (const QString& path : paths)
        if (!os::RemoveFile(PathToNative(path)) && os::StatusOf(PathToNative(path)).kind != os::PathKind::Missing)
            problems << path;
}
