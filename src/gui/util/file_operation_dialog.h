#pragma once

#include "app/file_operation.h"

#include <QString>
#include <QStringList>

class QWidget;

// Runs a copy, move or Trash operation on its own thread behind a small modal
// window that names the item being handled, shows how far it got and offers
// Cancel; a name taken at the destination is asked about (Replace, Skip,
// Cancel). Afterwards a warning lists whatever failed. Returns the report.
TFileOperationReport RunFileOperation(TFileOperationKind kind, const QStringList& items, const QString& destination,
                                      QWidget* parent);
