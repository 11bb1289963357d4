/*
 * Decides, for one pair's listings, whether a storage entry must take its source's owner, mode,
 * ACLs or attributes, and which hard-linked source names need their storage copies linked again.
 * The constructor empties scan.linkFirst. NoteLinked gathers each group's members during the
 * comparison, and NamesToLink, called once after every note, fills linkFirst and returns the names
 * to relink. Whether an owner can be set is asked of the system only once per uid and gid pair.
 */
#include "sync/sync_metadata_compare.h"

#include "os/file_attributes.h"
#include "os/file_metadata.h"
#include "util/native_path.h"

#include <algorithm>

TMetadataCompare::TMetadataCompare(TPairScan& scan)
    : fScan(scan), fSourceRoot(PathToNative(scan.sourceRoot)), fStorageRoot(PathToNative(scan.storageRoot)) {
    fScan.linkFirst.clear();
}

bool TMetadataCompare::Settable(std::uint32_t uid, std::uint32_t gid) {
    // try_emplace inserts false only for a new pair, and only then is the system asked; a repeated
    // pair returns the stored answer.
    const auto [it, added] = fSettable.try_emplace({uid, gid}, false);
    if (added)
        it->second = os::OwnerSettable(uid, gid);
    return it->second;
}

bool TMetadataCompare::Differs(std::uint32_t s, std::uint32_t t) {
    const TLumo_ListedEntry& a = fScan.source.Entries[s];
    const TLumo_ListedEntry& b = fScan.storage.Entries[t];
    // An entry whose times were not read is never reported as differing.
    if (!a.TimesKnown() || !b.TimesKnown())
        return false;
    const os::Ownership& x = fScan.source.OwnershipOf(a);
    const os::Ownership& y = fScan.storage.OwnershipOf(b);
    // Mode is not compared for an entry with kAttrReparsePoint set.
    const bool link = (a.Attr & os::kAttrReparsePoint) != 0;
    if (!link && x.mode != y.mode)
        return true;
    // An owner the run may not give is no difference it could mend.
    if ((x.uid != y.uid || x.gid != y.gid) && Settable(x.uid, x.gid))
        return true;
    // The storage copy was changed last after its source: its ACLs and
    // attributes were copied then, and the source's have not changed since.
    if (link || a.ChangedSec < b.ChangedSec)
        return false;
    // Reads the ACLs and attributes of both full native paths from the file system, the only step
    // here beyond the listings.
    return os::AttributesDiffer(fSourceRoot + fScan.source.RelativePath(s), fStorageRoot + fScan.storage.RelativePath(t));
}

void TMetadataCompare::NoteLinked(std::uint32_t s, std::uint32_t t, bool counterpartKept) {
    const TLumo_LinkedFile* file = fScan.source.LinkedOf(s);
    if (!file)
        return;
    TIdentity stored{0, 0};
    // A counterpart counts as kept only when it exists and keeps its content; its identity is
    // recorded only when the storage listing has it among its linked files.
    const bool kept = t != kNone && counterpartKept;
    if (kept)
        if (const TLumo_LinkedFile* copy = fScan.storage.LinkedOf(t))
            stored = {copy->Device, copy->Inode};
    fGroups[{file->Device, file->Inode}].push_back({s, kept, stored});
}

std::vector<std::uint32_t> TMetadataCompare::NamesToLink() {
    std::vector<std::uint32_t> names;
    for (const auto& [group, members] : fGroups) {
        const TMember* anchor = &members.front();
        for (const TMember& member : members)
            if (member.kept && (!anchor->kept || (anchor->stored == TIdentity{0, 0} && member.stored != TIdentity{0, 0})))
                anchor = &member;
        fScan.linkFirst.emplace(group, fScan.source.RelativePath(anchor->entry));
        for (const TMember& member : members)
            if (&member != anchor && member.kept && (member.stored == TIdentity{0, 0} || member.stored != anchor->stored))
                names.push_back(member.entry);
    }
    std::sort(names.begin(), names.end());
    return names;
}
