#pragma once

#include "profiles/profile_limits.h"
#include "sync/mass_deletion_guard.h"
#include "util/date_time.h"

#include <QString>
#include <QStringList>

// Carries a sync profile's settings between the task object and the loader or
// the profile editor.
struct TSyncSettings : TProfileLimits {
    static constexpr int kMinBigFileSize = 10; // MiB
    static constexpr int kMaxBigFileSize = 10240;
    static constexpr int kDefaultBigFileSize = 2000;

    // Taken over only when fSetLastActive is set (the loader does, the editor does not).
    TDateTime fLastActive = 0;
    bool fSetLastActive = false;
    // On for stored profiles that lack the key and for new ones alike.
    bool nAutoMode = true;
    int nBigFileSize = kDefaultBigFileSize; // MiB
    bool nCheckSizeAndDate = true;
    bool nDeleteToRecycle = true;
    QString nDiskSourceID;
    QString nDiskStorageID;
    QStringList nExcludeList;
    bool nSkipBigFiles = false;
    bool nSkipHidden = true;
    // Copies keep owner, group, the whole mode, ACLs and extended attributes.
    bool nKeepMetadata = true;
    // The mass-deletion guard: the share of a storage folder in percent (0 off) and the least count.
    int nMassDeleteShare = TMassDeletionLimits::kDefaultSharePercent;
    int nMassDeleteMinimum = TMassDeletionLimits::kDefaultMinimum;
    // The share of a storage folder's files that a run may replace at once (0 off).
    int nMassReplaceShare = TMassDeletionLimits::kDefaultSharePercent;
    QString nTitle;
    // Folder pairs as alternating lines: source 1, storage 1, source 2, storage 2, ...
    QStringList nValueList;

    bool operator==(const TSyncSettings&) const = default;
};
