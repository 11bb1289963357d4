#pragma once

// Readable failure messages for Qt texts: GoogleTest prints a QString (and
// so a QStringList) as its UTF-8 text in quotes instead of its bytes.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
