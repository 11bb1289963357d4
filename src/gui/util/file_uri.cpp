/*
 * Builds a file URI from a path's native bytes, percent-encoding everything except the slash.
 */
#include "gui/util/file_uri.h"

#include "util/native_path.h"

QByteArray FileUri(const QString& path) {
    const QByteArray bytes = QByteArray::fromStdString(PathToNative(path));
    return QByteArrayLiteral("file://") + bytes.toPercentEncoding(QByteArrayLiteral("/"));
}
