/*
 * Reads clipboard text with an optional length cap, and puts file paths on the clipboard as a URI
 * list, in the GNOME copied-files format and as plain text.
 */
#include "gui/util/clipboard.h"

#include "gui/util/file_uri.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

QString ClipboardText(int maxLength) {
    QString text = QApplication::clipboard()->text();
    // A maxLength of zero or less means no cap.
    if (maxLength > 0 && text.size() > maxLength)
        text.truncate(maxLength);
    return text;
}

void CopyFilesToClipboard(const QStringList& paths, bool cut) {
    auto* data = new QMimeData;
    // Built from the paths' bytes, so that a name that is not UTF-8 survives.
    QByteArray uriList;
    QByteArray gnome = cut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
    for (const QString& path : paths) {
        const QByteArray uri = FileUri(path);
        uriList += uri + "\r\n";
        gnome += '\n' + uri;
    }
    data->setData(QStringLiteral("text/uri-list"), uriList);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    data->setText(paths.join(QLatin1Char('\n')));
    // The clipboard takes ownership of data.
    QApplication::clipboard()->setMimeData(data);
}
