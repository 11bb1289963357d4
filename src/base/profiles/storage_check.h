#pragma once

// Whether a run may write into a storage folder: the folder it found must be
// the one the profile wrote before (its marker, its volume), and a folder the
// profile has not used yet must not lie in the empty mount point of a drive
// that is not mounted.

#include <QString>

enum class TStorageVerdict {
    svProven,     // holds this profile's marker on the volume it names
    svNew,        // not used by the profile before: the run makes and marks it
    svMissing,    // used before and gone (its drive is not connected)
    svUnmounted,  // below a mount point whose volume is not mounted
    svNoMarker,   // used before, but the folder found has no marker
    svForeign,    // used before, but its marker names only other profiles
    svOtherVolume,// holds this profile's marker on another volume than it names
    svUnreadable  // the folder or its marker could not be examined
};

struct TStorageCheck {
    TStorageVerdict Verdict = TStorageVerdict::svNew;
    // The place left unmounted, the other profile's UID, the volume IDs or
    // the system's reason, for the texts.
    QString Detail;
    QString Detail2;
};

// Checks folder (absolute, ending with the separator) for the profile uid;
// usedBefore: the profile has marked this folder at an earlier run.
TStorageCheck CheckStorageFolder(const QString& folder, const QString& uid, bool usedBefore);

// True for the verdicts that let the run go on.
inline bool StorageAdmitted(TStorageVerdict verdict) {
    return verdict == TStorageVerdict::svProven || verdict == TStorageVerdict::svNew;
}
// True for the verdicts of a folder that is not there: its drive is missing.
inline bool StorageNotFound(TStorageVerdict verdict) {
    return verdict == TStorageVerdict::svMissing || verdict == TStorageVerdict::svUnmounted;
}

// The reason of a refusing verdict as the run's error detail says it, in
// the current language: "<folder>: <why>".
QString StorageRefusalText(const QString& folder, const TStorageCheck& check);
