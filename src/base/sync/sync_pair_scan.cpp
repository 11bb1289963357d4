/*
 * Turns a run entry, named by scan, side and listing index, into the values and rows of the result
 * list, and shrinks the scans' listings to what the run's entries still need. TRowMaker keeps the
 * last folder's text, so consecutive entries of one folder convert it once.
 * KeepOnlyWhatEntriesNeed marks each entry and the entries of its parent folders, then Compact
 * rewrites each listing, and every run entry index pointing into it is moved along.
 */
#include "sync/sync_pair_scan.h"

#include "util/file_time.h"
#include "util/native_path.h"

#include <algorithm>

QString RelativePathOf(const TPairScans& scans, const TRunEntry& entry) {
    return scans[entry.Scan].Side(entry.StorageSide).RelativePathText(entry.Entry);
}

TSyncFileElement ValuesOf(const TPairScans& scans, const TRunEntry& entry) {
    const TPairScan& scan = scans[entry.Scan];
    const TLumo_ListedEntry& listed = scan.Side(entry.StorageSide).Entries[entry.Entry];
    TSyncFileElement values;
    values.ListIndex = scan.listIndex;
    values.IsFolder = listed.IsFolder();
    values.Attr = listed.Attr;
    values.Root = scan.Root(entry.StorageSide);
    values.SepPath = RelativePathOf(scans, entry);
    // Without known times the times stay 0.
    if (listed.TimesKnown()) {
        values.CreateTime = UnixNsToDateTime(listed.CreatedNs);
        values.ModifiedTime = UnixNsToDateTime(listed.ModifiedNs);
        values.ModifiedNs = listed.ModifiedNs;
    }
    values.Size = listed.Size;
    values.Status = entry.Status();
    values.Error = entry.Error;
    values.ResultId = entry.Id;
    return values;
}

TResultRow RowOf(const TPairScans& scans, const TRunEntry& entry) { return TRowMaker(scans).RowOf(entry); }

TResultRow TRowMaker::RowOf(const TRunEntry& entry) {
    const TPairScan& scan = fScans[entry.Scan];
    const TLumo_ScanListing& listing = scan.Side(entry.StorageSide);
    const TLumo_ListedEntry& listed = listing.Entries[entry.Entry];
    // The cached text is rebuilt only when the listing (compared by address) or the folder
    // changes.
    if (fListing != &listing || fFolder != listed.Folder) {
        fListing = &listing;
        fFolder = listed.Folder;
        fFolderText = PathFromNative(listing.FolderPath(listed.Folder));
    }
    // The folder's text ends with a separator, so no character of the name's
    // bytes could have been read together with the folder's.
    return TResultRow{entry.Id,    PathFromNative(fFolderText, listing.NameOf(listed)), listed.IsFolder(),
                      entry.Status(), listed.Size, entry.Error, scan.Root(entry.StorageSide)};
}

namespace {

constexpr std::uint8_t kNeeded = 1;

void MarkNeeded(TLumo_ScanListing& listing, std::uint32_t index) {
    for (;;) {
        TLumo_ListedEntry& entry = listing.Entries[index];
        // An entry already marked has its parents marked too, so the walk stops there and each
        // entry is visited once over all calls.
        if (entry.Mark == kNeeded)
            return;
        entry.Mark = kNeeded;
        const std::uint32_t folder = entry.Folder;
        // The walk ends at folder 0, whose SelfEntry is not followed.
        if (folder == 0)
            return;
        index = listing.Folders[folder].SelfEntry;
    }
}

// Keeps the marked entries (in their order) and the names they use; every
// index into Entries moves to its new place, via newIndex.
void Compact(TLumo_ScanListing& listing, std::vector<std::uint32_t>& newIndex) {
    const auto count = static_cast<std::uint32_t>(listing.Entries.size());
    // One slot more than entries, so an end index equal to count maps to the new size. Example: 5
    // entries with 0, 2 and 4 marked give newIndex [0,1,1,2,2,3].
    newIndex.assign(count + 1, 0);
    std::vector<TLumo_ListedEntry> kept;
    std::string names;
    for (std::uint32_t i = 0; i < count; ++i) {
        // An unmarked entry gets the index the next kept one will take, so half-open folder ranges
        // stay valid.
        newIndex[i] = static_cast<std::uint32_t>(kept.size());
        const TLumo_ListedEntry& entry = listing.Entries[i];
        if (entry.Mark != kNeeded)
            continue;
        TLumo_ListedEntry& copy = kept.emplace_back(entry);
        // The names are packed anew, holding only the kept entries' names.
        copy.NameOffset = static_cast<std::uint32_t>(names.size());
        names.append(listing.NameOf(entry));
    }
    newIndex[count] = static_cast<std::uint32_t>(kept.size());
    for (TLumo_ListedFolder& folder : listing.Folders) {
        // A folder that no kept entry goes through keeps a number that no longer names its entry; nothing asks for it.
        folder.SelfEntry = newIndex[std::min(folder.SelfEntry, count)];
        folder.FirstEntry = newIndex[std::min(folder.FirstEntry, count)];
        folder.EndEntry = newIndex[std::min(folder.EndEntry, count)];
    }
    // This runs before Entries is replaced, because the test reads the old entries' marks.
    std::erase_if(listing.Linked,
                  [&listing](const TLumo_LinkedFile& file) { return listing.Entries[file.Entry].Mark != kNeeded; });
    for (TLumo_LinkedFile& file : listing.Linked)
        file.Entry = newIndex[file.Entry];
    listing.Entries = std::move(kept);
    listing.Names = std::move(names);
}

} // namespace

void KeepOnlyWhatEntriesNeed(TPairScans& scans, std::vector<TRunEntry>& first, std::vector<TRunEntry>& second) {
    // Cheap enough to skip: a first run needs nearly every entry anyway.
    std::size_t listed = 0;
    for (const TPairScan& scan : scans)
        listed += scan.source.Entries.size() + scan.storage.Entries.size();
    // Example: 300 run entries against 1000 listed entries give 1200 >= 1000, and nothing is
    // compacted.
    if ((first.size() + second.size()) * 4 >= listed)
        return;
    for (TPairScan& scan : scans) {
        // All marks are cleared first, so only marks set by MarkNeeded below count.
        for (TLumo_ScanListing* listing : {&scan.source, &scan.storage})
            for (TLumo_ListedEntry& entry : listing->Entries)
                entry.Mark = 0;
    }
    for (const std::vector<TRunEntry>* list : {&first, &second})
        for (const TRunEntry& entry : *list) {
            TPairScan& scan = scans[entry.Scan];
            MarkNeeded(entry.StorageSide ? scan.storage : scan.source, entry.Entry);
        }
    std::vector<std::uint32_t> newIndex;
    for (std::uint16_t s = 0; s < scans.size(); ++s) {
        for (const bool storageSide : {false, true}) {
            TPairScan& scan = scans[s];
            Compact(storageSide ? scan.storage : scan.source, newIndex);
            for (std::vector<TRunEntry>* list : {&first, &second})
                for (TRunEntry& entry : *list)
                    if (entry.Scan == s && entry.StorageSide == storageSide)
                        entry.Entry = newIndex[entry.Entry];
        }
    }
}
