#pragma once

// The tree of one version: an archive's central directory (nothing
// extracted), or a walk of a storage folder or of trashed items. Archive
// listings are kept per archive with the sizes and times of its files, so a
// search across many versions reads each archive once while it stays the same;
// a changed archive is read again and its old listing let go, and the least
// recently used listings go when the kept entries pass a limit.

#include "restore/restore_version.h"

#include <QHash>

#include <cstdint>
#include <mutex>

class TVersionTreeCache {
public:
    // Entries kept in all: 20 versions of 100,000 entries with room to spare.
    static constexpr std::size_t kDefaultMaxEntries = 3000000;

    explicit TVersionTreeCache(std::size_t maxEntries = kDefaultMaxEntries) : fMaxEntries(maxEntries) {}

    // The tree of version; taken from the cache when its archive files have
    // the same sizes and times as when it was read. Any thread.
    TVersionTreePtr Tree(const TRestoreVersion& version);
    void Clear();

private:
    struct TKept {
        QByteArray Stamp; // the files' sizes and times when read
        TVersionTreePtr Tree;
        std::uint64_t LastUse = 0;
    };

    void Keep(const QByteArray& files, QByteArray stamp, const TVersionTreePtr& tree);

    std::mutex fMutex;
    QHash<QByteArray, TKept> fTrees; // by the archive's file paths
    std::size_t fMaxEntries;
    std::size_t fEntries = 0;
    std::uint64_t fUses = 0;
};

// Reads the tree without a cache.
TVersionTreePtr ReadVersionTree(const TRestoreVersion& version);

// The tree of an archive's files (a split set's segments in order).
TVersionTreePtr ReadArchiveTree(const std::vector<std::string>& files);
