/*
 * Builds the deletion dialog on a tfm_ValueForm, for a file or a folder as fFolder selects; the
 * title, label, field button and picker all follow that flag. The path field starts with the given
 * path. The two radio buttons start from ToRecycle, with exactly one of them checked. Apply trims
 * and checks the path, stores it with the radio choice in pValues and confirms. ChooseRemoveTarget
 * returns pValues only after a confirmed modal run.
 */
#include "gui/scripts/remove_choose_dialog.h"

#include "gui/ui/dialog_frame.h"
#include "gui/ui/dialog_settings.h"
#include "gui/util/pickers.h"
#include "lang/language.h"
#include "scripts/script_list.h"

#include <QAction>
#include <QDir>

namespace {

constexpr int kWidth = 460;
constexpr int kHeight = 190;
constexpr int kLeft = 16;
constexpr int kRadioGap = 24;

} // namespace

tFrmRemoveFileFolderChoose::tFrmRemoveFileFolderChoose(bool folder, const TRemoveValues& start, QWidget* parent)
    : tfm_ValueForm(DialogText(folder ? Lng::lib_lng_Dlg_Title_ChooseFolder : Lng::lib_lng_Dlg_Title_ChooseFile),
                    kWidth, kHeight, parent),
      fFolder(folder) {
    sForm->setObjectName(QStringLiteral("tFrmRemoveFileFolderChoose"));
    const tfm_Settings& settings = tfm_Settings::Current();
    LabelTitle = AddLabel(sForm, DialogText(folder ? Lng::lib_lng_Edit_Folder : Lng::lib_lng_Edit_File), 16, kLeft);
    edtPath = AddButtonedEdit(sForm, start.Path, 32, kLeft, 418, folder ? settings.be_Folder : settings.be_File);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    connect(EditFieldButton(edtPath), &QAction::triggered, this, &tFrmRemoveFileFolderChoose::Browse);
    lblDelete = AddLabel(sForm, LngText(Lng::lng_Global_lblDeleteElements), 70, kLeft);
    rbToRecycleBin = AddRadioButton(sForm, LngText(Lng::lng_Global_rbDelToRecycleBin), 90, kLeft, start.ToRecycle);
    rbToRecycleBin->setObjectName(QStringLiteral("rbToRecycleBin"));
    // The second radio button is placed kRadioGap pixels past the first one's right edge.
    // geometry().right() is the last pixel column, hence the + 1.
    rbPermanent = AddRadioButton(sForm, LngText(Lng::lng_Global_rbDelPermanent), 90,
                                 rbToRecycleBin->geometry().right() + 1 + kRadioGap, !start.ToRecycle);
    rbPermanent->setObjectName(QStringLiteral("rbPermanent"));
    AddApplyCancel(false, 0);
    QWidget::setTabOrder(edtPath, rbToRecycleBin);
    QWidget::setTabOrder(rbToRecycleBin, rbPermanent);
    QWidget::setTabOrder(rbPermanent, pButtonApply);
    edtPath->setFocus();
}

void tFrmRemoveFileFolderChoose::Browse() {
    const QString chosen = fFolder ? ChooseFolder(edtPath->text(), sForm)
                                   : ChooseFile(edtPath->text(), FileDialogFilterLines({}), false, sForm);
    if (!chosen.isEmpty())
        edtPath->setText(chosen);
}

void tFrmRemoveFileFolderChoose::Apply() {
    const QString path = TrimBlanks(edtPath->text());
    // A relative path would delete whatever the program's working folder
    // happens to hold when the script runs.
    if (path.isEmpty() || QDir::isRelativePath(path)) {
        WarnInvalid(DialogText(Lng::lib_lng_Dlg_Text_InvalidValue));
        edtPath->setFocus();
        return;
    }
    pValues.Path = path;
    // Permanent is the only other choice, so the flag is read from this one button.
    pValues.ToRecycle = rbToRecycleBin->isChecked();
    Confirm();
}

std::optional<TRemoveValues> ChooseRemoveTarget(bool folder, const TRemoveValues& start, QWidget* parent) {
    tFrmRemoveFileFolderChoose form(folder, start, parent);
    if (!form.ShowModal())
        return std::nullopt;
    return form.pValues;
}
