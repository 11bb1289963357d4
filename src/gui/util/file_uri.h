#pragma once

#include <QByteArray>
#include <QString>

// The file URI of an absolute path ("file:///home/anna/a%20b.txt"): the
// path's bytes as the file system keeps them, percent-encoded, so that a name
// that is not valid UTF-8 reaches a file manager unchanged.
QByteArray FileUri(const QString& path);
