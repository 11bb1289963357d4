/*
 * Keeps the entries a run found as rows sorted by Id over listings shared with that run. Removal
 * only marks a row Done and lowers fListed; Find skips Done rows, and NextListed lets the
 * iterators pass over them.
 */
#include "sync/sync_result_list.h"

#include <algorithm>

void TSyncResultList::Fill(std::shared_ptr<const TPairScans> listings, std::vector<TRunEntry> rows) {
    fListings = std::move(listings);
    fRows = std::move(rows);
    fListed = 0;
    for (TRunEntry& row : fRows) {
        // Every row starts listed, whatever mark it came with, and fListed counts them.
        row.Done = false;
        ++fListed;
    }
}

TRunEntry* TSyncResultList::Find(quint32 id) {
    const auto it = std::lower_bound(fRows.begin(), fRows.end(), id,
                                     [](const TRunEntry& row, quint32 wanted) { return row.Id < wanted; });
    // The binary search needs fRows sorted by Id; a Done row counts as absent, so removing the
    // same id twice gives false the second time.
    return it != fRows.end() && it->Id == id && !it->Done ? &*it : nullptr;
}

bool TSyncResultList::Remove(quint32 id) {
    TRunEntry* row = Find(id);
    if (!row)
        return false;
    row->Done = true;
    --fListed;
    // Rows go in the order they were found, so the few left are compacted
    // now and then, not shifted at every removal.
    const std::size_t out = fRows.size() - fListed;
    if (fListed == 0) {
        Clear();
    } else if (out > 1024 && out > fListed) {
        std::erase_if(fRows, [](const TRunEntry& r) { return r.Done; });
        fRows.shrink_to_fit();
    }
    return true;
}

void TSyncResultList::Clear() {
    std::vector<TRunEntry>().swap(fRows);
    fListings.reset();
    fListed = 0;
}

std::size_t TSyncResultList::NextListed(std::size_t from) const {
    while (from < fRows.size() && fRows[from].Done)
        ++from;
    return from;
}
