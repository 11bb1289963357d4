#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

class TAppContext;

// The bytes of the file import names; "-" is standard input. Empty, with
// error set, when it cannot be read.
std::optional<QByteArray> ReadImportFile(const QString& path, QString& error);

// import (file given) or delete (uids given) where the tool itself holds the
// data folder: the command on the loaded settings, then what it changed
// written at once. Returns the exit status.
int CommandImport(TAppContext& context, const QByteArray& file, const QString& name, QTextStream& out,
                  QTextStream& err);
int CommandDelete(TAppContext& context, const QStringList& uids, QTextStream& out, QTextStream& err);

// The same handed to the running instance that holds the data folder.
int ForwardImport(const QString& dataFolder, const QByteArray& file, const QString& name, QTextStream& out,
                  QTextStream& err);
int ForwardDelete(const QString& dataFolder, const QStringList& uids, QTextStream& out, QTextStream& err);
