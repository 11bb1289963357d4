/*
 * Builds the starting settings of a new profile for each backup kind. A zip job gets a placeholder
 * archive name and the full exclusion template, while folder zip and sync jobs get only the system
 * folder masks.
 */
#include "app/new_profile_settings.h"

#include "util/path_delim.h"
#include "util/string_lists.h"

QStringList SystemFolderMasks() {
    // Each system folder name is put between two path delimiters.
    const QChar d = kPathDelim;
    return {d + QStringLiteral("System Volume Information") + d, d + QStringLiteral("$Recycle.Bin") + d,
            d + QStringLiteral("RECYCLER") + d, d + QStringLiteral("RECYCLED") + d};
}

QStringList ExcludeTemplateMasks() {
    return SystemFolderMasks() +
           QStringList{QStringLiteral("*.bak"), QStringLiteral("*.~*"), QStringLiteral("*.old"), QStringLiteral("thumbs.db")};
}

TProfileSettings NewProfileSettings(TBackupClass kind) {
    switch (kind) {
    case TBackupClass::bcZip: {
        TZip_Settings s;
        s.nFilename = QStringLiteral("Filename.zip");
        s.nExcludeList = ExcludeTemplateMasks();
        // Drops any repeated lines from the joined list.
        RemoveDuplicateLines(s.nExcludeList);
        return s;
    }
    case TBackupClass::bcFolderZip: {
        TFolderZip_Settings s;
        s.nExcludeList = SystemFolderMasks();
        return s;
    }
    // Sync, none and any other value fall out of the switch to the sync settings below.
    case TBackupClass::bcSync:
    case TBackupClass::bcNone: break;
    }
    TSyncSettings s;
    s.nExcludeList = SystemFolderMasks();
    return s;
}
