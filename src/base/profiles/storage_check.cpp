/*
 * Decides whether a run may write into a storage folder by looking at the path on disk, the mount
 * places above it and the profile's marker in the folder. CheckStorageFolder returns a verdict
 * with up to two details, and StorageRefusalText turns a refusing verdict into "<folder>: <why>"
 * with those details filled in.
 */
#include "profiles/storage_check.h"

#include "lang/language.h"
#include "os/file_ops.h"
#include "os/mount_places.h"
#include "profiles/storage_marker.h"
#include "util/drives.h"
#include "util/native_path.h"
#include "util/text_format.h"

#include <QFileInfo>

namespace {

TStorageCheck Verdict(TStorageVerdict verdict, QString detail = {}, QString detail2 = {}) {
    return {verdict, std::move(detail), std::move(detail2)};
}

} // namespace

TStorageCheck CheckStorageFolder(const QString& folder, const QString& uid, bool usedBefore) {
    const std::string native = PathToNative(folder);
    const os::PathStatus status = os::StatusOf(native);
    // A path whose status cannot be read is refused at once, with the system's error text as its
    // detail.
    if (status.kind == os::PathKind::Error)
        return Verdict(TStorageVerdict::svUnreadable, QString::fromStdString(status.errorText));
    // A folder named through a link is the folder the link leads to.
    const bool isFolder = status.kind == os::PathKind::Folder ||
                          (status.kind == os::PathKind::SymLink && QFileInfo(folder).isDir());
    // Nothing is at the path. If a mount point above it is unmounted, that place is reported.
    // Otherwise a folder used before counts as missing, and an unused one counts as new.
    if (!isFolder) {
        const QString place = PathFromNative(os::UnmountedPlaceAbove(native));
        if (!place.isEmpty())
            return Verdict(TStorageVerdict::svUnmounted, place);
        if (usedBefore)
            return Verdict(TStorageVerdict::svMissing);
        return Verdict(TStorageVerdict::svNew);
    }
    TStorageMarker marker;
    QString error;
    switch (ReadStorageMarker(folder, marker, error)) {
    case TMarkerRead::mrFailed: return Verdict(TStorageVerdict::svUnreadable, error);
    // A folder without a marker gets the same mount check first, because an empty mount point is
    // itself a folder. After that, it is refused only if the profile has marked it before.
    case TMarkerRead::mrAbsent: {
        const QString place = PathFromNative(os::UnmountedPlaceAbove(native));
        if (!place.isEmpty())
            return Verdict(TStorageVerdict::svUnmounted, place);
        return Verdict(usedBefore ? TStorageVerdict::svNoMarker : TStorageVerdict::svNew);
    }
    case TMarkerRead::mrRead: break;
    }
    // A folder other profiles use is shared at this profile's first run
    // (archive backups often write into one folder); later it must name it.
    if (!marker.ProfileUIDs.contains(uid))
        return usedBefore ? Verdict(TStorageVerdict::svForeign, marker.ProfileUIDs.join(QStringLiteral(", ")))
                          : Verdict(TStorageVerdict::svNew);
    const QString volume = DriveIDOf(folder);
    // An empty VolumeID in the marker skips the volume test. Otherwise the folder's current drive
    // ID must equal it, and a mismatch carries the current ID and then the marked ID as details.
    if (!marker.VolumeID.isEmpty() && volume != marker.VolumeID)
        return Verdict(TStorageVerdict::svOtherVolume, volume, marker.VolumeID);
    return Verdict(TStorageVerdict::svProven);
}

QString StorageRefusalText(const QString& folder, const TStorageCheck& check) {
    // The starting key only gives the variable a value; each refusing verdict sets its own key in
    // the switch.
    Lng key = Lng::lng_Global_StorageMissing;
    switch (check.Verdict) {
    case TStorageVerdict::svProven:
    case TStorageVerdict::svNew: return {};
    case TStorageVerdict::svMissing: key = Lng::lng_Global_StorageMissing; break;
    case TStorageVerdict::svUnmounted: key = Lng::lng_Global_StorageUnmounted; break;
    case TStorageVerdict::svNoMarker: key = Lng::lng_Global_StorageNoMarker; break;
    case TStorageVerdict::svForeign: key = Lng::lng_Global_StorageForeign; break;
    case TStorageVerdict::svOtherVolume: key = Lng::lng_Global_StorageOtherVolume; break;
    case TStorageVerdict::svUnreadable: key = Lng::lng_Global_StorageUnreadable; break;
    }
    // Empty details show as "-". The two details are passed in order as the values for the text's
    // "%s" placeholders.
    const QString none = QStringLiteral("-");
    const QString why = FillPlaceholders(LngText(key), QLatin1StringView("%s"),
                                         {check.Detail.isEmpty() ? none : check.Detail,
                                          check.Detail2.isEmpty() ? none : check.Detail2});
    return folder + QStringLiteral(": ") + why;
}
