#pragma once

// Places where a volume is mounted when it is present: the mount points that
// /etc/fstab names and the folders a desktop automounter makes for removable
// drives. A folder below such a place while nothing is mounted there lies on
// the disk beneath, not on the backup drive: a run must not write into it.

#include <string>
#include <string_view>
#include <vector>

namespace os {

// The mount points of an fstab text (its second field, octal escapes such as
// "\040" decoded) in file order; comments, swap entries and "none" are left
// out, as is "/", which is always mounted.
std::vector<std::string> ParseFstabMountPoints(std::string_view text);

// The deepest of path and its ancestors that is a place where a volume is
// expected (one of expected, or an automounter's folder /media/USER/NAME or
// /run/media/USER/NAME) and is not one of mounted. Empty when there is none.
// Paths are absolute and compared as written, without trailing separators.
std::string UnmountedPlaceAboveIn(const std::string& path, const std::vector<std::string>& mounted,
                                  const std::vector<std::string>& expected);

// The same with this system's mount table and /etc/fstab. Always empty on
// Windows, where a missing drive letter has no folder left behind.
std::string UnmountedPlaceAbove(const std::string& path);

} // namespace os
