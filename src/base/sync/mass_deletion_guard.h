#pragma once

#include <QString>

#include <vector>

// What an analysis found for one folder pair, on the part of its storage
// folder the pair owns (a nested pair's storage folder belongs to that pair):
// how many of those entries the run would delete (to the Trash or for good),
// how many files it would replace, and how many of those replacements would
// leave a file of some bytes empty.
struct TPairDeletions {
    qint32 ListIndex = 0;  // the pair's number among the scanned pairs
    QString StorageFolder; // resolved, with its trailing separator
    qint64 ToDelete = 0;
    qint64 StorageEntries = 0; // the entries of the pair's own part
    qint64 ToReplace = 0;
    qint64 ToEmpty = 0;        // replacements by a file of 0 bytes of a file that has some
    qint64 StorageFiles = 0;   // the files of the pair's own part

    bool operator==(const TPairDeletions&) const = default;
};

// The limits of a profile. Destructive changes are deletions and
// replacements that leave a file of some bytes empty: a run whose destructive
// changes come to more than SharePercent of a storage folder's entries, and
// to at least Minimum, changes nothing until it is confirmed; so does one
// that would replace more than ReplaceSharePercent of its files, at least
// Minimum of them (files overwritten with other content, as by a program that
// encrypts them). A share of 0 turns its check off.
struct TMassDeletionLimits {
    static constexpr int kDefaultSharePercent = 50;
    static constexpr int kMinSharePercent = 0;
    static constexpr int kMaxSharePercent = 99;
    static constexpr int kDefaultMinimum = 20;
    static constexpr int kMinMinimum = 1;
    static constexpr int kMaxMinimum = 999999;

    int SharePercent = kDefaultSharePercent;
    int Minimum = kDefaultMinimum;
    int ReplaceSharePercent = kDefaultSharePercent;
};

// Why a pair is held back: its destructive changes, its replacements, or both.
struct TGuardVerdict {
    bool Destructive = false;
    bool Replacements = false;

    bool Any() const { return Destructive || Replacements; }
};

TGuardVerdict JudgePair(const TPairDeletions& pair, const TMassDeletionLimits& limits);

// True when the pair's deletions, replacements or emptied files reach the limits.
bool TripsMassDeletionGuard(const TPairDeletions& pair, const TMassDeletionLimits& limits);

// The pairs that reach the limits, in their order.
std::vector<TPairDeletions> PairsHeldBack(const std::vector<TPairDeletions>& pairs,
                                          const TMassDeletionLimits& limits);

// "would delete 12,345 of 13,002 items in /mnt/backup/" (and "would empty",
// "would replace" where those count) for each pair held back, in the current language, joined by
// "; ". Main thread (the language tables).
QString MassDeletionText(const std::vector<TPairDeletions>& pairs, const TMassDeletionLimits& limits = {});

// A count with its digits grouped as the current language writes them.
QString GroupedCount(qint64 count);
