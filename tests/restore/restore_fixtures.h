#pragma once

// Archives for the restore tests, made by tools nobody here wrote: Python's
// zipfile (the hostile set, see make_hostile_archives.py) and 7-Zip.

#include "restore/restore_version.h"
#include "restore/profile_versions.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

// Runs a program; its exit status, -1 when it did not end.
inline int RunTool(const QString& program, const QStringList& arguments, QString* output = nullptr,
                   const QString& folder = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

inline bool HaveTool(const char* name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

// A version made of one archive file, as the restore engine takes it.
inline TRestoreVersion ArchiveVersion(const QString& path, const std::string& password = {}) {
    TRestoreVersion version;
    version.Kind = TVersionKind::Archive;
    version.Place = path;
    version.Files = ArchiveFilesOf(QFile::encodeName(path).toStdString());
    version.Password = password;
    version.Date = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0));
    return version;
}
