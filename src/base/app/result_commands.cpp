/*
 * Looks up a profile by UID and reads or changes its sync or folder archiving part. Readers hand
 * back copies, or empty values when the UID finds nothing. Changers check in a fixed order: first
 * that the part exists (Unknown), then that the profile is changeable (Busy). Only then do they
 * change anything, and they save through SaveAppliedChanges only when there was something to
 * apply.
 */
#include "app/result_commands.h"

#include "app/app_context.h"
#include "app/window_commands.h"
#include "folderzip/folderzip_task.h"
#include "profiles/task_queue.h"
#include "sync/sync_task.h"
#include "util/exact_exclusion.h"
#include "util/string_lists.h"

namespace {

// Null when no profile has the UID; otherwise whatever the profile's Sync() returns.
TLumo_Sync* SyncOf(const TAppContext& context, const QString& uid) {
    const TLumo_BackupProfile* profile = context.FindProfileByUID(uid);
    return profile ? profile->Sync() : nullptr;
}

TLumo_FolderZip* FolderZipOf(const TAppContext& context, const QString& uid) {
    const TLumo_BackupProfile* profile = context.FindProfileByUID(uid);
    return profile ? profile->FolderZip() : nullptr;
}

// Both sides are trimmed and reduced by ExclusionLineKey before comparing, so " *.tmp " matches a
// held "*.tmp"; any further folding the key does decides the other duplicates.
bool HoldsLine(const QStringList& lines, const QString& line) {
    const QString wanted = ExclusionLineKey(line.trimmed());
    for (const QString& held : lines)
        if (ExclusionLineKey(held.trimmed()) == wanted)
            return true;
    return false;
}

} // namespace

// Both the profile's own status and the task queue must agree that it is idle; an unknown UID
// gives false.
bool IsProfileChangeable(const TAppContext& context, const QString& uid) {
    const TLumo_BackupProfile* profile = context.FindProfileByUID(uid);
    return profile && profile->Status() == TTaskStatus::tsNone && !context.TaskQueue().IsBusy(*profile);
}

QList<TResultRow> SyncResultRows(const TAppContext& context, const QString& uid) {
    QList<TResultRow> rows;
    const TLumo_Sync* sync = SyncOf(context, uid);
    if (!sync)
        return rows;
    // The reserve and the loop use the same list; rows come out in list order, each built by the
    // list's own RowMaker.
    rows.reserve(static_cast<qsizetype>(sync->ResultElements().size()));
    const TSyncResultList& listed = sync->ResultElements();
    TRowMaker maker = listed.RowMaker();
    for (const auto& element : listed)
        rows << maker.RowOf(element.Row());
    return rows;
}

QStringList SyncExclusionLines(const TAppContext& context, const QString& uid) {
    const TLumo_Sync* sync = SyncOf(context, uid);
    return sync ? sync->ExcludeList() : QStringList();
}

// A blank line or a duplicate returns Done without saving, so the result alone does not tell an
// added line from one that was ignored.
TProfileChange AddSyncExclusion(TAppContext& context, const QString& uid, const QString& line) {
    TLumo_Sync* sync = SyncOf(context, uid);
    if (!sync)
        return TProfileChange::Unknown;
    if (!IsProfileChangeable(context, uid))
        return TProfileChange::Busy;
    if (!line.trimmed().isEmpty() && !HoldsLine(sync->ExcludeList(), line)) {
        sync->AddNewExclude(line);
        SaveAppliedChanges(context);
    }
    return TProfileChange::Done;
}

QList<TFolderZipRow> FolderZipResultRows(const TAppContext& context, const QString& uid) {
    const TLumo_FolderZip* folderZip = FolderZipOf(context, uid);
    return folderZip ? folderZip->Rows() : QList<TFolderZipRow>();
}

std::optional<TFolderZipFolders> FolderZipFolders(const TAppContext& context, const QString& uid) {
    const TLumo_FolderZip* folderZip = FolderZipOf(context, uid);
    if (!folderZip)
        return std::nullopt;
    return TFolderZipFolders{folderZip->SourceFolder(), folderZip->StorageFolder()};
}

TProfileChange SetFolderZipExcluded(TAppContext& context, const QString& uid, const QStringList& names,
                                    bool exclude) {
    TLumo_FolderZip* folderZip = FolderZipOf(context, uid);
    if (!folderZip)
        return TProfileChange::Unknown;
    if (!IsProfileChangeable(context, uid))
        return TProfileChange::Busy;
    // An empty names list returns Done without touching or saving the profile.
    if (!names.isEmpty()) {
        folderZip->SetElementsExcluded(names, exclude);
        SaveAppliedChanges(context);
    }
    return TProfileChange::Done;
}

// Silent on every failure: an unknown UID, empty names or a folder zip without a profile do
// nothing. The names are upper-cased before RunTask.
void ForceFolderZip(TAppContext& context, const QString& uid, const QStringList& names) {
    TLumo_FolderZip* folderZip = FolderZipOf(context, uid);
    if (folderZip && !names.isEmpty() && folderZip->Profile())
        folderZip->Profile()->RunTask(false, UpperCased(names));
}
