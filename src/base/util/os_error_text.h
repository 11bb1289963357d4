#pragma once

#include "os/status.h"

#include <QString>

// The form in which a platform error reaches a run's text: "path: reason",
// the path turned back from its native bytes, or the reason alone when the
// error names no path.
QString OsErrorText(const os::Error& error);
