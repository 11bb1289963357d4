#pragma once

// The mark a profile leaves in each of its storage folders: a small hidden
// file naming the profile and the volume it was written on. It proves later
// runs are about to write into the backup's own folder, not into the empty
// mount point of an unplugged drive or into another profile's backup.
// Profiles that share a folder (archive backups writing into one folder) are
// all named in it.

#include <QString>
#include <QStringList>

// The marker's file name, at the top of the storage folder (the archive folder
// of the two archive kinds).
inline constexpr char kStorageMarkerName[] = ".norvane-backup-storage";

struct TStorageMarker {
    // The profiles that use the folder, in the order they first marked it.
    QStringList ProfileUIDs;
    // The drive identifier of the volume the folder was on; empty when it had none.
    QString VolumeID;
    bool operator==(const TStorageMarker&) const = default;
};

// The marker's text: a first line naming the format, then a "Profile=" line
// per profile and a "Volume=" line, UTF-8 with line feeds.
QByteArray StorageMarkerText(const TStorageMarker& marker);
// Reads a marker's text; false when it is not one.
bool ParseStorageMarker(const QByteArray& text, TStorageMarker& marker);

enum class TMarkerRead { mrAbsent, mrRead, mrFailed };
// Reads the marker of folder (ending with the separator). A marker that is a
// link, a folder, unreadable or not a marker's text is mrFailed with error
// saying why; mrAbsent only when the system says there is no such file.
TMarkerRead ReadStorageMarker(const QString& folder, TStorageMarker& marker, QString& error);
// Writes the marker into the existing folder: a new file beside it, renamed
// over it when complete (so a link at its name is replaced, never followed).
bool WriteStorageMarker(const QString& folder, const TStorageMarker& marker, QString& error);
