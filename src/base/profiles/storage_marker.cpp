/*
 * Turns a storage marker into text and back, and reads and writes the marker file at the top of a
 * folder. ReadStorageMarker checks the path's kind and size before it opens the file, then hands
 * the bytes to ParseStorageMarker. WriteStorageMarker builds the text with StorageMarkerText,
 * writes it to a unique temporary file in the same folder, and renames that file over the marker.
 */
#include "profiles/storage_marker.h"

#include "os/file_ops.h"
#include "util/native_path.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

constexpr char kFirstLine[] = "Norvane Backup storage folder";
constexpr char kMarkerTempPrefix[] = ".norvane-backup-storage.tmp-";
// A marker is a few lines; anything larger is not one, and is not read whole.
constexpr qint64 kMaxMarkerSize = 4096;

// Turns an errno value into its system message in the local encoding.
QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

// Example: UIDs {a, b} with VolumeID v give four lines: the format line, Profile=a, Profile=b and
// Volume=v, each ending in a line feed. An empty VolumeID still writes a bare Volume= line.
QByteArray StorageMarkerText(const TStorageMarker& marker) {
    QByteArray text = QByteArray(kFirstLine) + "\n";
    for (const QString& uid : marker.ProfileUIDs)
        text += "Profile=" + uid.toUtf8() + "\n";
    return text + "Volume=" + marker.VolumeID.toUtf8() + "\n";
}

bool ParseStorageMarker(const QByteArray& text, TStorageMarker& marker) {
    // Trimming each line also drops a carriage return, so text with CRLF line ends parses the
    // same.
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.front().trimmed() != kFirstLine)
        return false;
    TStorageMarker read;
    for (const QByteArray& raw : lines.mid(1)) {
        const QByteArray line = raw.trimmed();
        // The size test skips an empty Profile= line. Unknown lines are ignored, and a later
        // Volume= line overrides an earlier one.
        if (line.startsWith("Profile=") && line.size() > 8)
            read.ProfileUIDs << QString::fromUtf8(line.mid(8));
        else if (line.startsWith("Volume="))
            read.VolumeID = QString::fromUtf8(line.mid(7));
    }
    // The result is built in a local and assigned only on success, so the caller's marker is
    // unchanged when parsing fails.
    if (read.ProfileUIDs.isEmpty())
        return false;
    marker = read;
    return true;
}

TMarkerRead ReadStorageMarker(const QString& folder, TStorageMarker& marker, QString& error) {
    const QString path = folder + QLatin1String(kStorageMarkerName);
    const os::PathStatus status = os::StatusOf(PathToNative(path));
    switch (status.kind) {
    case os::PathKind::Missing: return TMarkerRead::mrAbsent;
    case os::PathKind::File: break;
    case os::PathKind::Error:
        error = path + QStringLiteral(": ") + QString::fromStdString(status.errorText);
        return TMarkerRead::mrFailed;
    // Any kind other than a missing path or a regular file, such as a folder or a link, fails.
    default:
        error = path + QStringLiteral(": not a file");
        return TMarkerRead::mrFailed;
    }
    if (status.size > kMaxMarkerSize) {
        error = path + QStringLiteral(": not a marker");
        return TMarkerRead::mrFailed;
    }
    std::ifstream in(PathToNative(path), std::ios::binary);
    if (!in) {
        error = path + QStringLiteral(": ") + SystemText(errno);
        return TMarkerRead::mrFailed;
    }
    // Whatever the file's size, at most one byte more than the limit is read; gcount gives the
    // bytes actually read.
    char buffer[kMaxMarkerSize + 1];
    in.read(buffer, sizeof buffer);
    const QByteArray text(buffer, static_cast<qsizetype>(in.gcount()));
    if (!ParseStorageMarker(text, marker)) {
        error = path + QStringLiteral(": not a marker");
        return TMarkerRead::mrFailed;
    }
    return TMarkerRead::mrRead;
}

bool WriteStorageMarker(const QString& folder, const TStorageMarker& marker, QString& error) {
    const QString target = folder + QLatin1String(kStorageMarkerName);
    std::string temp;
    // The temporary file is made in the target folder itself, so the later rename stays within one
    // folder.
    if (const os::Status created = os::CreateUniqueFile(PathToNative(folder), kMarkerTempPrefix, temp); !created) {
        error = folder + QStringLiteral(": ") + QString::fromStdString(created.error().text);
        return false;
    }
    const QByteArray text = StorageMarkerText(marker);
    bool written = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.constData(), text.size());
        out.flush();
        // The stream state is taken after the flush, and the block closes the file before the
        // rename.
        written = static_cast<bool>(out);
    }
    if (!written) {
        error = target + QStringLiteral(": ") + SystemText(errno);
        // The temporary file is removed on each failure after it was created.
        os::RemoveFile(temp);
        return false;
    }
    if (const os::Status renamed = os::RenameReplacing(temp, PathToNative(target)); !renamed) {
        error = target + QStringLiteral(": ") + QString::fromStdString(renamed.error().text);
        os::RemoveFile(temp);
        return false;
    }
    return true;
}
