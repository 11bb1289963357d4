#pragma once

#include "folderzip/folderzip_settings.h"
#include "lang/lang_keys.h"
#include "sync/sync_settings.h"
#include "zip/zip_settings.h"

#include <QString>

#include <optional>

// The input a check names when it refuses a profile's settings. The profile
// editor shows it as its page and control, the command-line tool's import as
// the key of the file.
enum class TProfileField {
    Title,
    SyncPairs,        // the folder pairs (Row: the pair)
    ZipFolder,        // the archive's target folder
    ZipFilename,      // the archive's file name template
    ZipElements,      // the files and folders to archive
    FolderZipSource,  // the folder whose subfolders are archived
    FolderZipStorage, // the folder the archives go to
};

// Why a profile's settings cannot be stored: the text to show, the field and,
// for a list, the row that is at fault (-1 for the list as a whole).
struct TCheckFailure {
    Lng Text;
    TProfileField Field;
    int Row = -1;
};

// The checks of the three kinds on a settings record, in the order the
// profile editor reports them; the first that fails is returned. Whether the
// profile is queued or running is for the caller to check afterwards.
std::optional<TCheckFailure> CheckSyncSettings(const TSyncSettings& settings);
std::optional<TCheckFailure> CheckZipSettings(const TZip_Settings& settings);
std::optional<TCheckFailure> CheckFolderZipSettings(const TFolderZip_Settings& settings);

// A folder the settings may name: absolute (a relative one would depend on the
// folder the program happens to run in).
bool IsUsableFolder(const QString& path);
