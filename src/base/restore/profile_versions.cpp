/*
 * Lists the versions a backup profile keeps and picks one by a user's value. ListProfileVersions
 * chooses one helper by the profile's kind: archive, folder archive or sync. Each helper maps
 * stored paths onto the current drives, fills a TRestoreVersion per archive, storage folder or
 * Trash run, and asks the shared TVersionTreeCache for its tree to get the entry count and any
 * problem. The combined list is reversed and then stable-sorted newest first. ArchiveFilesOf finds
 * the split segments beside an archive, and ChooseVersion maps a --version value to an index into
 * the sorted list.
 */
#include "restore/profile_versions.h"

#include "folderzip/folderzip_task.h"
#include "os/dir_listing.h"
#include "os/file_ops.h"
#include "profiles/backup_profile.h"
#include "restore/trash_records.h"
#include "restore/version_tree.h"
#include "sync/sync_task.h"
#include "util/date_time.h"
#include "util/drives.h"
#include "util/native_path.h"
#include "util/scramble.h"
#include "zip/zip_names.h"
#include "zip/zip_task.h"

#include <algorithm>

namespace {

// Converts os::StatusOf's nanosecond times to the milliseconds QDateTime takes.
constexpr std::int64_t kNsPerMs = 1000000;
// Items a run moved to the Trash within this many seconds of each other form one version.
constexpr qint64 kTrashRunGap = 60;

std::string Native(const QString& path) { return PathToNative(path); }

// An empty folder stays empty here, so an unset folder never becomes the root "/".
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// Keeps the stored path when rebinding is not allowed, when there is no drive id, or when
// RebindPathToDrive finds no match and returns empty.
QString Rebound(const QString& path, bool canUse, const QString& id) {
    if (!canUse || id.isEmpty())
        return path;
    const QString rebound = RebindPathToDrive(path, id);
    return rebound.isEmpty() ? path : rebound;
}

// An empty stored password gives empty bytes. Otherwise the stored text goes through ScrambleText
// and is UTF-8 encoded.
std::string PasswordBytes(const QString& stored) {
    return stored.isEmpty() ? std::string() : ScrambleText(stored).toUtf8().toStdString();
}

QDateTime FileTime(const std::string& path) {
    return QDateTime::fromMSecsSinceEpoch(os::StatusOf(path).modifiedNs / kNsPerMs);
}

// Fills the date-independent facts of an archive version from its listing.
void AddArchive(std::vector<TRestoreVersion>& versions, TVersionTreeCache& cache, const std::string& path,
                QDateTime date, const std::string& password, const std::string& originalRoot,
                const std::vector<std::string>& fullPrefixes) {
    // A kept version whose file is gone or is not a regular file adds nothing.
    if (os::StatusOf(path).kind != os::PathKind::File)
        return;
    TRestoreVersion version;
    version.Kind = TVersionKind::Archive;
    version.Place = PathFromNative(path);
    version.Files = ArchiveFilesOf(path);
    // Falls back to the archive's modification time when the profile recorded no valid date.
    version.Date = date.isValid() ? date : FileTime(path);
    version.Password = password;
    version.OriginalRoot = originalRoot;
    version.FullPathPrefixes = fullPrefixes;
    // Size is the on-disk total of every segment and the archive itself, not the unpacked size.
    for (const std::string& file : version.Files)
        version.Size += os::StatusOf(file).size;
    const TVersionTreePtr tree = cache.Tree(version);
    version.Entries = static_cast<std::int64_t>(tree->Entries.size());
    version.Problem = tree->Problem;
    versions.push_back(std::move(version));
}

// For storage and Trash versions, Size is the sum of the file entries in the tree, and Entries
// counts entries of every kind.
void CountTree(TRestoreVersion& version, TVersionTreeCache& cache) {
    const TVersionTreePtr tree = cache.Tree(version);
    version.Entries = static_cast<std::int64_t>(tree->Entries.size());
    version.Problem = tree->Problem;
    version.Size = 0;
    for (const TVersionEntry& entry : tree->Entries)
        if (entry.Kind == TVersionEntry::Type::File)
            version.Size += entry.Size;
}

// The first usable element sets base, which becomes OriginalRoot. A later element outside base
// gets its path, without the leading '/', as a full-path prefix that makes Place restore it under
// "/". Example: a first element /home/u/docs/ gives base "/home/u/docs/", and a later /etc/hosts
// adds "etc/hosts".
void ZipVersions(const TLumo_Zip& zip, TVersionTreeCache& cache, std::vector<TRestoreVersion>& versions) {
    const std::string password = PasswordBytes(zip.Password());
    // The run stores names below the folder of its first item and other items
    // with their whole path below the root folder.
    std::string base;
    std::vector<std::string> fullPrefixes;
    for (const TZipElement& element : zip.ZipElements()) {
        const std::string path =
            Native(Rebound(element.Fullname, zip.CanUseDriveSourceID(), zip.DiskSourceID()));
        if (path.empty())
            continue;
        // A folder element's folder is the element itself with a slash. A file's folder is its
        // path up to and including the last '/'.
        const std::string folder = element.IsFolder ? WithSlash(path) : path.substr(0, path.find_last_of('/') + 1);
        if (base.empty()) {
            base = folder;
            continue;
        }
        // The size check leaves out "/" itself, whose prefix would be empty and would match every
        // name.
        if (path.rfind(base, 0) != 0 && path.size() > 1)
            fullPrefixes.push_back(element.IsFolder ? WithSlash(path).substr(1) : path.substr(1));
    }
    const QString folder = Rebound(zip.Folder(), true, zip.DiskStorageID());
    std::vector<std::string> seen;
    // Each version the profile recorded is listed, and its path is remembered so the current
    // archive is not added twice.
    for (const TFileVersion& kept : zip.FileVersionList()) {
        const std::string path = Native(kept.Filename);
        seen.push_back(path);
        AddArchive(versions, cache, path, ToQDateTime(kept.FileDateTime), password, base, fullPrefixes);
    }
    // Without versioning, the current archive's name is rebuilt from the filename template and the
    // last run time. Nothing is added if the profile never ran.
    if (zip.FVType() == TZipVersion::zvNone && zip.LastActive() != 0) {
        QString name = ExpandNameTemplate(zip.Filename(), QString(), zip.LastActive());
        const std::string path = Native((folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + name);
        if (std::find(seen.begin(), seen.end(), path) == seen.end())
            AddArchive(versions, cache, path, QDateTime(), password, base, fullPrefixes);
    }
}

void FolderZipVersions(const TLumo_FolderZip& folderZip, TVersionTreeCache& cache,
                       std::vector<TRestoreVersion>& versions) {
    const std::string storage = WithSlash(Native(Rebound(folderZip.StorageFolder(), true, folderZip.DiskStorageID())));
    const std::string source = WithSlash(Native(Rebound(folderZip.SourceFolder(), true, folderZip.DiskSourceID())));
    const std::string password = PasswordBytes(folderZip.Password());
    std::vector<std::string> archives;
    // Takes every regular file directly in the storage folder that ends in ".zip" and has a name
    // longer than that suffix. Returning true keeps the listing going.
    os::ListFolder(storage, [&archives, &storage](const os::DirEntry& entry) {
        const std::string name(entry.name);
        if (entry.kind == os::EntryKind::File && name.size() > 4 && name.compare(name.size() - 4, 4, ".zip") == 0)
            archives.push_back(storage + name);
        return true;
    });
    // Sorts by name so the order is stable. The dates come from each file's modification time,
    // since QDateTime() is passed.
    std::sort(archives.begin(), archives.end());
    for (const std::string& archive : archives)
        AddArchive(versions, cache, archive, QDateTime(), password, source, {});
}

void SyncVersions(const TLumo_Sync& sync, TVersionTreeCache& cache, const std::vector<std::string>& trashFolders,
                  std::vector<TRestoreVersion>& versions) {
    // The trash records are read once and shared by every pair of the profile.
    const std::vector<TTrashRecord> records = ReadTrashRecords(trashFolders);
    for (const TSyncElement& pair : sync.ElementList()) {
        const std::string storage =
            WithSlash(Native(Rebound(pair.StorageFolder(), sync.CanUseDriveStorageID(), sync.DiskStorageID())));
        const std::string source =
            WithSlash(Native(Rebound(pair.SourceFolder(), sync.CanUseDriveSourceID(), sync.DiskSourceID())));
        if (os::StatusOf(storage).kind == os::PathKind::Folder) {
            TRestoreVersion version;
            version.Kind = TVersionKind::StorageFolder;
            version.Folder = storage;
            version.Place = PathFromNative(storage);
            version.OriginalRoot = source;
            version.Date = sync.LastActive() != 0 ? ToQDateTime(sync.LastActive()) : FileTime(storage);
            CountTree(version, cache);
            versions.push_back(std::move(version));
        }
        std::vector<const TTrashRecord*> mine;
        // Original must be strictly longer than storage and start with it, so only items below the
        // storage folder belong to this pair.
        for (const TTrashRecord& record : records)
            if (record.Original.size() > storage.size() && record.Original.rfind(storage, 0) == 0)
                mine.push_back(&record);
        // Sorting by deletion time lets the grouping below compare each item with the one before
        // it.
        std::sort(mine.begin(), mine.end(),
                  [](const TTrashRecord* a, const TTrashRecord* b) { return a->Deleted < b->Deleted; });
        TRestoreVersion* open = nullptr;
        std::vector<TRestoreVersion> trashVersions;
        for (const TTrashRecord* record : mine) {
            // open->Date moves to each new item, so the gap is measured from the previous item,
            // not from the run's first. Example: items at 0, 50 and 100 s form one version, and an
            // item at 170 s starts another. open is taken again right after emplace_back because
            // growing the vector may move earlier elements.
            if (!open || open->Date.secsTo(record->Deleted) > kTrashRunGap) {
                trashVersions.emplace_back();
                open = &trashVersions.back();
                open->Kind = TVersionKind::TrashItems;
                open->OriginalRoot = source;
                // The version's place is the trash path before its "/files/" part.
                open->Place = PathFromNative(record->InTrash.substr(0, record->InTrash.rfind("/files/")));
            }
            open->Date = record->Deleted;
            // Pairs the item's place in the Trash with its path relative to the storage folder.
            open->Trashed.push_back({record->InTrash, record->Original.substr(storage.size())});
        }
        // The trees are counted only after grouping, once each version's Trashed list is complete.
        for (TRestoreVersion& version : trashVersions) {
            CountTree(version, cache);
            versions.push_back(std::move(version));
        }
    }
}

} // namespace

// Segments are looked for beside the archive's name without its extension. The extension is
// stripped only when the last dot comes after the last slash. Probing starts at 1 and stops at the
// first missing number, so a set with a gap lists only the segments before it. The archive itself
// always comes last.
std::vector<std::string> ArchiveFilesOf(const std::string& archive) {
    std::vector<std::string> files;
    const std::size_t slash = archive.find_last_of('/');
    const std::size_t dot = archive.find_last_of('.');
    const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? archive.substr(0, dot)
                                 : archive;
    for (int k = 1;; ++k) {
        const std::string segment = base + Native(SplitVolumeSuffix(k));
        if (os::StatusOf(segment).kind != os::PathKind::File)
            break;
        files.push_back(segment);
    }
    files.push_back(archive);
    return files;
}

// The profile's kinds are tried in this order: Zip, FolderZip, then Sync. A profile with none of
// them gives an empty list.
std::vector<TRestoreVersion> ListProfileVersions(const TLumo_BackupProfile& profile, TVersionTreeCache& cache,
                                                 const std::vector<std::string>& trashFolders) {
    std::vector<TRestoreVersion> versions;
    if (const TLumo_Zip* zip = profile.Zip())
        ZipVersions(*zip, cache, versions);
    else if (const TLumo_FolderZip* folderZip = profile.FolderZip())
        FolderZipVersions(*folderZip, cache, versions);
    else if (const TLumo_Sync* sync = profile.Sync())
        SyncVersions(*sync, cache, trashFolders, versions);
    // Equal dates keep the newer first: each kind adds its versions oldest first.
    std::reverse(versions.begin(), versions.end());
    // Example: two versions added oldest first, A then B, with equal dates. The reversal gives B,
    // A, and the stable sort keeps B first.
    std::stable_sort(versions.begin(), versions.end(),
                     [](const TRestoreVersion& a, const TRestoreVersion& b) { return a.Date > b.Date; });
    return versions;
}

// An empty value picks index 0, the newest. A list with no versions always fails, whatever the
// value.
int ChooseVersion(const std::vector<TRestoreVersion>& versions, const QString& value, QString& problem) {
    if (versions.empty()) {
        problem = QStringLiteral("the profile keeps no version to restore from");
        return -1;
    }
    if (value.isEmpty())
        return 0;
    if (value.size() == 14) {
        bool digits = true;
        for (const QChar c : value)
            digits = digits && c.isDigit();
        // Digits that form no real date, such as month 13, make the date invalid. The value then
        // falls through to the number parsing below, where 14 digits overflow int and are refused.
        const QDateTime moment = QDateTime::fromString(value, QStringLiteral("yyyyMMddHHmmss"));
        if (digits && moment.isValid()) {
            // The list is newest first, so the first version not newer than the moment is the
            // newest such version.
            for (std::size_t i = 0; i < versions.size(); ++i)
                if (versions[i].Date <= moment)
                    return static_cast<int>(i);
            problem = QStringLiteral("no version is as old as %1").arg(value);
            return -1;
        }
    }
    bool ok = false;
    const int number = value.toInt(&ok);
    // Example: "3" with five versions returns 2, while "0" or "6" is refused.
    if (!ok || number < 1 || number > static_cast<int>(versions.size())) {
        problem = QStringLiteral("no version %1: the profile keeps %2").arg(value).arg(versions.size());
        return -1;
    }
    return number - 1;
}
