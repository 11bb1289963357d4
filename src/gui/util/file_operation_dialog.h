#pragma once

#include "app/file_operation.h"

#include <QString>
#include <QStringList>

#include <memory>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class tfm_MessageBox;

// Runs a copy, move or Trash operation on its own thread behind a small modal
// window that names the item being handled, shows how far it got and offers
// Cancel; a name taken at the destination is asked about (Replace, Skip,
// Cancel). Afterwards a warning lists whatever failed. Returns the report.
TFileOperationReport RunFileOperation(TFileOperationKind kind, const QStringList& items, const QString& destination,
                                      QWidget* parent);

// The window of a running operation: its title, the item being handled, a
// bar over all items and Cancel.
class TFileOperationForm {
public:
    TFileOperationForm(TFileOperationKind kind, QWidget* parent);
    ~TFileOperationForm();

    QDialog* Dialog() const { return fDialog.get(); }
    QPushButton* CancelButton() const { return fCancel; }
    void ShowProgress(const TFileOperationProgress& progress);
    // Hands the window over (the form keeps nothing).
    std::unique_ptr<QDialog> Release();

private:
    std::unique_ptr<QDialog> fDialog;
    QLabel* fItem;
    QProgressBar* fBar;
    QPushButton* fCancel;
};

// The question about a name taken at the destination, set up but not shown:
// Replace, Skip and Cancel.
std::unique_ptr<tfm_MessageBox> NameConflictQuestion(const QString& target, QWidget* parent);
