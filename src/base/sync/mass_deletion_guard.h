#pragma once

#include <QString>

#include <vector>

// What an analysis found for one folder pair: how many of its storage
// entries the run would delete (to the Trash or for good) out of how many
// the storage folder holds.
struct TPairDeletions {
    qint32 ListIndex = 0;  // the pair's number among the scanned pairs
    QString StorageFolder; // resolved, with its trailing separator
    qint64 ToDelete = 0;
    qint64 StorageEntries = 0;

    bool operator==(const TPairDeletions&) const = default;
};

// The limits of a profile: a run that would delete more than sharePercent of
// a storage folder's entries, and at least minimum of them, changes nothing
// until it is confirmed. A share of 0 turns the guard off.
struct TMassDeletionLimits {
    static constexpr int kDefaultSharePercent = 50;
    static constexpr int kMinSharePercent = 0;
    static constexpr int kMaxSharePercent = 99;
    static constexpr int kDefaultMinimum = 20;
    static constexpr int kMinMinimum = 1;
    static constexpr int kMaxMinimum = 999999;

    int SharePercent = kDefaultSharePercent;
    int Minimum = kDefaultMinimum;
};

// True when the pair's deletions reach the limits.
bool TripsMassDeletionGuard(const TPairDeletions& pair, const TMassDeletionLimits& limits);

// The pairs whose deletions reach the limits, in their order.
std::vector<TPairDeletions> PairsHeldBack(const std::vector<TPairDeletions>& pairs,
                                          const TMassDeletionLimits& limits);

// "would delete 12,345 of 13,002 items in /mnt/backup/" for each pair, in the
// current language, joined by "; ". Main thread (the language tables).
QString MassDeletionText(const std::vector<TPairDeletions>& pairs);

// A count with its digits grouped as the current language writes them.
QString GroupedCount(qint64 count);
