/*
 * Trashes, copies or moves a list of items into a destination folder and collects the items done
 * and the failures in a TFileOperationReport. Run first clears what a killed earlier run left in
 * the destination, then handles the items one by one until the stop flag is set or a conflict
 * answer cancels. A move first tries a plain rename. Copies, and moves across volumes, go through
 * CopyItem, which builds the copy under a temporary name, checks it against the source, and
 * renames it into place, setting any replaced item aside until then. A move then removes only
 * those source entries that were checked in the copy.
 */
#include "app/file_operation.h"

#include "os/dir_listing.h"
#include "os/file_ops.h"
#include "sync/sync_copy.h"
#include "util/native_path.h"
#include "util/path_delim.h"

#include <QRandomGenerator>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A one-character string, so native paths can be joined with +.
const std::string kDelim(1, os::kPathDelim);
// A copy under way, and an item it replaces until the copy has its name:
// "<prefix>new-<16 hex digits>", "<prefix>old-<16 hex digits>-<name>".
const QString kNewTag = QStringLiteral("new-");
const QString kOldTag = QStringLiteral("old-");
// One 64-bit random value gives exactly 16 hex digits, and RemoveLeftovers relies on that width to
// find where the original name starts after "old-<digits>-".
constexpr int kRandomDigits = 16;

QString Prefix() { return QString::fromLatin1(kFileOperationTempPrefix); }

QString RandomDigits() {
    // A field width of 16, base 16 and '0' padding make the width fixed: the value 255 becomes
    // "00000000000000ff".
    return QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), kRandomDigits, 16, QLatin1Char('0'));
}

QString WithoutTrailingDelim(QString path) {
    // A lone separator is kept so the root stays a path; its NameOf is empty, and HandleItem
    // refuses an empty name.
    while (path.size() > 1 && path.endsWith(kPathDelim))
        path.chop(1);
    return path;
}

// lastIndexOf gives -1 when there is no separator, so mid(0) returns the whole path as the name.
QString NameOf(const QString& path) { return path.mid(path.lastIndexOf(kPathDelim) + 1); }

QString Reason(const std::string& text) { return QString::fromStdString(text); }

// One entry below a folder, named relative to it.
struct TTreeEntry {
    std::string relative;
    os::EntryKind kind = os::EntryKind::Other;
    std::int64_t size = 0;
};

// Lists everything below folder (native, without a trailing separator),
// each folder before its content. False with the reason when some folder
// could not be listed completely, or when stop was set.
bool ListTree(const std::string& folder, const std::string& below, std::vector<TTreeEntry>& out, QString& why,
              const std::atomic<bool>& stop) {
    // The stop flag is read once per folder visited, so a stop ends a long listing between
    // folders.
    if (stop.load(std::memory_order_relaxed))
        return false;
    const std::string path = below.empty() ? folder : folder + kDelim + below;
    std::vector<TTreeEntry> found;
    // A folder's entries are gathered before any descent, which puts each folder in out just
    // before its content; CopyItem relies on this order to create parents first and reverses it to
    // remove children first.
    const int error = os::ListFolder(path, [&](const os::DirEntry& entry) {
        found.push_back({below.empty() ? std::string(entry.name) : below + kDelim + std::string(entry.name),
                         entry.kind, entry.size});
        return true;
    });
    if (error != 0) {
        why = PathFromNative(path) + QStringLiteral(": ") + Reason(os::ListErrorText(error));
        return false;
    }
    for (TTreeEntry& entry : found) {
        const bool isFolder = entry.kind == os::EntryKind::Folder;
        // The relative path is copied out because entry is moved from on the next line.
        const std::string relative = entry.relative;
        out.push_back(std::move(entry));
        if (isFolder && !ListTree(folder, relative, out, why, stop))
            return false;
    }
    return true;
}

// Where the copy of an entry differs from the entry: kind, size or link text.
bool SameEntry(const std::string& source, const TTreeEntry& original, const std::string& copy,
               const TTreeEntry& copied) {
    if (original.kind != copied.kind)
        return false;
    // Files are compared by size only, links by the text they point to, and folders or other kinds
    // by kind alone.
    if (original.kind == os::EntryKind::File)
        return original.size == copied.size;
    if (original.kind == os::EntryKind::SymLink) {
        std::string a, b;
        // A link that cannot be read on either side counts as different.
        return os::ReadSymLink(source, a) && os::ReadSymLink(copy, b) && a == b;
    }
    return true;
}

// Empty when every entry the source has now is in the copy as it is in the
// source; otherwise the first that is not.
QString MissingFromCopy(const std::string& source, const std::vector<TTreeEntry>& sourceNow, const std::string& copy,
                        const std::vector<TTreeEntry>& copied) {
    // Keyed by relative path; entries found only in the copy are ignored, since only the source's
    // entries have to be present.
    std::map<std::string, const TTreeEntry*> byPath;
    for (const TTreeEntry& entry : copied)
        byPath.emplace(entry.relative, &entry);
    for (const TTreeEntry& entry : sourceNow) {
        const auto found = byPath.find(entry.relative);
        if (found == byPath.end() || !SameEntry(source + kDelim + entry.relative, entry,
                                                copy + kDelim + entry.relative, *found->second))
            return PathFromNative(source + kDelim + entry.relative);
    }
    return {};
}

bool SameObject(const os::PathStatus& a, const os::PathStatus& b) {
    return a.device == b.device && a.inode == b.inode;
}

std::vector<std::string> Components(const std::string& path) {
    std::error_code error;
    // Links are resolved on the existing part of the path; an error yields no components, so
    // LiesInside answers false.
    const fs::path resolved = fs::weakly_canonical(fs::path(path), error);
    std::vector<std::string> parts;
    if (error)
        return parts;
    // Empty components, as a trailing separator produces, are skipped so "/a/b/" and "/a/b"
    // compare equal.
    for (const fs::path& part : resolved)
        if (!part.empty())
            parts.push_back(part.string());
    return parts;
}

// True when the folder lies at or below item, links resolved on both.
bool LiesInside(const std::string& folder, const std::string& item) {
    const std::vector<std::string> inner = Components(folder);
    const std::vector<std::string> outer = Components(item);
    // Components are compared whole: with item /a/b, the folder /a/b/c has [/,a,b] as its prefix
    // and lies inside, but /a/bc does not.
    if (outer.empty() || inner.size() < outer.size())
        return false;
    return std::equal(outer.begin(), outer.end(), inner.begin());
}

// The kind of the entry at path as a listing names it; Other for none.
os::EntryKind KindAt(const os::PathStatus& status) {
    switch (status.kind) {
    case os::PathKind::File: return os::EntryKind::File;
    case os::PathKind::Folder: return os::EntryKind::Folder;
    case os::PathKind::SymLink: return os::EntryKind::SymLink;
    default: return os::EntryKind::Other;
    }
}

// Removes a temporary copy (whatever it holds) for good.
void Discard(const QString& path) {
    // The kind decides whether DeleteForGood treats the path as a folder tree or as a single
    // entry.
    const bool isFolder = os::StatusOf(PathToNative(path)).kind == os::PathKind::Folder;
    DeleteForGood(path, isFolder);
}

// Gives every folder of a tree (and its parent) owner write access while it
// is emptied, as the Trash and Windows do for read-only entries; folders
// that stay get their modes back.
class TWritableTree {
public:
    // Grants are indexed in the order they are made; CopyItem makes the item's own folder index 0
    // and numbers its subfolders from 1 in that order.
    void Grant(const std::string& folder) { fGranted.push_back(std::make_unique<os::OwnerWriteAccess>(folder)); }
    // The folder went: nothing to put back.
    void Gone(std::size_t index) { fGranted.at(index)->Keep(); }

private:
    // Gone uses at(), so an index no grant has throws instead of touching another entry.
    std::vector<std::unique_ptr<os::OwnerWriteAccess>> fGranted;
};

} // namespace

// State of one Run, shared by HandleItem and CopyItem.
struct TFileOperation::TContext {
    const std::atomic<bool>& stop;
    TFileOperationReport report;
    // Set by a Cancel answer or a stop seen inside an item: no further item is handled.
    bool ended = false;

    // Latches: once the stop flag has been seen, later calls stay true even if the flag is
    // cleared.
    bool Stopped() {
        if (!ended && stop.load(std::memory_order_relaxed))
            ended = true;
        return ended;
    }
    void Fail(const QString& path, const QString& reason) { report.Failures << path + QStringLiteral(": ") + reason; }
};

TFileOperation::TFileOperation(TFileOperationKind kind, QStringList items, QString destination)
    : fKind(kind), fItems(std::move(items)), fDestination(std::move(destination)) {
    // A trailing separator lets names be appended directly, as in fDestination + name.
    if (!fDestination.isEmpty() && !fDestination.endsWith(kPathDelim))
        fDestination += kPathDelim;
}

namespace {

// What a killed operation left in the destination: copies under way go,
// items waiting to be replaced get their names back when those are free.
void RemoveLeftovers(const QString& destination) {
    std::vector<std::string> names;
    os::ListFolder(PathToNative(destination), [&](const os::DirEntry& entry) {
        // Compares the start of each name with the prefix without its terminating NUL, hence the -
        // 1.
        if (std::string_view(entry.name).substr(0, sizeof(kFileOperationTempPrefix) - 1) == kFileOperationTempPrefix)
            names.emplace_back(entry.name);
        return true;
    });
    for (const std::string& name : names) {
        // text is the name after the prefix, such as "old-<16 digits>-report.txt" or "new-<16
        // digits>".
        const QString text = PathFromNative(name).mid(Prefix().size());
        const QString path = destination + PathFromNative(name);
        // The length check requires at least one character after "old-", the digits and '-';
        // "old-<16 digits>-report.txt" gives back the name "report.txt".
        if (text.startsWith(kOldTag) && text.size() > kOldTag.size() + kRandomDigits + 1) {
            const QString original = destination + text.mid(kOldTag.size() + kRandomDigits + 1);
            std::string error;
            // RenameNoReplace does not overwrite, so when the original name has been taken again,
            // the set-aside item falls through and is discarded.
            if (os::RenameNoReplace(PathToNative(path), PathToNative(original), error) == os::RenameResult::Ok)
                continue;
        }
        // Copies under way (new-) and set-aside items that cannot get their names back are
        // deleted.
        Discard(path);
    }
}

} // namespace

TFileOperationReport TFileOperation::Run(const std::atomic<bool>& stop) {
    TContext run{stop, {}, false};
    // A trash has no destination, so there is nothing to clear.
    if (fKind != TFileOperationKind::Trash && !fDestination.isEmpty())
        RemoveLeftovers(fDestination);
    // Stopped is checked before each item, so a stop or a Cancel answer leaves the remaining items
    // untouched.
    for (int i = 0; i < fItems.size() && !run.Stopped(); ++i)
        HandleItem(run, i);
    // Cancelled tells whether the run ended early, by a Cancel answer or by the stop flag.
    run.report.Cancelled = run.ended;
    return run.report;
}

void TFileOperation::HandleItem(TContext& run, int index) {
    const QString source = WithoutTrailingDelim(fItems.at(index));
    const QString name = NameOf(source);
    // Each item starts at 0 percent; CopyItem reports the rest.
    if (Progress)
        Progress({index, static_cast<int>(fItems.size()), name, 0});
    const std::string native = PathToNative(source);
    const os::PathStatus status = os::StatusOf(native);
    // An item that is gone meanwhile is skipped without a word.
    if (status.kind == os::PathKind::Missing)
        return;
    if (status.kind == os::PathKind::Error) {
        run.Fail(source, Reason(status.errorText));
        return;
    }

    if (fKind == TFileOperationKind::Trash) {
        QString why;
        // MoveEntryToTrash's reason already names the item, so it is added as it is, without the
        // path prefix Fail adds.
        if (MoveEntryToTrash(source, &why))
            run.report.Done << source;
        else
            run.report.Failures << why;
        return;
    }

    if (fDestination.isEmpty() || name.isEmpty()) {
        run.Fail(source, QStringLiteral("no destination folder"));
        return;
    }
    // A folder copied into itself or below it would keep meeting its own copy while it is listed
    // and copied.
    if (LiesInside(PathToNative(fDestination), native)) {
        run.Fail(source, QStringLiteral("the destination folder lies inside it"));
        return;
    }
    const QString target = fDestination + name;
    const os::PathStatus there = os::StatusOf(PathToNative(target));
    bool replacing = false;
    if (there.kind != os::PathKind::Missing) {
        // Same device and inode means the target is the source itself, so no conflict question is
        // asked.
        if (there.kind != os::PathKind::Error && SameObject(there, status)) {
            run.Fail(source, QStringLiteral("it is in the destination folder already"));
            return;
        }
        // Without AskConflict, an existing target is skipped.
        switch (AskConflict ? AskConflict(target) : TConflictAnswer::Skip) {
        case TConflictAnswer::Skip: return;
        case TConflictAnswer::Cancel: run.ended = true; return;
        case TConflictAnswer::Replace: replacing = true; break;
        }
        // A stop while the question was open wins over its answer.
        if (run.Stopped())
            return;
    }

    if (fKind == TFileOperationKind::Move) {
        // Within one volume the item only changes its name.
        const QString aside = fDestination + Prefix() + kOldTag + RandomDigits() + QLatin1Char('-') + name;
        std::string error;
        // RenameNoReplace never overwrites, so the existing target has to leave its name before
        // the item can take it.
        if (replacing && os::RenameNoReplace(PathToNative(target), PathToNative(aside), error) != os::RenameResult::Ok) {
            run.Fail(target, QStringLiteral("cannot be replaced: ") + Reason(error));
            return;
        }
        const os::RenameResult moved = os::RenameNoReplace(native, PathToNative(target), error);
        if (moved == os::RenameResult::Ok) {
            // The replaced item is deleted only once the moved item holds its name.
            if (replacing)
                Discard(aside);
            run.report.Done << source;
            return;
        }
        std::string ignored;
        // On failure the replaced item gets its name back.
        if (replacing)
            os::RenameNoReplace(PathToNative(aside), PathToNative(target), ignored);
        // CrossVolume falls through to CopyItem with removeSource; the replaced item is back at
        // target, so CopyItem sets it aside again under a new aside name.
        if (moved != os::RenameResult::CrossVolume) {
            run.Fail(source, moved == os::RenameResult::TargetExists ? QStringLiteral("its name was taken meanwhile")
                                                                     : Reason(error));
            return;
        }
    }
    if (CopyItem(run, index, source, target, replacing, fKind == TFileOperationKind::Move))
        run.report.Done << source;
}

bool TFileOperation::CopyItem(TContext& run, int index, const QString& source, const QString& target, bool replacing,
                              bool removeSource) {
    const QString name = NameOf(source);
    const std::string native = PathToNative(source);
    const os::PathStatus status = os::StatusOf(native);
    const bool isFolder = status.kind == os::PathKind::Folder;
    // The temporary copy lies in the destination, so placing it is a rename on the target's
    // volume.
    const QString temp = fDestination + Prefix() + kNewTag + RandomDigits();
    const std::string tempNative = PathToNative(temp);

    std::vector<TTreeEntry> entries;
    QString why;
    // The tree is listed once to size and copy it; changes made later are caught by the check
    // after the copy.
    if (isFolder && !ListTree(native, {}, entries, why, run.stop)) {
        if (!run.Stopped())
            run.Fail(source, why);
        return false;
    }
    // Only file sizes count: a folder of two 500-byte files has total 1000, and a single file
    // counts its own size.
    std::int64_t total = isFolder ? 0 : status.size;
    for (const TTreeEntry& entry : entries)
        if (entry.kind == os::EntryKind::File)
            total += entry.size;

    // The copy: the item's own entry, then everything below it.
    std::int64_t done = 0;
    int shown = -1;
    // shown keeps Progress from being called again with the same percent.
    const auto report = [&](std::int64_t bytes) {
        const int percent = static_cast<int>(PercentOf(bytes, total));
        if (percent != shown && Progress) {
            shown = percent;
            Progress({index, static_cast<int>(fItems.size()), name, percent});
        }
    };
    const auto copyFile = [&](const QString& from, const QString& to, std::int64_t size) {
        QString reason;
        // Each file's percent is scaled into bytes: a 200-byte file at 50 percent, after 1000
        // bytes done, reports 1100.
        const TCopyOutcome outcome = CopyOneFile(
            from, to, size, run.stop, [&](quint8 percent) { report(done + size * percent / 100); }, nullptr, &reason);
        // done grows by the full size even on failure, so the figures stay in step with the
        // entries handled.
        done += size;
        report(done);
        switch (outcome) {
        case TCopyOutcome::Copied: return true;
        // A stop inside a file ends the whole run, not only this item.
        case TCopyOutcome::Stopped: run.ended = true; return false;
        case TCopyOutcome::SourceChanged: run.Fail(from, QStringLiteral("it changed while it was copied")); return false;
        case TCopyOutcome::Failed: break;
        }
        run.report.Failures << (reason.isEmpty() ? from + QStringLiteral(": cannot be copied") : reason);
        return false;
    };

    bool copied = true;
    if (isFolder) {
        // The temporary folder is created under fDestination by its own name.
        copied = CreateFolderPath(fDestination, NameOf(temp));
        if (!copied)
            run.Fail(temp, QStringLiteral("cannot be created"));
        for (const TTreeEntry& entry : entries) {
            // After the first failure or a stop, the remaining entries are not copied.
            if (!copied || run.Stopped()) {
                copied = false;
                break;
            }
            const QString from = PathFromNative(native + kDelim + entry.relative);
            const QString to = PathFromNative(tempNative + kDelim + entry.relative);
            switch (entry.kind) {
            case os::EntryKind::Folder:
                // The preorder of ListTree guarantees that a folder's parent already exists in the
                // copy.
                copied = CreateFolderPath(temp + kPathDelim, PathFromNative(entry.relative));
                if (!copied)
                    run.Fail(to, QStringLiteral("cannot be created"));
                break;
            case os::EntryKind::File:
            case os::EntryKind::SymLink: copied = copyFile(from, to, entry.size); break;
            case os::EntryKind::Other:
                run.Fail(from, QStringLiteral("not a regular file, folder or link"));
                copied = false;
                break;
            }
        }
        // Folders get their modes and times once nothing more goes into them.
        for (auto entry = entries.rbegin(); copied && entry != entries.rend(); ++entry)
            if (entry->kind == os::EntryKind::Folder) {
                // Walking the entries in reverse sets the deepest folders first, so no folder gets
                // its times or read-only mode before its content is complete.
                const os::PathStatus folder = os::StatusOf(native + kDelim + entry->relative);
                os::SetPermissions(tempNative + kDelim + entry->relative, folder.permissions);
                os::SetPathTimes(tempNative + kDelim + entry->relative, folder.accessedNs, folder.modifiedNs);
            }
        // The item's own folder gets its mode and times last, after everything inside it.
        if (copied) {
            os::SetPermissions(tempNative, status.permissions);
            os::SetPathTimes(tempNative, status.accessedNs, status.modifiedNs);
        }
    } else {
        copied = copyFile(source, temp, status.size);
    }

    // The check: the copy is of the item's kind, and everything the source
    // holds now is in it as it is in the source.
    std::vector<TTreeEntry> sourceNow;
    if (copied && !run.Stopped()) {
        const os::PathStatus now = os::StatusOf(native);
        const os::PathStatus copy = os::StatusOf(tempNative);
        // The item itself has to keep its kind, and a file its size or a link its text: a file
        // replaced by a folder during the copy fails here.
        copied = SameEntry(native, {{}, KindAt(now), now.size}, tempNative, {{}, KindAt(copy), copy.size});
        std::vector<TTreeEntry> inCopy;
        if (!copied) {
            run.Fail(source, QStringLiteral("the copy differs from it"));
        } else if (isFolder) {
            // The source is listed anew; sourceNow is both what the copy must hold and, for a
            // move, exactly what gets removed afterwards.
            copied = ListTree(native, {}, sourceNow, why, run.stop) && ListTree(tempNative, {}, inCopy, why, run.stop);
            if (!copied) {
                if (!run.Stopped())
                    run.Fail(source, why);
            } else if (const QString missing = MissingFromCopy(native, sourceNow, tempNative, inCopy);
                       !missing.isEmpty()) {
                run.Fail(missing, QStringLiteral("missing from the copy (it may have been added meanwhile)"));
                copied = false;
            }
        }
    }
    // Any failure or stop discards the temporary copy whole, so a partial copy never takes the
    // target's name.
    if (!copied || run.Stopped()) {
        Discard(temp);
        return false;
    }

    // The copy takes its name; an item it replaces steps aside until then.
    std::string error;
    const QString aside = fDestination + Prefix() + kOldTag + RandomDigits() + QLatin1Char('-') + name;
    // The existing target steps aside first because RenameNoReplace does not overwrite.
    if (replacing && os::RenameNoReplace(PathToNative(target), PathToNative(aside), error) != os::RenameResult::Ok) {
        run.Fail(target, QStringLiteral("cannot be replaced: ") + Reason(error));
        Discard(temp);
        return false;
    }
    const os::RenameResult placed = os::RenameNoReplace(tempNative, PathToNative(target), error);
    if (placed != os::RenameResult::Ok) {
        std::string ignored;
        // When the copy cannot take the name, the replaced item gets it back.
        if (replacing)
            os::RenameNoReplace(PathToNative(aside), PathToNative(target), ignored);
        run.Fail(target, placed == os::RenameResult::TargetExists ? QStringLiteral("its name was taken meanwhile")
                                                                  : Reason(error));
        Discard(temp);
        return false;
    }
    // The replaced item is deleted only after the copy holds its name.
    if (replacing)
        Discard(aside);
    if (!removeSource)
        return true;

    // A move removes from the source exactly what was checked in the copy:
    // anything that appeared there since stays, and so do its folders.
    if (!isFolder) {
        // A failed removal still returns true: the copy is in place, so the item counts as done as
        // well as failed.
        if (!DeleteForGood(source, false, &why))
            run.Fail(source, QStringLiteral("copied, but not removed: ") + why);
        return true;
    }
    TWritableTree writable;
    const std::size_t slash = native.find_last_of(os::kPathDelim);
    // The parent gets write access so the item itself can be removed; for "/a" slash is 0 and the
    // parent is "/", and a path without a separator gives an empty string.
    os::OwnerWriteAccess parent(slash == std::string::npos ? std::string() : native.substr(0, slash ? slash : 1));
    // grantOf maps each entry to its grant index in TWritableTree, with 0 meaning the item's own
    // folder; for the entries [x, x/f, y] with folders x and y it is [1, 0, 2].
    std::vector<std::size_t> grantOf(sourceNow.size(), 0);
    std::size_t granted = 0;
    writable.Grant(native);
    for (std::size_t i = 0; i < sourceNow.size(); ++i)
        if (sourceNow[i].kind == os::EntryKind::Folder) {
            writable.Grant(native + kDelim + sourceNow[i].relative);
            grantOf[i] = ++granted;
        }
    QStringList stayed;
    // Reverse order removes content before its folder, and std::filesystem::remove deletes only
    // files and empty folders, so a folder holding entries that appeared since stays and is
    // listed.
    for (std::size_t i = sourceNow.size(); i-- > 0;) {
        std::error_code removeError;
        fs::remove(fs::path(native + kDelim + sourceNow[i].relative), removeError);
        if (removeError)
            stayed << PathFromNative(sourceNow[i].relative);
        else if (sourceNow[i].kind == os::EntryKind::Folder)
            writable.Gone(grantOf[i]);
    }
    std::error_code removeError;
    // The item's own folder is listed as "." when it stays.
    fs::remove(fs::path(native), removeError);
    if (removeError)
        stayed << QStringLiteral(".");
    else
        writable.Gone(0);
    if (!stayed.isEmpty())
        run.Fail(source, QStringLiteral("copied, but these stayed in it: ") + stayed.join(QStringLiteral(", ")));
    // The item counts as done even when entries stayed, since the checked copy is in place.
    return true;
}
