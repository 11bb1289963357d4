#pragma once

#include "gui/ui/value_dialogs.h"

#include <QPointer>
#include <QRadioButton>
#include <QString>

#include <optional>

// What a deletion of a script removes and how: into the Trash or for good.
struct TRemoveValues {
    QString Path;
    bool ToRecycle = true;
};

// The deletion dialog, for a file or for a folder: the path field whose
// button opens the picker, the choice "To recycle bin" / "Permanent", Apply
// and Cancel. Apply needs an absolute path (blanks around it are dropped).
class tFrmRemoveFileFolderChoose : public tfm_ValueForm {
    Q_OBJECT
public:
    tFrmRemoveFileFolderChoose(bool folder, const TRemoveValues& start, QWidget* parent);

    TRemoveValues pValues;
    QPointer<QLineEdit> edtPath;
    QPointer<QLabel> lblDelete;
    QPointer<QRadioButton> rbToRecycleBin;
    QPointer<QRadioButton> rbPermanent;

protected:
    void Apply() override;

private:
    void Browse();
    bool fFolder;
};

// Shows the deletion dialog; the values applied, none when cancelled.
std::optional<TRemoveValues> ChooseRemoveTarget(bool folder, const TRemoveValues& start, QWidget* parent = nullptr);
