#pragma once

#include "os/status.h"

#include <windows.h>

namespace os::win {

// The error of the last failed system call (GetLastError) on path.
inline Error LastError(std::string path) { return SystemError(static_cast<int>(GetLastError()), std::move(path)); }

// Ok when done, otherwise the last error on path.
inline Status StatusFrom(bool done, std::string path) { return done ? Status() : Status(LastError(std::move(path))); }

} // namespace os::win
