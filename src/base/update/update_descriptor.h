#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TLumo_UpdateVersion;

// The longest descriptor read; a longer one fails the check.
inline constexpr qint64 kMaxDescriptorBytes = 64 * 1024;

// The descriptor's text as lines: a UTF-8 or UTF-16 byte-order mark is
// honoured, otherwise the bytes are read in the system's 8-bit code page.
// Lines end with CR LF, LF or CR.
QStringList DescriptorLines(const QByteArray& body);

// Where the descriptor's sections go.
struct TDescriptorTargets {
    TLumo_UpdateVersion* Application = nullptr; // "[Application]"
    TLumo_UpdateVersion* Beta = nullptr;        // "[Beta]"
    TLumo_UpdateVersion* Database = nullptr;    // "[Database]"
};

// Reads the descriptor into the items of its sections: Version, Date
// (ddmmyyyy), Size, FileUrl and Sha256 (64 hexadecimal digits). False, with
// the reason in error, when the body has no section line, a date is impossible
// or a Sha256 value is not 64 hexadecimal digits.
bool ParseDescriptor(const QByteArray& body, const TDescriptorTargets& targets, QString& error);
