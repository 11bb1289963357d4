/*
 * Builds the program dialog on a tfm_ValueForm from three labelled line edits at fixed positions,
 * a check box, and Apply and Cancel from the base form. Each field is limited to kMaxLength
 * characters, and text from the start values, a picker or Paste is cut to that length. An event
 * filter on five controls turns Enter into a step along the chain that NextInChain describes, or
 * into Apply on the Apply button. Apply checks the file, fills pValues and confirms, and
 * ChooseExecuteApp returns pValues only after a confirmed modal run.
 */
#include "gui/scripts/execute_choose_dialog.h"

#include "gui/ui/dialog_frame.h"
#include "gui/ui/dialog_settings.h"
#include "gui/util/pickers.h"
#include "lang/language.h"
#include "scripts/script_list.h"

#include <QAction>
#include <QDir>
#include <QKeyEvent>

namespace {

constexpr int kWidth = 460;
constexpr int kHeight = 250;
constexpr int kLeft = 16;
constexpr int kFieldWidth = 418;

} // namespace

tFrmExecuteChoose::tFrmExecuteChoose(const TExecuteValues& start, QWidget* parent)
    : tfm_ValueForm(LngText(Lng::lng_ScriptForm_miAddExecuteApp), kWidth, kHeight, parent) {
    sForm->setObjectName(QStringLiteral("tFrmExecuteChoose"));
    const tfm_Settings& settings = tfm_Settings::Current();
    lblFile = AddLabel(sForm, DialogText(Lng::lib_lng_Edit_File), 16, kLeft);
    // The file and folder fields get a button setting and are wired to pickers below. The command
    // field is built without one and has no picker.
    edtFile = AddButtonedEdit(sForm, QString(), 32, kLeft, kFieldWidth, settings.be_File);
    lblCommand = AddLabel(sForm, DialogText(Lng::lib_lng_Edit_Command), 64, kLeft);
    edtCommand = AddButtonedEdit(sForm, QString(), 80, kLeft, kFieldWidth);
    lblFolder = AddLabel(sForm, DialogText(Lng::lib_lng_Edit_Folder), 112, kLeft);
    edtFolder = AddButtonedEdit(sForm, QString(), 128, kLeft, kFieldWidth, settings.be_Folder);
    chkOnlyOneApp = AddCheckBox(sForm, LngText(Lng::lng_ScriptForm_chkOnlyOneApp), 164, kLeft, kFieldWidth,
                                start.OnlyOneApp);
    chkOnlyOneApp->setObjectName(QStringLiteral("chkOnlyOneApp"));
    // A start text longer than the limit arrives cut: a 300-character command shows only its first
    // 220.
    const std::pair<QLineEdit*, QString> fields[] = {
        {edtFile, start.File}, {edtCommand, start.Cmd}, {edtFolder, start.Folder}};
    for (const auto& [field, text] : fields) {
        field->setMaxLength(kMaxLength);
        field->setText(text.left(kMaxLength));
    }
    edtFile->setObjectName(QStringLiteral("edtFile"));
    edtCommand->setObjectName(QStringLiteral("edtCommand"));
    edtFolder->setObjectName(QStringLiteral("edtFolder"));
    connect(EditFieldButton(edtFile), &QAction::triggered, this, &tFrmExecuteChoose::ChooseProgram);
    connect(EditFieldButton(edtFolder), &QAction::triggered, this, &tFrmExecuteChoose::ChooseWorkingFolder);
    AddFieldMenu(edtFile, &tFrmExecuteChoose::ChooseProgram);
    AddFieldMenu(edtCommand, nullptr);
    AddFieldMenu(edtFolder, &tFrmExecuteChoose::ChooseWorkingFolder);
    AddApplyCancel(false, 0);
    QWidget::setTabOrder(edtFile, edtCommand);
    QWidget::setTabOrder(edtCommand, edtFolder);
    QWidget::setTabOrder(edtFolder, chkOnlyOneApp);
    QWidget::setTabOrder(chkOnlyOneApp, pButtonApply);
    // Only these five controls get the Enter handling of eventFilter. Cancel is not filtered, so
    // Enter on it is left to the base form.
    for (QWidget* widget : {static_cast<QWidget*>(edtFile), static_cast<QWidget*>(edtCommand),
                            static_cast<QWidget*>(edtFolder), static_cast<QWidget*>(chkOnlyOneApp),
                            static_cast<QWidget*>(pButtonApply)})
        widget->installEventFilter(this);
    edtFile->setFocus();
}

void tFrmExecuteChoose::AddFieldMenu(QLineEdit* field, void (tFrmExecuteChoose::*choose)()) {
    auto* menu = new QMenu(field);
    menu->setObjectName(field->objectName() + QStringLiteral("Menu"));
    // The command field passes no chooser, so its menu holds only Paste and Remove.
    if (choose)
        menu->addAction(DialogText(Lng::lib_lng_btn_Choose), this, choose)->setObjectName(QStringLiteral("miChoose"));
    menu->addAction(DialogText(Lng::lib_lng_btn_Paste), field, [field] {
            // The clipboard text comes through a settings callback. When none is set, Paste
            // empties the field.
            const auto& clipboard = tfm_Settings::Current().pClipboardText;
            field->setText((clipboard ? clipboard() : QString()).left(kMaxLength));
        })->setObjectName(QStringLiteral("miPaste"));
    menu->addAction(DialogText(Lng::lib_lng_btn_Remove), field, &QLineEdit::clear)
        ->setObjectName(QStringLiteral("miRemove"));
    // The custom policy replaces the line edit's standard context menu with this one, shown at the
    // click point mapped to screen coordinates.
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(field, &QWidget::customContextMenuRequested, menu,
            [field, menu](const QPoint& pos) { menu->popup(field->mapToGlobal(pos)); });
}

void tFrmExecuteChoose::ChooseProgram() {
    const QStringList filters =
        FileDialogFilterLines(TFileDialogTypes{tFileDialog_Type::fd_Application, tFileDialog_Type::fd_AllFiles});
    const QString chosen = ChooseFile(edtFile->text(), filters, false, sForm);
    // An empty result, as from a cancelled picker, leaves the field as it was.
    if (!chosen.isEmpty())
        edtFile->setText(chosen.left(kMaxLength));
}

void tFrmExecuteChoose::ChooseWorkingFolder() {
    const QString chosen = ChooseFolder(edtFolder->text(), sForm);
    if (!chosen.isEmpty())
        edtFolder->setText(chosen.left(kMaxLength));
}

void tFrmExecuteChoose::Apply() {
    // Blanks around the file are dropped before the checks, and the trimmed path is what gets
    // stored. The folder is trimmed too and may be empty; the command is stored exactly as typed.
    const QString file = TrimBlanks(edtFile->text());
    // A relative path would name whatever file the program's working folder
    // happens to hold when the script runs.
    if (file.isEmpty() || QDir::isRelativePath(file)) {
        WarnInvalid(DialogText(Lng::lib_lng_Dlg_Text_InvalidFilename));
        edtFile->setFocus();
        return;
    }
    pValues.File = file;
    pValues.Cmd = edtCommand->text();
    pValues.Folder = TrimBlanks(edtFolder->text());
    pValues.OnlyOneApp = chkOnlyOneApp->isChecked();
    Confirm();
}

QWidget* tFrmExecuteChoose::NextInChain(QObject* watched) const {
    if (watched == edtFile)
        return edtCommand;
    if (watched == edtCommand)
        return edtFolder;
    if (watched == edtFolder)
        return chkOnlyOneApp;
    if (watched == chkOnlyOneApp)
        return pButtonApply;
    return nullptr;
}

bool tFrmExecuteChoose::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on Apply applies at once, and on the other four controls moves focus to the
            // next one. Returning true keeps the key from reaching the control itself.
            if (watched == pButtonApply) {
                Apply();
                return true;
            }
            if (QWidget* next = NextInChain(watched)) {
                next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return tfm_ValueForm::eventFilter(watched, event);
}

std::optional<TExecuteValues> ChooseExecuteApp(const TExecuteValues& start, QWidget* parent) {
    tFrmExecuteChoose form(start, parent);
    // Unless ShowModal reports success, no values come back, even if Apply stored some.
    if (!form.ShowModal())
        return std::nullopt;
    return form.pValues;
}
