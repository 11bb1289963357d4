/*
 * Rebuilds paths and finds folder and hard-link records in a compact scan listing. Paths climb
 * Parent links up to folder 0 and join names from the shared Names store top down. Lookups
 * binary-search tables kept in entry order. Clear swaps each container with an empty one, so
 * memory is released, not just emptied.
 */
#include "util/scan_listing.h"

#include "util/native_path.h"

#include <algorithm>

std::string TLumo_ScanListing::FolderPath(std::uint32_t folder) const {
    // Names from the folder up to the root, then joined from the root down.
    std::vector<std::uint32_t> chain;
    // The root is folder 0 and adds no name, so the climb stops there. For folder "b" inside "a",
    // chain is [b, a], and the reversed join gives "a/b/".
    while (folder != 0) {
        chain.push_back(folder);
        folder = Folders[folder].Parent;
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        path += NameOf(Entries[Folders[*it].SelfEntry]);
        path += '/';
    }
    return path;
}

std::string TLumo_ScanListing::RelativePath(std::uint32_t entry) const {
    const TLumo_ListedEntry& e = Entries[entry];
    std::string path = FolderPath(e.Folder);
    path += NameOf(e);
    return path;
}

QString TLumo_ScanListing::RelativePathText(std::uint32_t entry) const { return PathFromNative(RelativePath(entry)); }

std::uint32_t TLumo_ScanListing::FolderOfEntry(std::uint32_t entry) const {
    // Folders are numbered in the order of their entries, so the table is sorted by SelfEntry.
    const auto it = std::lower_bound(Folders.begin() + 1, Folders.end(), entry,
                                     [](const TLumo_ListedFolder& f, std::uint32_t e) { return f.SelfEntry < e; });
    return static_cast<std::uint32_t>(it - Folders.begin());
}

const TLumo_LinkedFile* TLumo_ScanListing::LinkedOf(std::uint32_t entry) const {
    const auto it = std::lower_bound(Linked.begin(), Linked.end(), entry,
                                     [](const TLumo_LinkedFile& f, std::uint32_t e) { return f.Entry < e; });
    // lower_bound only gives the first record not below entry, so the Entry check tells a real
    // hard-link record from a neighbour.
    return it != Linked.end() && it->Entry == entry ? &*it : nullptr;
}

void TLumo_ScanListing::Clear() {
    std::vector<TLumo_ListedFolder>().swap(Folders);
    std::vector<TLumo_ListedEntry>().swap(Entries);
    std::string().swap(Names);
    std::vector<os::Ownership>().swap(Ownerships);
    std::vector<TLumo_LinkedFile>().swap(Linked);
    FullSize = 0;
    Failures.clear();
    Leftovers.clear();
}
