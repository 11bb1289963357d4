#pragma once

#include "sync/sync_file_element.h"
#include "sync/sync_pair_scan.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

// The entries of the last analysis not yet done, in the order found: one
// 12-byte row per entry over the listings of the run that found them, which
// the list shares with that run, so a first run over a million files holds
// its paths once. Reading a row gives the entry's values. Entries leave it
// one at a time as they are done. Main thread only.
class TSyncResultList {
public:
    // One listed entry, used like a pointer to its values.
    class TEntryRef {
    public:
        TSyncFileElement operator*() const { return fList->ValuesOf(*fRow); }
        // The values, made for one member access.
        struct TValues {
            TSyncFileElement values;
            const TSyncFileElement* operator->() const { return &values; }
        };
        TValues operator->() const { return {**this}; }
        const TRunEntry& Row() const { return *fRow; }

    private:
        friend class TSyncResultList;
        TEntryRef(const TSyncResultList& list, const TRunEntry& row) : fList(&list), fRow(&row) {}
        const TSyncResultList* fList;
        const TRunEntry* fRow;
    };

    // Walks the rows still listed, in their order.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TEntryRef;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TEntryRef;

        const_iterator() = default;
        TEntryRef operator*() const { return TEntryRef(*fList, fList->fRows[fAt]); }
        const_iterator& operator++() {
            fAt = fList->NextListed(fAt + 1);
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return fAt == other.fAt; }

    private:
        friend class TSyncResultList;
        const_iterator(const TSyncResultList& list, std::size_t at) : fList(&list), fAt(at) {}
        const TSyncResultList* fList = nullptr;
        std::size_t fAt = 0;
    };

    TSyncResultList() = default;
    TSyncResultList(const TSyncResultList&) = delete;
    TSyncResultList& operator=(const TSyncResultList&) = delete;

    // Lists the rows of a run's analysis (numbered upwards, above every row
    // listed) over that run's listings; the list then holds only that run's rows.
    void Fill(std::shared_ptr<const TPairScans> listings, std::vector<TRunEntry> rows);
    // The listed row numbered id; null when there is none.
    TRunEntry* Find(quint32 id);
    // Takes the row numbered id out; false when it was not listed.
    bool Remove(quint32 id);
    void Clear();

    TSyncFileElement ValuesOf(const TRunEntry& row) const { return ::ValuesOf(*fListings, row); }
    TResultRow RowOf(const TRunEntry& row) const { return ::RowOf(*fListings, row); }
    // For the rows of many entries in the list's order.
    TRowMaker RowMaker() const { return TRowMaker(*fListings); }

    std::size_t size() const { return fListed; }
    bool empty() const { return fListed == 0; }
    const_iterator begin() const { return const_iterator(*this, NextListed(0)); }
    const_iterator end() const { return const_iterator(*this, fRows.size()); }

private:
    std::size_t NextListed(std::size_t from) const;

    std::shared_ptr<const TPairScans> fListings;
    // In the order of their numbers; a row taken out stays (Done) until the
    // rows taken out outnumber those listed.
    std::vector<TRunEntry> fRows;
    std::size_t fListed = 0;
};
