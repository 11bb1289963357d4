/*
 * Maps paths to Windows drive roots and volume serial IDs, and moves a path onto whichever
 * lettered drive now carries a given volume ID. MountedVolumes walks the GetLogicalDrives bitmask
 * to list each lettered root with its ID, and RebindPathOnVolumes compares a path's current drive
 * ID with the wanted one before swapping in the matching letter. Queries that may touch an empty
 * drive run under QuietErrorMode, so no system prompt appears.
 */
#include "os/volumes.h"

#include "os/mount_places.h"
#include "os/volume_text.h"
#include "os/win/wide_text.h"

#include <cctype>

namespace os {

namespace {

// Keeps Windows from asking for a disk while a drive without medium is queried.
class QuietErrorMode {
public:
    // SetErrorMode returns the previous mode, which is kept so the destructor can put it back on
    // every return path of the enclosing scope.
    QuietErrorMode() : fOld(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    ~QuietErrorMode() { SetErrorMode(fOld); }

private:
    UINT fOld;
};

bool HasDriveLetter(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

// The letter is upper-cased, so 'd' yields D:\.
std::string RootOf(char letter) { return std::string(1, static_cast<char>(std::toupper(letter))) + ":\\"; }

std::string IdOfRoot(const std::string& root) {
    const QuietErrorMode quiet;
    DWORD serial = 0;
    // On failure, such as a drive with no medium, the ID is empty, and an empty ID never matches
    // in RebindPathOnVolumes.
    if (!GetVolumeInformationW(win::Widen(root).c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        return {};
    return VolumeIdFromSerial(serial);
}

} // namespace

std::vector<MountedVolume> MountedVolumes() {
    std::vector<MountedVolume> volumes;
    const DWORD letters = GetLogicalDrives();
    for (int i = 0; i < 26; ++i)
        if (letters & (1u << i)) {
            const std::string root = RootOf(static_cast<char>('A' + i));
            volumes.push_back({root, root, IdOfRoot(root)});
        }
    return volumes;
}

std::string MountPointOf(const std::string& path) { return HasDriveLetter(path) ? RootOf(path[0]) : std::string(); }

std::string DriveIDOf(const std::string& path) {
    return HasDriveLetter(path) ? IdOfRoot(RootOf(path[0])) : std::string();
}

std::string RebindPathOnVolumes(const std::vector<MountedVolume>& volumes, const std::string& path,
                                const std::string& id) {
    // A path such as C: has nothing after its letter to keep.
    if (path.size() <= 2 || id.empty())
        return {};
    if (path.rfind("\\\\", 0) == 0)
        return path; // network paths have no drive letter to change
    if (DriveIDOf(path) == id)
        return path;
    for (const MountedVolume& volume : volumes)
        if (volume.id == id)
            return volume.mountPoint.substr(0, 1) + path.substr(1);
    return {};
}

std::string RebindPathToDrive(const std::string& path, const std::string& id) {
    return RebindPathOnVolumes(MountedVolumes(), path, id);
}

bool IsDriveReady(const std::string& path) {
    // Any path that starts with a backslash is reported ready without querying a drive.
    if (path.rfind("\\", 0) == 0)
        return true;
    if (!HasDriveLetter(path))
        return false;
    const QuietErrorMode quiet;
    ULARGE_INTEGER total;
    return GetDiskFreeSpaceExW(win::Widen(RootOf(path[0])).c_str(), nullptr, &total, nullptr) != 0;
}

std::string UnmountedPlaceAbove(const std::string&) { return {}; }

} // namespace os
