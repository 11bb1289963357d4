#pragma once

#include "sync/sync_pair_scan.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// What a comparison of one pair looks at besides content: owner, group and
// mode from the listings (no further call), ACLs and extended attributes only
// of entries whose source changed since their storage copy was made, and
// whether the names of a group of hard links share one storage file as they
// share one source file.
class TMetadataCompare {
public:
    // Records the groups of hard links in scan.linkFirst.
    explicit TMetadataCompare(TPairScan& scan);

    // True when the storage entry t (of the same kind and content as the
    // source entry s) must take the source's metadata.
    bool Differs(std::uint32_t s, std::uint32_t t);

    // Called for each source file of several links, with its storage
    // counterpart t (kNone when there is none) and whether that counterpart
    // keeps its content.
    void NoteLinked(std::uint32_t s, std::uint32_t t, bool counterpartKept);
    // Once every entry was noted: chooses each group's anchor (the name whose
    // storage file the others are made links to: one kept whose storage file
    // has links, else one kept at all, else the first), records it in
    // scan.linkFirst, and returns the kept names (in listing order) whose
    // storage file is not the anchor's, to be linked again.
    std::vector<std::uint32_t> NamesToLink();

    static constexpr std::uint32_t kNone = UINT32_MAX;

private:
    using TIdentity = std::pair<std::uint64_t, std::uint64_t>;
    struct TMember {
        std::uint32_t entry;
        bool kept;         // its storage counterpart keeps its content
        TIdentity stored;  // that counterpart's identity when it has links, else {0, 0}
    };
    bool Settable(std::uint32_t uid, std::uint32_t gid);

    TPairScan& fScan;
    std::string fSourceRoot; // native, with the separator
    std::string fStorageRoot;
    std::map<std::pair<std::uint32_t, std::uint32_t>, bool> fSettable;
    // The names of each group of hard links, by the source file's identity.
    std::map<TIdentity, std::vector<TMember>> fGroups;
};
