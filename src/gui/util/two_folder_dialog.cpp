/*
 * A modal dialog that asks for a source folder and a storage folder and accepts the pair only when
 * both are absolute, differ and do not overlap. ChooseTwoFolders builds it, fills the fields with
 * SetFolders and runs it. On Apply, btnApplyClick checks both fields and stores the pair with
 * IncludeBackslash applied; cancel gives an empty pair. The captions come from SetLanguageToForm,
 * which runs at construction and again on each language change event, so the texts follow a
 * language switched while the dialog is open.
 */
#include "gui/util/two_folder_dialog.h"

#include "gui/notify/notifications.h"
#include "gui/util/enter_key.h"
#include "gui/util/folder_edit.h"
#include "lang/language.h"
#include "util/path_compare.h"
#include "util/string_lists.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

tFrmTwoFolderChoose::tFrmTwoFolderChoose(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("tFrmTwoFolderChoose"));
    auto* grid = new QGridLayout(this);
    lblSource = new QLabel(this);
    lblStorage = new QLabel(this);
    edtSource = new QLineEdit(this);
    edtSource->setObjectName(QStringLiteral("edtSource"));
    edtStorage = new QLineEdit(this);
    edtStorage->setObjectName(QStringLiteral("edtStorage"));
    AddFolderButton(edtSource);
    AddFolderButton(edtStorage);
    grid->addWidget(lblSource, 0, 0);
    grid->addWidget(edtSource, 1, 0);
    grid->addWidget(lblStorage, 2, 0);
    grid->addWidget(edtStorage, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnApply = new QPushButton(this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    // As the default button, Apply is pressed by Enter in any field that does not handle Enter
    // itself.
    btnApply->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 4, 0);
    connect(btnApply, &QPushButton::clicked, this, &tFrmTwoFolderChoose::btnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the source field goes on to the storage field; in the storage
    // field it confirms the pair.
    MoveFocusOnEnter(edtSource, edtStorage);
    // The width is 520 pixels and the height is the layout's own preferred height, so the dialog
    // is no taller than its four rows and the buttons need.
    resize(520, sizeHint().height());
    SetLanguageToForm();
}

void tFrmTwoFolderChoose::SetLanguageToForm() {
    setWindowTitle(LngText(Lng::lib_lng_Dlg_Title_ChooseFolder));
    lblSource->setText(LngText(Lng::lib_lng_Edit_SourceFolder));
    lblStorage->setText(LngText(Lng::lib_lng_Edit_StorageFolder));
    btnApply->setText(LngText(Lng::lib_lng_btn_Apply));
    btnCancel->setText(LngText(Lng::lib_lng_btn_Cancel));
}

void tFrmTwoFolderChoose::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        SetLanguageToForm();
    QDialog::changeEvent(event);
}

void tFrmTwoFolderChoose::SetFolders(const QString& source, const QString& storage) {
    edtSource->setText(source);
    edtStorage->setText(storage);
}

// Shows the warning as a notification and moves the focus to the field at fault so the user can
// correct it. A null field leaves the focus where it is.
bool tFrmTwoFolderChoose::Refuse(const QString& text, QLineEdit* field) {
    ShowNotification(LngText(Lng::lib_lng_Dlg_Title_Warning), text, 1, -1);
    if (field)
        field->setFocus();
    return false;
}

void tFrmTwoFolderChoose::btnApplyClick() {
    // Both fields are checked before either is normalised. The first invalid one, source before
    // storage, gets the focus.
    for (QLineEdit* field : {edtSource, edtStorage}) {
        const QString path = field->text().trimmed();
        // A relative folder would depend on whatever folder the program
        // happens to run in.
        if (path.isEmpty() || QDir::isRelativePath(path)) {
            Refuse(LngText(Lng::lib_lng_Dlg_Text_InvalidFolder), field);
            return;
        }
    }
    // The paths are compared in the form that is stored, so the checks see exactly what the caller
    // will get.
    const QString source = IncludeBackslash(edtSource->text().trimmed());
    const QString storage = IncludeBackslash(edtStorage->text().trimmed());
    // Equality is tested before overlap, so the same folder given twice gets its own message
    // rather than the overlap one.
    if (SamePath(source, storage)) {
        Refuse(LngText(Lng::lng_Dialog_FoldersPathMustNotMath), edtStorage);
        return;
    }
    if (FoldersOverlap(source, storage)) {
        Refuse(LngText(Lng::lng_Dialog_FolderExistsOrNested), edtStorage);
        return;
    }
    // The fields are stored only after every check has passed, so SourceFolder and StorageFolder
    // never return a refused pair.
    fSource = source;
    fStorage = storage;
    accept();
}

TFolderPair ChooseTwoFolders(const QString& source, const QString& storage, QWidget* parent) {
    tFrmTwoFolderChoose dialog(parent);
    dialog.SetFolders(source, storage);
    // A rejected or closed dialog gives a default-constructed pair.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return {dialog.SourceFolder(), dialog.StorageFolder()};
}
