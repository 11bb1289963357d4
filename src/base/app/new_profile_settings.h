#pragma once

#include "app/profile_settings_commands.h"

#include <QStringList>

// The masks every new job starts with: the system's own folders of a
// removable disk that nobody wants copied.
QStringList SystemFolderMasks();
// The exclusion template the profile editor offers: the system folders and
// the usual leftovers of editors (backup and temporary copies).
QStringList ExcludeTemplateMasks();

// The settings a new profile of the kind starts with: every key at the
// default its record declares, and the exclusions and archive name a new
// job is given.
TProfileSettings NewProfileSettings(TBackupClass kind);
