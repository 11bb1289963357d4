#pragma once

// The versions a profile keeps, newest first: an archive backup's archives
// (the current one and the kept versions, split sets included), each
// subfolder archive of a folder archiving profile, each storage folder of a
// sync profile and the items its runs moved to the Trash. Each comes with
// its date, size and entry count, read without extracting anything.

#include "restore/restore_version.h"

#include <vector>

class TLumo_BackupProfile;
class TVersionTreeCache;

// Main thread (it reads the profile's settings). trashFolders: the trash
// folders to look in for a sync profile's items (os::TrashFolders() in the program).
std::vector<TRestoreVersion> ListProfileVersions(const TLumo_BackupProfile& profile, TVersionTreeCache& cache,
                                                 const std::vector<std::string>& trashFolders);

// An archive's files: the split segments beside it (base.z01, base.z02, ...)
// that exist, then the archive itself. Native paths.
std::vector<std::string> ArchiveFilesOf(const std::string& archive);

// "versions" numbering: 1 is the newest. The version a --version value names:
// a number N, or a 14-digit stamp for the newest version not newer than it.
// -1 when none fits; problem then says why.
int ChooseVersion(const std::vector<TRestoreVersion>& versions, const QString& value, QString& problem);
