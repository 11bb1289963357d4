#pragma once

// Two folder trees compared by tools nobody here wrote: find lists what each
// holds (kind, permission bits, size of what is not a folder, link target),
// diff -r compares the content. Names that are not UTF-8 take part as bytes.

#include "archive_test_support.h"
#include "storage_marker_file.h"

#include <QString>

// Every entry below folder, one sorted line each; folders without their size,
// which differs between file systems.
inline QString TreeListing(const QString& folder) {
    const std::string dir = archive_test::Quote(folder.toStdString());
    const std::string skip = std::string(" ! -name ") + kStorageMarkerFile;
    const archive_test::CommandResult listed = archive_test::RunCommand(
        "cd " + dir + " && { find . -mindepth 1 -type d -printf '%P|d|%m\\n'; "
                      "find . -mindepth 1 ! -type d" + skip + " -printf '%P|%y|%m|%s|%l\\n'; } | LC_ALL=C sort");
    if (listed.exitCode != 0)
        return QStringLiteral("cannot list %1: %2").arg(folder, QString::fromStdString(listed.output));
    return QString::fromLatin1(QByteArray::fromStdString(listed.output));
}

// Empty when diff -r finds both trees equal, otherwise what it said.
inline QString TreeDifference(const QString& a, const QString& b) {
    const archive_test::CommandResult diff = archive_test::RunCommand(
        "diff -r --no-dereference -x " + std::string(kStorageMarkerFile) + " " + archive_test::Quote(a.toStdString()) +
        " " + archive_test::Quote(b.toStdString()));
    return diff.exitCode == 0 ? QString() : QString::fromLatin1(QByteArray::fromStdString(diff.output)) + " (exit " +
                                                QString::number(diff.exitCode) + ")";
}
