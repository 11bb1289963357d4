#pragma once

// Finding a file across all versions of a profile: by a name or a mask of
// the program's own syntax (util/file_mask.h), matched against each entry's
// own name, or against its whole path when the mask holds a '/'.

#include "restore/restore_version.h"

#include <atomic>
#include <vector>

class TVersionTreeCache;

// One version that holds a match.
struct TFoundIn {
    int Version = 0;          // index in the versions handed in (0: the newest)
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    // The next older version that holds the path has it otherwise (size,
    // CRC-32 or time), or none does.
    bool Differs = true;
};

struct TFoundPath {
    std::string Name;   // relative path as stored
    QString Shown;
    TVersionEntry::Type Kind = TVersionEntry::Type::File;
    std::vector<TFoundIn> Versions; // newest first
};

struct TFindResult {
    std::vector<TFoundPath> Paths; // sorted by shown name
    QStringList Problems;          // versions that could not be listed
};

// versions newest first, as ListProfileVersions gives them. stop may be null.
TFindResult FindInVersions(const std::vector<TRestoreVersion>& versions, const QString& mask, TVersionTreeCache& cache,
                           const std::atomic<bool>* stop = nullptr);
