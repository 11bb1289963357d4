#pragma once

// The tree of one version: an archive's central directory (nothing
// extracted), or a walk of a storage folder or of trashed items. Archive
// listings are kept per archive, by the sizes and times of its files, so a
// search across many versions reads each archive once while it stays the same.

#include "restore/restore_version.h"

#include <QHash>

#include <mutex>

class TVersionTreeCache {
public:
    // The tree of version; taken from the cache when its archive files have
    // the same sizes and times as when it was read. Any thread.
    TVersionTreePtr Tree(const TRestoreVersion& version);
    void Clear();

private:
    std::mutex fMutex;
    QHash<QByteArray, TVersionTreePtr> fTrees;
};

// Reads the tree without a cache.
TVersionTreePtr ReadVersionTree(const TRestoreVersion& version);

// The tree of an archive's files (a split set's segments in order).
TVersionTreePtr ReadArchiveTree(const std::vector<std::string>& files);
