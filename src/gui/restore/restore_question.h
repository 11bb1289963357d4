#pragma once

#include "restore/restore_run.h"

#include <QDialog>

class QCheckBox;

// The question a restore asks about an item that exists where a restored one
// goes: skip, keep both, replace if newer or replace, with "For all".
class TfrmRestoreQuestion : public QDialog {
    Q_OBJECT
public:
    TfrmRestoreQuestion(const QString& target, QWidget* parent);

    TExistingRule Rule() const { return fRule; }
    bool ForAll() const;

private:
    TExistingRule fRule = TExistingRule::Skip;
    QCheckBox* cbForAll = nullptr;
};
