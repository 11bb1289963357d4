/*
 * Answers questions about running programs by walking the list from os::ForEachProcess.
 * IsAppRunning compares full executable paths after cleaning them, and IsProcessRunning compares
 * bare executable names.
 */
#include "util/processes.h"

#include "os/processes.h"
#include "util/path_compare.h"

#include <QDir>

QString ProcessImagePath(qint64 pid) {
    return QString::fromStdString(os::ProcessImagePath(static_cast<int>(pid)));
}

bool IsAppRunning(const QString& fullPath) {
    // cleanPath folds redundant separators and "." and ".." segments before the comparison, and an
    // empty path matches nothing.
    const QString wanted = QDir::cleanPath(fullPath);
    if (wanted.isEmpty())
        return false;
    bool found = false;
    os::ForEachProcess([&](const os::ProcessInfo& process) {
        // The program's path as the file system tells programs apart.
        found = !process.imagePath.empty() && SamePath(QString::fromStdString(process.imagePath), wanted);
        // Each call assigns found, so returning false at the first match is what keeps it true; a
        // later process would otherwise overwrite it.
        return !found;
    });
    return found;
}

bool IsProcessRunning(const QString& imageName) {
    if (imageName.isEmpty())
        return false;
    bool found = false;
    os::ForEachProcess([&](const os::ProcessInfo& process) {
        found = QString::fromStdString(process.imageName).compare(imageName, Qt::CaseInsensitive) == 0;
        return !found;
    });
    return found;
}
