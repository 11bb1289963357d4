#pragma once

#include "folderzip/folderzip_settings.h"
#include "ini/ini_document.h"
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
    ZipElements,      // the files and folders to archive (Row: the item)
    FolderZipSource,  // the folder whose subfolders are archived
    FolderZipStorage, // the folder the archives go to
    S3Endpoint,       // the endpoint of an archive kind's s3:// place
    S3AccessKey,      // its access key
};

// Why a profile's settings cannot be stored: the text to show, the field and,
// for a list, the row that is at fault (-1 for the list as a whole).
struct TCheckFailure {
    Lng Text;
    TProfileField Field;
    int Row = -1;
};

// The checks of the three kinds on a settings record, in the order the
// profile editor reports them: every path by the path rule, folders that must
// not meet compared after "." and ".." are resolved and through their real
// locations; the first that fails is returned. Whether the
// profile is queued or running is for the caller to check afterwards.
std::optional<TCheckFailure> CheckSyncSettings(const TSyncSettings& settings);
std::optional<TCheckFailure> CheckZipSettings(const TZip_Settings& settings);
std::optional<TCheckFailure> CheckFolderZipSettings(const TFolderZip_Settings& settings);

// A folder the settings may name: one that passes the path rule
// (util/path_rule.h), absolute (a relative one would depend on the folder the
// program happens to run in), blanks around it aside.
bool IsUsableFolder(const QString& path);

// The numbers of a profile's settings section as a file holds them: the first
// key whose text is no number or lies outside its range (which the loader
// would quietly take as the default), given the settings read from the file.
std::optional<QString> SyncNumberOutOfRange(const IniDocument& file, const QString& uid, const TSyncSettings& s);
std::optional<QString> ZipNumberOutOfRange(const IniDocument& file, const QString& uid, const TZip_Settings& s);
std::optional<QString> FolderZipNumberOutOfRange(const IniDocument& file, const QString& uid,
                                                 const TFolderZip_Settings& s);
