/*
 * Formats an os::Error as its reason text, prefixed with the decoded path when it has one.
 */
#include "util/os_error_text.h"

#include "util/native_path.h"

QString OsErrorText(const os::Error& error) {
    const QString reason = QString::fromStdString(error.text);
    return error.path.empty() ? reason : PathFromNative(error.path) + QStringLiteral(": ") + reason;
}
