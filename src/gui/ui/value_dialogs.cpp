/*
 * Implements the modal value forms behind the standard dialog routines. tfm_ValueForm builds the
 * dialog, its bottom band and the Apply/Cancel buttons, and deletes the dialog when it is
 * destroyed. Each derived form adds its field and its own Apply, which either refuses and returns,
 * or stores the value and calls Confirm. ShowModal runs the dialog and reports pValueSet, which
 * only Confirm sets, so every other way out yields false. The number and text forms filter Enter
 * in their field so that it moves focus to Apply instead of confirming at once.
 */
#include "gui/ui/value_dialogs.h"

#include "gui/notify/notifications.h"
#include "gui/ui/dialog_frame.h"
#include "gui/ui/dialog_settings.h"
#include "gui/util/pickers.h"
#include "lang/language.h"
#include "util/string_lists.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
constexpr int kFieldGap = 16;
} // namespace

// ---------------------------------------------------------------- shared

tfm_ValueForm::tfm_ValueForm(const QString& caption, int width, int height, QWidget* parent) {
    sForm = CreateDialogForm(caption, width, height, parent);
    PanelBig = AddBottomBand(sForm);
    // PanelLine is found by object name inside the band, and is null if the band holds none.
    PanelLine = PanelBig->findChild<QFrame*>(QStringLiteral("PanelLine"));
}

tfm_ValueForm::~tfm_ValueForm() {
    // The form owns the dialog; deleting the dialog also deletes the widgets created on it.
    delete sForm.data();
}

void tfm_ValueForm::AddApplyCancel(bool leftSide, int firstLeft) {
    pButtonApply = AddButton(sForm, DialogText(Lng::lib_lng_btn_Apply), 0, 0, kDialogButtonWidth);
    pButtonApply->setObjectName(QStringLiteral("pButtonApply"));
    pButtonCancel = AddButton(sForm, DialogText(Lng::lib_lng_btn_Cancel), 0, 0, kDialogButtonWidth);
    pButtonCancel->setObjectName(QStringLiteral("pButtonCancel"));
    // Apply is the default: Enter confirms wherever no field takes it for
    // itself, and a focused Cancel takes Enter for itself.
    for (QPushButton* button : {pButtonApply.data(), pButtonCancel.data()})
        button->setAutoDefault(true);
    pButtonApply->setDefault(true);
    PlaceBandButtons(sForm, {pButtonApply, pButtonCancel}, leftSide, firstLeft);
    // Apply runs the derived form's own check. Cancel rejects the dialog directly, so pValueSet
    // stays false.
    connect(pButtonApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(pButtonCancel, &QPushButton::clicked, sForm, &QDialog::reject);
}

void tfm_ValueForm::Confirm() {
    // The flag is set before accept, because ShowModal reads it once exec returns.
    pValueSet = true;
    sForm->accept();
}

void tfm_ValueForm::WarnInvalid(const QString& text) {
    const tfm_Settings& settings = tfm_Settings::Current();
    ShowNotification(DialogText(Lng::lib_lng_Dlg_Title_Warning), text, settings.ico_Notification_Warning,
                     settings.st_NotificationShow);
}

bool tfm_ValueForm::ShowModal() {
    // The result of exec is ignored; only Confirm marks a value as set.
    sForm->exec();
    return pValueSet;
}

// ---------------------------------------------------------------- file

tfm_FileChooserForm::tfm_FileChooserForm(const QString& caption, const QString& label, const QString& startPath,
                                         TFileDialogTypes types, QWidget* parent)
    : tfm_ValueForm(caption.isEmpty() ? DialogText(Lng::lib_lng_Dlg_Title_ChooseFile) : caption, 460, 160, parent),
      pFileType(types) {
    LabelTitle = AddLabel(sForm, label.isEmpty() ? DialogText(Lng::lib_lng_Edit_File) : label, 16, 16);
    // The field is read-only, so after the start path it changes only through Browse, reached via
    // the field's button.
    pFullName = AddButtonedEdit(sForm, startPath, 32, 16, 418, tfm_Settings::Current().be_File);
    pFullName->setReadOnly(true);
    connect(EditFieldButton(pFullName), &QAction::triggered, this, &tfm_FileChooserForm::Browse);
    AddApplyCancel(false, 0);
    // Tab goes from the field straight to Apply.
    QWidget::setTabOrder(pFullName, pButtonApply);
}

void tfm_FileChooserForm::Browse() {
    // The picker starts at the field's text and offers the filter lines for this form's types. An
    // empty choice leaves the field unchanged.
    const QString chosen = ChooseFile(pFullName->text(), FileDialogFilterLines(pFileType), false, sForm);
    if (!chosen.isEmpty())
        pFullName->setText(chosen);
}

void tfm_FileChooserForm::Apply() {
    const QString path = pFullName->text();
    // Only an existing regular file passes. An empty, missing or folder path shows a warning and
    // keeps the dialog open.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        WarnInvalid(DialogText(Lng::lib_lng_Dlg_Text_InvalidFilename));
        return;
    }
    pValue = path;
    Confirm();
}

// ---------------------------------------------------------------- folder

tfm_FolderChooserForm::tfm_FolderChooserForm(const QString& startPath, QWidget* parent)
    : tfm_ValueForm(DialogText(Lng::lib_lng_Dlg_Title_ChooseFolder), 460, 160, parent) {
    LabelTitle = AddLabel(sForm, DialogText(Lng::lib_lng_Edit_Folder), 16, 16);
    pFullName = AddButtonedEdit(sForm, startPath, 32, 16, 418, tfm_Settings::Current().be_Folder);
    pFullName->setReadOnly(true);
    connect(EditFieldButton(pFullName), &QAction::triggered, this, &tfm_FolderChooserForm::Browse);
    AddApplyCancel(false, 0);
    QWidget::setTabOrder(pFullName, pButtonApply);
}

void tfm_FolderChooserForm::Browse() {
    const QString chosen = ChooseFolder(pFullName->text(), sForm);
    if (!chosen.isEmpty())
        pFullName->setText(IncludeBackslash(chosen));
}

void tfm_FolderChooserForm::Apply() {
    const QString path = pFullName->text();
    // The path must name an existing directory; anything else warns and keeps the dialog open.
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        WarnInvalid(DialogText(Lng::lib_lng_Dlg_Text_InvalidFolder));
        return;
    }
    // Configured folders always end with the separator, whichever way the
    // path got into the field.
    pValue = IncludeBackslash(path);
    Confirm();
}

// ---------------------------------------------------------------- drive

tfm_DriveGetValueForm::tfm_DriveGetValueForm(QChar preselectLetter, const QString& preselectRoot, QWidget* parent)
    : tfm_ValueForm(DialogText(Lng::lib_lng_Dlg_Title_ChooseDisk), 420, 150, parent) {
    LabelTitle = AddLabel(sForm, DialogText(Lng::lib_lng_Edit_Disk), 20, 16);
    // The list starts at the label's right edge plus the gap. For example, a label whose right()
    // is 80 puts it at 80 + 1 + 16 = 97.
    pComboBox = AddDropDownList(sForm, 16, LabelTitle->geometry().right() + 1 + kFieldGap, 220);
    const auto& source = tfm_Settings::Current().pPresentDrives;
    // selected stays 0 when nothing matches, so the first drive is picked.
    int selected = 0;
    bool found = false;
    for (const TDriveItem& drive : source ? source() : QList<TDriveItem>()) {
        const QString label = drive.Label.isEmpty() ? DialogText(Lng::lib_lng_Global_NoData) : drive.Label;
        pComboBox->addItem(QStringLiteral("%1 [%2]").arg(drive.Root, label));
        // A given root takes precedence and must match exactly. Otherwise the letter must begin
        // the root, in either case, and a null letter matches nothing.
        const bool matches = preselectRoot.isEmpty()
                                 ? !preselectLetter.isNull() &&
                                       drive.Root.startsWith(preselectLetter, Qt::CaseInsensitive)
                                 : drive.Root == preselectRoot;
        // Only the first match counts, so two roots with the same leading letter select the
        // earlier one.
        if (matches && !found) {
            selected = pComboBox->count() - 1;
            found = true;
        }
        // fRoots keeps the same indices as the combo entries, which Apply relies on to map the
        // choice back to a root.
        fRoots << drive.Root;
    }
    // An empty drive list leaves no current entry, which Apply treats as no choice.
    pComboBox->setCurrentIndex(fRoots.isEmpty() ? -1 : selected);
    AddApplyCancel(false, 0);
    pComboBox->setFocus();
}

void tfm_DriveGetValueForm::Apply() {
    const int index = pComboBox->currentIndex();
    // Apply needs a current entry whose text is longer than one character. Otherwise it rejects
    // the dialog without a warning, and ShowModal returns false.
    if (index >= 0 && pComboBox->currentText().size() > 1) {
        pValueRoot = fRoots.value(index);
        // The value is the root's first character, such as 'E' for "E:\\" or '/' for
        // "/media/usb/". An empty root gives a null QChar.
        pValue = pValueRoot.isEmpty() ? QChar() : pValueRoot.front();
        Confirm();
        return;
    }
    sForm->reject();
}

// ---------------------------------------------------------------- number

tfm_IntegerGetValueForm::tfm_IntegerGetValueForm(const QString& caption, const QString& label, int value,
                                                 int lowerLimit, int upperLimit, QWidget* parent)
    : tfm_ValueForm(caption, 420, 150, parent) {
    LabelTitle = AddLabel(sForm, label, 20, 16);
    pSpin = AddNumberField(sForm, 16, LabelTitle->geometry().right() + 1 + kFieldGap, 120, value, lowerLimit,
                           upperLimit);
    // The filter catches Enter in the spin box before it reaches the dialog's default button.
    pSpin->installEventFilter(this);
    AddApplyCancel(false, 0);
    QWidget::setTabOrder(pSpin, pButtonApply);
    pSpin->setFocus();
}

void tfm_IntegerGetValueForm::Apply() {
    // What is typed is brought into the limits before it counts.
    pSpin->interpretText();
    pValue = pSpin->value();
    Confirm();
}

bool tfm_IntegerGetValueForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pSpin && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter commits the typed text and moves focus to Apply without confirming. A second
            // Enter then presses the focused Apply.
            pSpin->interpretText();
            pButtonApply->setFocus(Qt::TabFocusReason);
            // Returning true keeps the key from both the spin box and the dialog.
            return true;
        }
    }
    return tfm_ValueForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------- text

tfm_StringGetValueForm::tfm_StringGetValueForm(const QString& caption, const QString& label, const QString& value,
                                               int maxLength, QWidget* parent)
    : tfm_ValueForm(caption, 420, 175, parent), fMaxLength(maxLength) {
    LabelTitle = new QLabel(label, sForm);
    LabelTitle->setTextFormat(Qt::PlainText);
    LabelTitle->setWordWrap(true);
    // The label's height is what its wrapped text needs at 380 pixels wide.
    LabelTitle->setGeometry(16, 20, 380, LabelTitle->heightForWidth(380));
    // A label that wraps pushes the field down instead of running under it.
    const int fieldTop = std::max(38, LabelTitle->geometry().bottom() + 1 + 2);
    // A one-line label 16 pixels tall ends at y 35, which keeps the field at 38. A two-line label
    // 32 pixels tall ends at 51 and moves the field to 54.
    pBe = AddButtonedEdit(sForm, QString(), fieldTop, 16, 376, tfm_Settings::Current().be_Paste);
    // A maxLength of zero or less leaves the field unlimited.
    if (maxLength > 0)
        pBe->setMaxLength(maxLength);
    // The text is set after the limit, so a longer starting value is cut to maxLength.
    pBe->setText(value);
    pBe->installEventFilter(this);
    connect(EditFieldButton(pBe), &QAction::triggered, this, &tfm_StringGetValueForm::PasteClipboard);
    // Only this form places its buttons by the left-side setting, starting 16 pixels in.
    AddApplyCancel(tfm_Settings::Current().st_LeftSide_Buttons, 16);
    QWidget::setTabOrder(pBe, pButtonApply);
    pBe->setFocus();
}

void tfm_StringGetValueForm::PasteClipboard() {
    const auto& clipboard = tfm_Settings::Current().pClipboardText;
    // A missing clipboard source pastes an empty text. The text is cut to the field's limit and
    // replaces the field's contents rather than being inserted.
    QString text = clipboard ? clipboard() : QString();
    if (fMaxLength > 0)
        text = text.left(fMaxLength);
    pBe->setText(text);
}

void tfm_StringGetValueForm::Apply() {
    // Text of spaces only counts as empty: focus returns to the field and the dialog stays open
    // without a warning.
    if (pBe->text().trimmed().isEmpty()) {
        pBe->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The stored value is the untrimmed text.
    pValueString = pBe->text();
    Confirm();
}

bool tfm_StringGetValueForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pBe && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on blank text is swallowed, and focus stays in the field.
            if (!pBe->text().trimmed().isEmpty())
                pButtonApply->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return tfm_ValueForm::eventFilter(watched, event);
}
