#pragma once

#include "profiles/engine_events.h"
#include "profiles/folder_result_row.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TAppContext;

// What the result windows ask of the engine, by profile UID: the rows a
// window starts from when it opens, and the commands that change a profile.
// Values are copies; nothing here hands out an engine object. Main thread only.

// How a command that changes a profile ended.
enum class TProfileChange {
    Done,
    // The profile is queued or running, or its stopped run is still winding
    // down: its settings must not change now, and nothing was changed.
    Busy,
    // No profile of the right kind has the UID; nothing was changed.
    Unknown,
};

// Whether the profile's settings or source may change now (see Busy); false
// for an unknown UID too.
bool IsProfileChangeable(const TAppContext& context, const QString& uid);

// A sync profile's result list as it stands now, in list order.
QList<TResultRow> SyncResultRows(const TAppContext& context, const QString& uid);
// The sync profile's exclusion lines as they stand now.
QStringList SyncExclusionLines(const TAppContext& context, const QString& uid);
// Adds one exclusion line to a sync profile and saves it. A line the list
// holds already (trimmed, told apart as ExclusionLineKey does) is not added again; a blank
// line adds nothing. Both count as Done.
TProfileChange AddSyncExclusion(TAppContext& context, const QString& uid, const QString& line);

// A folder archiving profile's subfolder rows as they stand now.
QList<TFolderZipRow> FolderZipResultRows(const TAppContext& context, const QString& uid);

// A folder archiving profile's folders as configured (each ending with the separator).
struct TFolderZipFolders {
    QString Source;
    QString Storage;
};
std::optional<TFolderZipFolders> FolderZipFolders(const TAppContext& context, const QString& uid);

// Marks the named subfolders excluded (or not), adds their names to the folder
// exclusion list (or takes them out) and saves the profile.
TProfileChange SetFolderZipExcluded(TAppContext& context, const QString& uid, const QStringList& names,
                                    bool exclude);

// Queues a run that archives exactly the named subfolders, changed or not
// (nothing when the profile is queued or running already, or names is empty).
void ForceFolderZip(TAppContext& context, const QString& uid, const QStringList& names);
