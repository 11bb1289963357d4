#pragma once

// What a restore starts from: the versions a profile keeps and the tree of
// one version. Names are byte strings as they are on disk or stored in the
// archive ('/' between names); shown texts are made from them only for display.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class TVersionKind : std::uint8_t {
    Archive,       // an archive (or a split set) of an archive backup or a folder archiving profile
    StorageFolder, // a storage folder of a sync profile: its current copies
    TrashItems     // items a sync run moved to the Trash, by their trash records
};

// An item of a sync storage folder in the Trash.
struct TTrashedItem {
    std::string InTrash;  // the item's path in the trash's files/ folder
    std::string Relative; // its path below the storage folder
};

struct TRestoreVersion {
    TVersionKind Kind = TVersionKind::Archive;
    QDateTime Date;          // local time
    std::int64_t Size = 0;   // bytes: the archive files, or the files below the folder
    std::int64_t Entries = 0;
    // Where it lies: the archive (its last segment), the storage folder, the
    // trash folder. Native path as text.
    QString Place;
    // An archive's files in order, native byte paths, the last being Place.
    std::vector<std::string> Files;
    // A storage folder (ending with '/'), native bytes.
    std::string Folder;
    std::vector<TTrashedItem> Trashed;
    // The archive's password bytes; empty for none.
    std::string Password;
    // The folder the version's tree came from (ending with '/'): where a
    // restore to the original places puts it.
    std::string OriginalRoot;
    // Archive names that begin with one of these were stored with their full
    // path (below the root folder) and go back there.
    std::vector<std::string> FullPathPrefixes;
    // Why the version could not be listed; empty when it could.
    QString Problem;
};

// One entry of a version's tree.
struct TVersionEntry {
    enum class Type : std::uint8_t { File, Folder, Link };
    // Largest first, so that the millions of entries a search keeps carry no padding.
    std::string Name;              // relative path as stored, without a trailing '/'
    std::string Source;            // folders and the Trash: the path of the copy
    std::int64_t Size = 0;         // stated size of the data (a link: its target's length)
    std::int64_t ModifiedNs = 0;
    std::size_t ArchiveIndex = 0;  // archives: the index in the central directory
    std::uint32_t Crc = 0;         // archives only
    std::uint32_t Permissions = 0; // 0: none recorded
    Type Kind = Type::File;
};

struct TVersionTree {
    bool Ok = false;
    QString Problem;
    std::vector<TVersionEntry> Entries;
};

using TVersionTreePtr = std::shared_ptr<const TVersionTree>;

// The text of a native name for display and matching.
QString ShownEntryName(const std::string& name);
