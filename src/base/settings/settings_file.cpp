/*
 * Reads the settings file whole and sorts the result into missing, read or failed, with a reason
 * that names the path in native form.
 */
#include "settings/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TSettingsFileRead ReadSettingsBytes(const QString& path) {
    TSettingsFileRead read;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return read;
    // From here on, every early return reports Failed, and only the length check below sets Read.
    // A dangling link counts as present and then fails at open.
    read.state = TSettingsFileRead::State::Failed;
    const QString shown = QDir::toNativeSeparators(path);
    if (info.isDir()) {
        read.error = shown + QStringLiteral(": a folder has the name of the settings file");
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.error = shown + QStringLiteral(": ") + file.errorString();
        return read;
    }
    const qint64 size = file.size();
    QByteArray bytes = file.readAll();
    // A read that stops short hides the system's reason; reading on, until
    // nothing more comes, either finishes the file or gives the reason.
    while (bytes.size() < size && file.error() == QFileDevice::NoError) {
        const QByteArray more = file.read(size - bytes.size());
        if (more.isEmpty())
            break;
        bytes += more;
    }
    // An error takes precedence over a short count. A file whose size changed while it was read
    // also fails, since bytes must match the size taken at open.
    if (file.error() != QFileDevice::NoError)
        read.error = shown + QStringLiteral(": ") + file.errorString();
    else if (bytes.size() != size)
        read.error = shown + QStringLiteral(": only %1 of its %2 bytes could be read").arg(bytes.size()).arg(size);
    else
        read.state = TSettingsFileRead::State::Read;
    read.bytes = std::move(bytes);
    return read;
}
