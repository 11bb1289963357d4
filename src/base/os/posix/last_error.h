#pragma once

#include "os/status.h"

#include <cerrno>

namespace os::posix {

// The error of the last failed system call (errno) on path.
inline Error LastError(std::string path) { return SystemError(errno, std::move(path)); }

// Ok when done, otherwise the last error on path.
inline Status StatusFrom(bool done, std::string path) { return done ? Status() : Status(LastError(std::move(path))); }

} // namespace os::posix
