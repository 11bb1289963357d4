#include "util/mega_scan.h"

#include "os/dir_listing.h"
#include "os/file_attributes.h"
#include "util/file_mask.h"
#include "util/file_time.h"
#include "util/main_thread.h"
#include "util/native_path.h"
#include "util/path_delim.h"
#include "util/scan_listing.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>
#include <unordered_map>

namespace {

std::atomic<bool> gStopAllScans{false};

// Entries between two turns of the event loop when the scan runs on the main thread.
constexpr int kEntriesPerEventTurn = 100;

struct TPendingFolder {
    QString full; // with trailing separator
    QString sub;  // relative to the root, with trailing separator, empty for the root
};

} // namespace

void SetStopAllScans() { gStopAllScans.store(true); }
bool StopAllScans() { return gStopAllScans.load(std::memory_order_relaxed); }
void ResetStopAllScans() { gStopAllScans.store(false); }

TLumo_SearchElement::TLumo_SearchElement(const QString& folder, const QString& subFolder, const QString& name)
    : fFolder(folder), fSubFolder(subFolder), fName(name) {}

TLumo_SearchElement TLumo_SearchElement::SingleFileRoot(const QString& path, qint64 size) {
    TLumo_SearchElement element;
    element.fFolder = path;
    element.Size = size;
    return element;
}

namespace {

// The seconds of a time since 1970, within what 32 bits hold.
std::uint32_t SecondsOf(std::int64_t ns) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(ns / 1000000000, 0, UINT32_MAX));
}

// Numbers the owner, group and mode triples of a listing as they are met:
// consecutive entries mostly share theirs, which then costs one comparison.
class TOwnershipTable {
public:
    std::uint32_t IndexOf(const os::Ownership& ownership, TLumo_ScanListing& listing) {
        if (listing.Ownerships[fLast] == ownership)
            return fLast;
        const std::uint64_t key = (static_cast<std::uint64_t>(ownership.uid) << 32) | ownership.gid;
        auto [it, added] = fIndex.try_emplace({key, ownership.mode}, static_cast<std::uint32_t>(listing.Ownerships.size()));
        if (added)
            listing.Ownerships.push_back(ownership);
        fLast = it->second;
        return fLast;
    }

private:
    struct TKeyHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint32_t>& key) const {
            return std::hash<std::uint64_t>()(key.first * 0x9E3779B97F4A7C15ULL ^ key.second);
        }
    };
    std::unordered_map<std::pair<std::uint64_t, std::uint32_t>, std::uint32_t, TKeyHash> fIndex;
    std::uint32_t fLast = 0;
};

} // namespace

// One GetFilesSize call: the compiled exclusions and the entry counter.
class TLumo_MegaScan::TWalk {
public:
    TWalk(TLumo_MegaScan& scan, const QStringList& masks, const QStringList& fragments, qint64 skipSize,
          bool skipHidden)
        : fScan(scan), fFragments(fragments), fSkipSize(skipSize), fSkipHidden(skipHidden),
          fServeEvents(IsMainThread()) {
        fMasks.reserve(static_cast<std::size_t>(masks.size()));
        for (const QString& mask : masks)
            fMasks.emplace_back(mask);
    }

    void AddSingleFile(const QString& root) {
        const qint64 size = os::RegularFileSize(PathToNative(root));
        if (fSkipSize != 0 && size > fSkipSize)
            return;
        fScan.ScanResult.FileList.push_back(TLumo_SearchElement::SingleFileRoot(root, size));
        fScan.ScanResult.FullSize += size;
    }

    // Breadth-first walk with an explicit work list; false when stopped.
    bool WalkFolder(const QString& root) {
        std::deque<TPendingFolder> pending;
        pending.push_back({root, QString()});
        while (!pending.empty()) {
            const TPendingFolder folder = std::move(pending.front());
            pending.pop_front();
            bool stopped = false;
            const QString upperFolder = fFragments.isEmpty() ? QString() : folder.full.toUpper();
            const QSet<QString>* exact = ExactNamesIn(folder.sub);
            const int error = os::ListFolder(PathToNative(folder.full), [&](const os::DirEntry& entry) {
                if (fScan.Stopped()) {
                    stopped = true;
                    return false;
                }
                CountEntry();
                AddEntry(folder, upperFolder, exact, entry, pending);
                return true;
            });
            if (stopped)
                return false;
            // A folder that is not there (any more) has nothing below it; any other failure leaves its content unknown.
            if (error != 0 && error != ENOENT && error != ENOTDIR)
                fScan.ScanResult.Failures.push_back(
                    {folder.full, folder.sub, error, QString::fromStdString(os::ListErrorText(error))});
        }
        return true;
    }

    // The single-file root of WalkInto: one entry without a name.
    void ListSingleFile(const QString& root, TLumo_ScanListing& listing) {
        const qint64 size = os::RegularFileSize(PathToNative(root));
        listing.Folders.push_back({});
        if (fSkipSize != 0 && size > fSkipSize)
            return;
        TLumo_ListedEntry& entry = listing.Entries.emplace_back();
        entry.Size = size;
        listing.Folders[0].EndEntry = 1;
        listing.FullSize += size;
    }

    // WalkFolder into a compact listing: the same entries in the same order.
    // Names stay bytes; texts are made only where an exclusion, a failure or a
    // leftover needs one. False when stopped.
    bool WalkInto(const QString& root, TLumo_ScanListing& listing) {
        struct TPendingId {
            std::uint32_t id;
            std::string native; // with trailing separator
        };
        const std::string nativeRoot = PathToNative(root);
        const std::string leftoverPrefix = PathToNative(fScan.LeftoverPrefix);
        const std::string markerPrefix = PathToNative(fScan.RootMarkerPrefix);
        listing.Folders.push_back({});
        TOwnershipTable ownerships;
        // Folders are numbered as they are found and listed in that order, so
        // the ones still to list are the numbers not reached yet; the path of
        // each is made from the listing when its turn comes, not kept waiting.
        // The folders found in one folder follow each other, so their
        // parent's path is made once for all of them.
        std::uint32_t parent = 0;
        std::string parentPath = nativeRoot;
        for (std::uint32_t next = 0; next < listing.Folders.size(); ++next) {
            TPendingId folder{next, std::string()};
            if (next == 0) {
                folder.native = nativeRoot;
            } else {
                const TLumo_ListedFolder& listed = listing.Folders[next];
                if (listed.Parent != parent) {
                    parent = listed.Parent;
                    parentPath = nativeRoot + listing.FolderPath(parent);
                }
                const std::string_view name = listing.NameOf(listing.Entries[listed.SelfEntry]);
                folder.native.reserve(parentPath.size() + name.size() + 1);
                folder.native.append(parentPath).append(name).push_back('/');
            }
            // Texts of the folder, made only when something needs them.
            QString fullText;
            const auto full = [&]() -> const QString& {
                if (fullText.isEmpty())
                    fullText = root + PathFromNative(std::string_view(folder.native).substr(nativeRoot.size()));
                return fullText;
            };
            const QString upperFolder = fFragments.isEmpty() ? QString() : full().toUpper();
            const QSet<QString>* exact =
                fScan.ExactExcluded.IsEmpty()
                    ? nullptr
                    : ExactNamesIn(PathFromNative(std::string_view(folder.native).substr(nativeRoot.size())));
            listing.Folders[folder.id].FirstEntry = static_cast<std::uint32_t>(listing.Entries.size());
            bool stopped = false;
            const auto visit = [&](const os::DirEntry& entry) {
                if (fScan.Stopped()) {
                    stopped = true;
                    return false;
                }
                CountEntry();
                const bool isFolder = entry.kind == os::EntryKind::Folder;
                if (!isFolder && !leftoverPrefix.empty() && entry.name.substr(0, leftoverPrefix.size()) == leftoverPrefix) {
                    listing.Leftovers << full() + PathFromNative(entry.name);
                    return true;
                }
                if (folder.id == 0 && !isFolder && !markerPrefix.empty() &&
                    entry.name.compare(0, markerPrefix.size(), markerPrefix) == 0)
                    return true;
                if (fSkipHidden && (entry.attributes & (os::kAttrHidden | os::kAttrSystem)) != 0)
                    return true;
                if (fSkipSize != 0 && !isFolder && entry.size > fSkipSize)
                    return true;
                if (exact && TExactEntries::Holds(*exact, PathFromNative(entry.name), isFolder))
                    return true;
                if ((!fFragments.isEmpty() || !fMasks.empty()) &&
                    IsExcluded(upperFolder, PathFromNative(entry.name), isFolder))
                    return true;
                const auto index = static_cast<std::uint32_t>(listing.Entries.size());
                TLumo_ListedEntry& added = listing.Entries.emplace_back();
                added.Folder = folder.id;
                added.NameOffset = static_cast<std::uint32_t>(listing.Names.size());
                added.NameLength = static_cast<std::uint16_t>(entry.name.size());
                listing.Names.append(entry.name);
                added.Size = entry.size;
                added.Attr = static_cast<std::uint16_t>(entry.attributes);
                if (entry.timesKnown) {
                    added.Flags |= TLumo_ListedEntry::kTimesKnown;
                    added.ModifiedNs = entry.modifiedNs;
                    added.CreatedNs = entry.createdNs;
                    added.OwnershipIndex = ownerships.IndexOf({entry.mode, entry.uid, entry.gid}, listing);
                    added.ChangedSec = SecondsOf(entry.changedNs);
                    if (entry.links > 1 && !isFolder && entry.kind == os::EntryKind::File) {
                        added.Flags |= TLumo_ListedEntry::kSeveralLinks;
                        listing.Linked.push_back({index, entry.device, entry.inode});
                    }
                }
                if (isFolder) {
                    added.Flags |= TLumo_ListedEntry::kIsFolder;
                    listing.Folders.push_back({folder.id, index, 0, 0});
                } else {
                    listing.FullSize += entry.size;
                }
                return true;
            };
            // By reference: the visitor is then held without an allocation per folder.
            const int error = os::ListFolder(folder.native, std::ref(visit));
            listing.Folders[folder.id].EndEntry = static_cast<std::uint32_t>(listing.Entries.size());
            if (stopped)
                return false;
            if (error != 0 && error != ENOENT && error != ENOTDIR) {
                const QString sub = PathFromNative(std::string_view(folder.native).substr(nativeRoot.size()));
                listing.Failures.push_back({full(), sub, error, QString::fromStdString(os::ListErrorText(error))});
            }
        }
        return true;
    }

private:
    void CountEntry() {
        if (++fSeen <= kEntriesPerEventTurn)
            return;
        fSeen = 0;
        // Worker threads have no window messages to serve; only a scan on the main thread keeps the window alive.
        if (fServeEvents)
            QCoreApplication::processEvents();
    }

    // The names ExactExcluded leaves out in this folder (relative to the root); null when none.
    const QSet<QString>* ExactNamesIn(const QString& sub) const {
        return fScan.ExactExcluded.IsEmpty() ? nullptr : fScan.ExactExcluded.NamesIn(sub);
    }

    void AddEntry(const TPendingFolder& folder, const QString& upperFolder, const QSet<QString>* exact,
                  const os::DirEntry& entry, std::deque<TPendingFolder>& pending) {
        const bool isFolder = entry.kind == os::EntryKind::Folder;
        const QString name = PathFromNative(entry.name);
        if (!isFolder && !fScan.LeftoverPrefix.isEmpty()) {
            if (name.startsWith(fScan.LeftoverPrefix)) {
                fScan.ScanResult.Leftovers << folder.full + name;
                return;
            }
        }
        if (fSkipHidden && (entry.attributes & (os::kAttrHidden | os::kAttrSystem)) != 0)
            return;
        if (fSkipSize != 0 && !isFolder && entry.size > fSkipSize)
            return;
        if (exact && TExactEntries::Holds(*exact, name, isFolder))
            return;
        if (IsExcluded(upperFolder, name, isFolder))
            return;

        TLumo_SearchElement& element = fScan.ScanResult.FileList.emplace_back(folder.full, folder.sub, name);
        element.IsFolder = isFolder;
        element.Size = entry.size;
        element.Attr = static_cast<qint32>(entry.attributes);
        if (entry.timesKnown) {
            element.DT_Created = UnixNsToDateTime(entry.createdNs);
            element.DT_Modified = UnixNsToDateTime(entry.modifiedNs);
            element.ModifiedNs = entry.modifiedNs;
        }
        if (isFolder)
            pending.push_back({folder.full + name + kPathDelim, folder.sub + name + kPathDelim});
        else
            fScan.ScanResult.FullSize += entry.size;
    }

    // A folder is tested with a trailing separator, so fragments such as
    // "/CACHE/" and masks such as "cache/" single out folders.
    bool IsExcluded(const QString& upperFolder, const QString& name, bool isFolder) const {
        if (!fFragments.isEmpty()) {
            QString upperPath = upperFolder + name.toUpper();
            if (isFolder)
                upperPath += kPathDelim;
            for (const QString& fragment : fFragments)
                if (upperPath.contains(fragment))
                    return true;
        }
        if (!fMasks.empty()) {
            const QString testName = isFolder ? name + kPathDelim : name;
            for (const TFileMask& mask : fMasks)
                if (mask.Matches(testName))
                    return true;
        }
        return false;
    }

    TLumo_MegaScan& fScan;
    std::vector<TFileMask> fMasks;
    const QStringList& fFragments;
    const qint64 fSkipSize;
    const bool fSkipHidden;
    const bool fServeEvents;
    int fSeen = 0;
};

bool TLumo_MegaScan::Stopped() const { return AbortIt.load(std::memory_order_relaxed) || StopAllScans(); }

void TLumo_MegaScan::GetFilesSize(const QStringList& FilesList, const QStringList& ExtMasks,
                                  const QStringList& ExtFolder, qint64 SkipSize, bool SkipHidden) {
    TWalk walk(*this, ExtMasks, ExtFolder, SkipSize, SkipHidden);
    for (const QString& root : FilesList) {
        if (Stopped())
            return;
        if (root.trimmed().isEmpty())
            continue;
        if (!root.endsWith(kPathDelim))
            walk.AddSingleFile(root);
        else if (!walk.WalkFolder(root))
            return;
    }
}

void TLumo_MegaScan::ListTree(const QString& root, const QStringList& ExtMasks, const QStringList& ExtFolder,
                              qint64 SkipSize, bool SkipHidden, TLumo_ScanListing& listing) {
    listing.Clear();
    listing.Ownerships.assign(1, os::Ownership{});
    if (Stopped() || root.trimmed().isEmpty()) {
        listing.Folders.push_back({});
        return;
    }
    TWalk walk(*this, ExtMasks, ExtFolder, SkipSize, SkipHidden);
    if (!root.endsWith(kPathDelim))
        walk.ListSingleFile(root, listing);
    else
        walk.WalkInto(root, listing);
}

void TLumo_MegaScan::CleanResult() {
    std::vector<TLumo_SearchElement>().swap(ScanResult.FileList);
    ScanResult.Failures.clear();
    ScanResult.Leftovers.clear();
}
