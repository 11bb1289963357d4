/*
 * Builds the tree of one version. For an archive, each central directory entry becomes an entry
 * whose kind, permissions and time come from its Unix mode or DOS attributes and from its extended
 * time field or MS-DOS date. A storage folder is walked recursively, and trashed items are stated
 * one by one and walked when they are folders. TVersionTreeCache keeps archive trees only: each is
 * keyed by the archive's file paths and stays valid while every file keeps its size and time, and
 * the least recently used trees go once the total entry count passes the limit. One mutex guards
 * the map and its counters, but the archive is read outside it, so two threads can read the same
 * archive at once, and the later Keep replaces the earlier one.
 */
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

#include <unordered_map>

namespace {

constexpr std::int64_t kNsPerMs = 1000000;

// MS-DOS dates and times read as local time. Converting each one through the
// time zone costs the C library a look at the zone file, which for a million
// entries is most of a listing; a day whose offset from UTC stays the same from
// midnight to its last second is converted once and its entries' seconds added.
class TDosClock {
public:
    // 0 when date and time name no real moment.
    std::int64_t Ns(std::uint16_t date, std::uint16_t time) {
        // The time packs the hours in bits 11-15, the minutes in bits 5-10 and half the seconds in
        // bits 0-4. For example, 0x6C29 gives 13:33:18, and hour 31 or minute 63 fails the
        // validity check.
        const QTime clock((time >> 11) & 0x1F, (time >> 5) & 0x3F, (time & 0x1F) * 2);
        if (!clock.isValid())
            return 0;
        // Each distinct date is worked out only once for each clock, so once per archive read.
        auto day = fDays.find(date);
        if (day == fDays.end())
            day = fDays.emplace(date, DayOf(date)).first;
        if (!day->second.Valid)
            return 0;
        // On a steady day, 13:33:18 adds 48,798,000 ms to that day's midnight.
        if (day->second.Steady)
            return (day->second.MidnightMs + clock.msecsSinceStartOfDay()) * kNsPerMs;
        // On a day whose offset changes, each time goes through the zone, because adding the time
        // to midnight would be off by the shift.
        return QDateTime(day->second.Date, clock, Qt::LocalTime).toMSecsSinceEpoch() * kNsPerMs;
    }

private:
    struct TDay {
        QDate Date;
        bool Valid = false;
        bool Steady = false;
        std::int64_t MidnightMs = 0;
    };

    static TDay DayOf(std::uint16_t date) {
        TDay day;
        // Bits 9-15 hold the years since 1980, bits 5-8 the month and bits 0-4 the day. A month or
        // day of 0 makes the date invalid, and so the entry's time 0.
        day.Date = QDate(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F);
        day.Valid = day.Date.isValid();
        if (!day.Valid)
            return day;
        const QDateTime midnight(day.Date, QTime(0, 0), Qt::LocalTime);
        const QDateTime last(day.Date, QTime(23, 59, 59), Qt::LocalTime);
        // A day whose midnight does not exist locally shows another time here and is not treated
        // as steady.
        day.Steady = midnight.time() == QTime(0, 0) && midnight.offsetFromUtc() == last.offsetFromUtc();
        day.MidnightMs = midnight.toMSecsSinceEpoch();
        return day;
    }

    std::unordered_map<std::uint16_t, TDay> fDays;
};

TVersionEntry FromCentral(archive::CentralEntry& central, std::size_t index, TDosClock& clock) {
    TVersionEntry entry;
    entry.ArchiveIndex = index;
    entry.Name = std::move(central.name);
    entry.Size = static_cast<std::int64_t>(central.uncompressedSize);
    entry.Crc = central.crc;
    // The host sits in the high byte of madeBy. Only for a Unix host do the upper 16 bits of the
    // external attributes hold a file mode.
    const bool unixHost = (central.madeBy >> 8) == archive::kHostUnix;
    const std::uint32_t mode = unixHost ? central.externalAttributes >> 16 : 0;
    // An entry is a folder if its name ends with '/', if its Unix mode says so, or, for any other
    // host, if the DOS directory bit 0x10 is set.
    bool folder = !entry.Name.empty() && entry.Name.back() == '/';
    if (unixHost && (mode & S_IFMT) == S_IFDIR)
        folder = true;
    else if (!unixHost && (central.externalAttributes & 0x10))
        folder = true;
    // Trailing slashes are removed so that folder names follow the same rule as every other Name.
    while (!entry.Name.empty() && entry.Name.back() == '/')
        entry.Name.pop_back();
    entry.Kind = folder                                         ? TVersionEntry::Type::Folder
                 : unixHost && (mode & S_IFMT) == S_IFLNK ? TVersionEntry::Type::Link
                                                                : TVersionEntry::Type::File;
    // The low nine bits are kept only when some bit of 07777 is set: mode 0100644 gives 0644,
    // while mode 0100000 gives 0 for none recorded.
    entry.Permissions = mode & 07777 ? mode & 0777 : 0;
    std::int64_t seconds = 0;
    // The extended time field gives whole seconds. Without it, the MS-DOS time, with its
    // two-second steps, is read as local time.
    entry.ModifiedNs = archive::ExtendedModifiedTime(central.extra, seconds) ? seconds * 1000000000
                                                                             : clock.Ns(central.date, central.time);
    return entry;
}

// Adds the entries below folder (native, ending with '/') with names prefix + their own.
bool WalkFolder(const std::string& folder, const std::string& prefix, std::vector<TVersionEntry>& entries,
                QString& problem) {
    // Subfolders are walked only after this folder's listing has ended, so a folder's own entries
    // come before those of its subfolders.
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
            // Queues the subfolder with its native path and its name prefix, both ending with '/'.
            below.emplace_back(entry.Source + "/", entry.Name + "/");
            break;
        case os::EntryKind::SymLink: entry.Kind = TVersionEntry::Type::Link; break;
        case os::EntryKind::Other: return true; // devices, pipes and sockets are never copied
        }
        entries.push_back(std::move(entry));
        return true;
    });
    // A listing error ends the walk with a problem that names the folder, and the entries already
    // added stay in the vector.
    if (error != 0) {
        problem = PathFromNative(folder) + QStringLiteral(": ") + QString::fromStdString(os::ListErrorText(error));
        return false;
    }
    // The first subfolder that fails ends the whole walk and keeps its problem.
    for (const auto& [path, names] : below)
        if (!WalkFolder(path, names, entries, problem))
            return false;
    return true;
}

// An archive's files, one after another.
QByteArray FilesKey(const std::vector<std::string>& files) {
    // The '\0' separators keep {"ab","c"} and {"a","bc"} apart as keys.
    QByteArray key;
    for (const std::string& file : files)
        key += QByteArray::fromStdString(file) + '\0';
    return key;
}

// The sizes and times of an archive's files: its listing holds while they stay the same.
QByteArray FilesStamp(const std::vector<std::string>& files) {
    // A change to the size or time of any segment gives a different stamp, so the cached listing
    // no longer matches.
    QByteArray stamp;
    for (const std::string& file : files) {
        const os::PathStatus status = os::StatusOf(file);
        stamp += QByteArray::number(status.size) + '\0' + QByteArray::number(status.modifiedNs) + '\0';
    }
    return stamp;
}

} // namespace

QString ShownEntryName(const std::string& name) { return PathFromNative(name); }

TVersionTreePtr ReadArchiveTree(const std::vector<std::string>& files) {
    auto tree = std::make_shared<TVersionTree>();
    archive::ArchiveDirectory directory = archive::ReadArchiveDirectory(files);
    // An unreadable directory gives a tree that is not Ok. Its problem adds the shown name of the
    // faulty entry when one is given.
    if (!directory.ok) {
        tree->Problem = QString::fromStdString(directory.fault.problem);
        if (!directory.fault.entry.empty())
            tree->Problem += QStringLiteral(" (") + ShownEntryName(directory.fault.entry) + QLatin1Char(')');
        return tree;
    }
    tree->Entries.reserve(directory.entries.size());
    // A single clock serves the whole archive, so entries from the same day share one conversion.
    TDosClock clock;
    for (std::size_t i = 0; i < directory.entries.size(); ++i)
        tree->Entries.push_back(FromCentral(directory.entries[i], i, clock));
    tree->Ok = true;
    return tree;
}

TVersionTreePtr ReadVersionTree(const TRestoreVersion& version) {
    if (version.Kind == TVersionKind::Archive)
        return ReadArchiveTree(version.Files);
    auto tree = std::make_shared<TVersionTree>();
    if (version.Kind == TVersionKind::StorageFolder) {
        // A storage folder's tree is Ok only when every folder below it could be listed.
        tree->Ok = WalkFolder(version.Folder, {}, tree->Entries, tree->Problem);
    } else {
        // Every item is listed even when another folder cannot be walked, and that failure only
        // clears Ok. Items that are missing or of another kind are left out.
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
                // A folder item is added before its contents and named by its path below the
                // storage folder.
                tree->Entries.push_back(entry);
                if (!WalkFolder(item.InTrash + "/", item.Relative + "/", tree->Entries, tree->Problem))
                    tree->Ok = false;
            } else if (status.kind == os::PathKind::File || status.kind == os::PathKind::SymLink) {
                entry.Kind = status.kind == os::PathKind::File ? TVersionEntry::Type::File : TVersionEntry::Type::Link;
                tree->Entries.push_back(entry);
            }
        }
    }
    return tree;
}

TVersionTreePtr TVersionTreeCache::Tree(const TRestoreVersion& version) {
    if (version.Kind != TVersionKind::Archive)
        return ReadVersionTree(version);
    const QByteArray files = FilesKey(version.Files);
    // The stamp is taken before the read, so if a file changes while it is being read, the next
    // lookup misses and reads it again.
    QByteArray stamp = FilesStamp(version.Files);
    {
        const std::lock_guard lock(fMutex);
        // A hit needs the same files and the same stamp. A stale entry stays until Keep replaces
        // it.
        if (const auto found = fTrees.find(files); found != fTrees.end() && found->Stamp == stamp) {
            found->LastUse = ++fUses;
            return found->Tree;
        }
    }
    // The lock is released during the read, so other lookups are not held up by a long archive.
    TVersionTreePtr tree = ReadArchiveTree(version.Files);
    // A failed listing is not kept, so the next request tries to read it again.
    if (tree->Ok)
        Keep(files, std::move(stamp), tree);
    return tree;
}

void TVersionTreeCache::Keep(const QByteArray& files, QByteArray stamp, const TVersionTreePtr& tree) {
    const std::lock_guard lock(fMutex);
    // When a listing is replaced, its count is taken off first, so fEntries stays the total of the
    // kept trees.
    if (const auto old = fTrees.constFind(files); old != fTrees.constEnd())
        fEntries -= old->Tree->Entries.size();
    fTrees.insert(files, {std::move(stamp), tree, ++fUses});
    fEntries += tree->Entries.size();
    // The listing just read stays even alone past the limit: it is the one in use.
    while (fEntries > fMaxEntries && fTrees.size() > 1) {
        // With more than one tree kept, some other key always exists, so a tree to evict is always
        // found. For example, with a limit of 1,000,000 and kept trees of 600,000 (last use 3) and
        // 500,000 (use 5), adding 300,000 makes 1,400,000; the use-3 tree goes, leaving 800,000.
        auto oldest = fTrees.end();
        for (auto at = fTrees.begin(); at != fTrees.end(); ++at)
            if (at.key() != files && (oldest == fTrees.end() || at->LastUse < oldest->LastUse))
                oldest = at;
        fEntries -= oldest->Tree->Entries.size();
        fTrees.erase(oldest);
    }
}

// Resets the entry count together with the map so later Keep calls start from zero.
void TVersionTreeCache::Clear() {
    const std::lock_guard lock(fMutex);
    fTrees.clear();
    fEntries = 0;
}
