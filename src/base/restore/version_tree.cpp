#include "restore/version_tree.h"

#include "archive/zip_directory.h"
#include "os/dir_listing.h"
#include "os/file_ops.h"
#include "profiles/storage_marker.h"
#include "util/native_path.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <sys/stat.h>

namespace {

constexpr std::int64_t kNsPerMs = 1000000;

// The MS-DOS date and time of an entry, read as local time; 0 when they name no real moment.
std::int64_t DosTimeNs(std::uint16_t date, std::uint16_t time) {
    const QDate day(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F);
    const QTime clock((time >> 11) & 0x1F, (time >> 5) & 0x3F, (time & 0x1F) * 2);
    if (!day.isValid() || !clock.isValid())
        return 0;
    return QDateTime(day, clock, Qt::LocalTime).toMSecsSinceEpoch() * kNsPerMs;
}

TVersionEntry FromCentral(const archive::CentralEntry& central, std::size_t index) {
    TVersionEntry entry;
    entry.ArchiveIndex = index;
    entry.Name = central.name;
    entry.Size = static_cast<std::int64_t>(central.uncompressedSize);
    entry.Crc = central.crc;
    const bool unixHost = (central.madeBy >> 8) == archive::kHostUnix;
    const std::uint32_t mode = unixHost ? central.externalAttributes >> 16 : 0;
    bool folder = !entry.Name.empty() && entry.Name.back() == '/';
    if (unixHost && (mode & S_IFMT) == S_IFDIR)
        folder = true;
    else if (!unixHost && (central.externalAttributes & 0x10))
        folder = true;
    while (!entry.Name.empty() && entry.Name.back() == '/')
        entry.Name.pop_back();
    entry.Kind = folder                                         ? TVersionEntry::Type::Folder
                 : unixHost && (mode & S_IFMT) == S_IFLNK ? TVersionEntry::Type::Link
                                                                : TVersionEntry::Type::File;
    entry.Permissions = mode & 07777 ? mode & 0777 : 0;
    std::int64_t seconds = 0;
    entry.ModifiedNs = archive::ExtendedModifiedTime(central.extra, seconds) ? seconds * 1000000000
                                                                             : DosTimeNs(central.date, central.time);
    return entry;
}

// Adds the entries below folder (native, ending with '/') with names prefix + their own.
bool WalkFolder(const std::string& folder, const std::string& prefix, std::vector<TVersionEntry>& entries,
                QString& problem) {
    std::vector<std::pair<std::string, std::string>> below;
    const int error = os::ListFolder(folder, [&](const os::DirEntry& item) {
        // The marker at the top of a storage folder belongs to the folder, not
        // to the copies: restored, it would make the target look like a storage.
        if (prefix.empty() && item.kind == os::EntryKind::File && item.name == kStorageMarkerName)
            return true;
        TVersionEntry entry;
        entry.Name = prefix + std::string(item.name);
        entry.Source = folder + std::string(item.name);
        entry.ModifiedNs = item.modifiedNs;
        entry.Permissions = item.mode & 0777;
        switch (item.kind) {
        case os::EntryKind::File:
            entry.Kind = TVersionEntry::Type::File;
            entry.Size = item.size;
            break;
        case os::EntryKind::Folder:
            entry.Kind = TVersionEntry::Type::Folder;
            below.emplace_back(entry.Source + "/", entry.Name + "/");
            break;
        case os::EntryKind::SymLink: entry.Kind = TVersionEntry::Type::Link; break;
        case os::EntryKind::Other: return true; // devices, pipes and sockets are never copied
        }
        entries.push_back(std::move(entry));
        return true;
    });
    if (error != 0) {
        problem = PathFromNative(folder) + QStringLiteral(": ") + QString::fromStdString(os::ListErrorText(error));
        return false;
    }
    for (const auto& [path, names] : below)
        if (!WalkFolder(path, names, entries, problem))
            return false;
    return true;
}

void FillShownNames(TVersionTree& tree) {
    tree.ShownNames.reserve(static_cast<qsizetype>(tree.Entries.size()));
    for (const TVersionEntry& entry : tree.Entries)
        tree.ShownNames << ShownEntryName(entry.Name);
}

// The key of an archive's listing: its files with their sizes and times.
QByteArray ArchiveKey(const std::vector<std::string>& files) {
    QByteArray key;
    for (const std::string& file : files) {
        const os::PathStatus status = os::StatusOf(file);
        key += QByteArray::fromStdString(file) + '\0' + QByteArray::number(status.size) + '\0' +
               QByteArray::number(status.modifiedNs) + '\0';
    }
    return key;
}

} // namespace

QString ShownEntryName(const std::string& name) { return PathFromNative(name); }

TVersionTreePtr ReadArchiveTree(const std::vector<std::string>& files) {
    auto tree = std::make_shared<TVersionTree>();
    const archive::ArchiveDirectory directory = archive::ReadArchiveDirectory(files);
    if (!directory.ok) {
        tree->Problem = QString::fromStdString(directory.fault.problem);
        if (!directory.fault.entry.empty())
            tree->Problem += QStringLiteral(" (") + ShownEntryName(directory.fault.entry) + QLatin1Char(')');
        return tree;
    }
    tree->Entries.reserve(directory.entries.size());
    for (std::size_t i = 0; i < directory.entries.size(); ++i)
        tree->Entries.push_back(FromCentral(directory.entries[i], i));
    FillShownNames(*tree);
    tree->Ok = true;
    return tree;
}

TVersionTreePtr ReadVersionTree(const TRestoreVersion& version) {
    if (version.Kind == TVersionKind::Archive)
        return ReadArchiveTree(version.Files);
    auto tree = std::make_shared<TVersionTree>();
    if (version.Kind == TVersionKind::StorageFolder) {
        tree->Ok = WalkFolder(version.Folder, {}, tree->Entries, tree->Problem);
    } else {
        tree->Ok = true;
        for (const TTrashedItem& item : version.Trashed) {
            const os::PathStatus status = os::StatusOf(item.InTrash);
            TVersionEntry entry;
            entry.Name = item.Relative;
            entry.Source = item.InTrash;
            entry.ModifiedNs = status.modifiedNs;
            entry.Permissions = status.permissions;
            entry.Size = status.size;
            if (status.kind == os::PathKind::Folder) {
                entry.Kind = TVersionEntry::Type::Folder;
                tree->Entries.push_back(entry);
                if (!WalkFolder(item.InTrash + "/", item.Relative + "/", tree->Entries, tree->Problem))
                    tree->Ok = false;
            } else if (status.kind == os::PathKind::File || status.kind == os::PathKind::SymLink) {
                entry.Kind = status.kind == os::PathKind::File ? TVersionEntry::Type::File : TVersionEntry::Type::Link;
                tree->Entries.push_back(entry);
            }
        }
    }
    FillShownNames(*tree);
    return tree;
}

TVersionTreePtr TVersionTreeCache::Tree(const TRestoreVersion& version) {
    if (version.Kind != TVersionKind::Archive)
        return ReadVersionTree(version);
    const QByteArray key = ArchiveKey(version.Files);
    {
        const std::lock_guard lock(fMutex);
        if (const auto found = fTrees.constFind(key); found != fTrees.constEnd())
            return *found;
    }
    TVersionTreePtr tree = ReadArchiveTree(version.Files);
    const std::lock_guard lock(fMutex);
    if (tree->Ok)
        fTrees.insert(key, tree);
    return tree;
}

void TVersionTreeCache::Clear() {
    const std::lock_guard lock(fMutex);
    fTrees.clear();
}
