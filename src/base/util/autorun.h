#pragma once

#include <QString>

#include <string>

// The name and argument of this program's start-up entry.
inline const QString kAutorunName = QStringLiteral("Norvane Backup");
inline const QString kAutorunArgument = QStringLiteral("/AUTORUN");

// True when the start-up entry name runs this program with arguments: the
// stored command equals, ignoring letter case, the quoted or the unquoted
// program path followed by " " and the arguments (nothing when empty).
// False when the program path cannot be held by the entry at all (see
// AutorunPossible).
bool IsAutorunSet(const QString& name, const QString& arguments);
// The same for another program path (bytes).
bool IsAutorunSetFor(const std::string& program, const QString& name, const QString& arguments);

// Creates the entry (the quoted program path, then " " and the arguments when
// there are any) or, with remove, deletes it. False when it cannot be changed;
// error (when given) then says why where it is known.
bool SetAutorun(const QString& name, const QString& arguments, bool remove, QString* error = nullptr);
bool SetAutorunFor(const std::string& program, const QString& name, const QString& arguments, bool remove,
                   QString* error = nullptr);

// Whether the entry can start this program at all: a desktop entry holds
// UTF-8 only, so a program whose path has other bytes cannot be in one.
bool AutorunPossible(const QString& arguments);
