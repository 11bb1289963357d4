/*
 * Builds the two pages of a folder archive profile: a grid of settings, and a plain text box of
 * the subfolders to leave out. Fill copies a TFolderZip_Settings record into the widgets, and Read
 * builds a new record from them. SetPasswordPlace has to be called before Fill, because Fill
 * passes that stored place on to the encryption choice. UpdateEnabled ties the span size and the
 * deletion choice to their check boxes, and runs both on every toggle and at the end of Fill.
 * Applied clears the typed password once the editor has saved the record.
 */
#include "gui/profiles/folderzip_page.h"

#include "app/new_profile_settings.h"
#include "gui/profiles/encryption_choice.h"
#include "gui/profiles/remote_access_fields.h"
#include "gui/util/bounded_spin_box.h"
#include "gui/util/folder_edit.h"
#include "lang/language.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

// Both pages are parented to the editor window, not to this object, and the window puts each of
// them in its own scroller.
TFolderZipPage::TFolderZipPage(QWidget* window) : TProfileKindPage(window) {
    BuildSettings(window);
    pgFolderExclude = new QWidget(window);
    pgFolderExclude->setObjectName(QStringLiteral("pgFolderExclude"));
    auto* box = new QVBoxLayout(pgFolderExclude);
    memFolderExclude = new QPlainTextEdit(pgFolderExclude);
    memFolderExclude->setObjectName(QStringLiteral("memFolderExclude"));
    memFolderExclude->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->addWidget(memFolderExclude);
}

TFolderZipPage::~TFolderZipPage() = default;

void TFolderZipPage::BuildSettings(QWidget* window) {
    auto* page = pgFolderZip = new QWidget(window);
    page->setObjectName(QStringLiteral("pgFolderZip"));
    auto* grid = new QGridLayout(page);
    int row = 0;
    // Puts the caption in column 0 and the editor across columns 1 to 3, then moves down one row.
    // row is captured by reference, so the title, source and storage fields land on rows 0, 1 and
    // 2.
    const auto field = [grid, &row](QLabel* label, QWidget* edit) {
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1, 1, 3);
    };
    lblFzTitle = new QLabel(page);
    edtFzTitle = NewEdit("edtFzTitle", page);
    edtFzTitle->setMaxLength(TFolderZip_Settings::kMaxTitleLength);
    // The paste button gets the same limit as setMaxLength, so pasted text is held to that length
    // too.
    AddPasteButton(edtFzTitle, TFolderZip_Settings::kMaxTitleLength);
    field(lblFzTitle, edtFzTitle);
    lblFzSource = new QLabel(page);
    edtFzSource = NewEdit("edtFzSource", page);
    AddFolderButton(edtFzSource);
    field(lblFzSource, edtFzSource);
    lblFzStorage = new QLabel(page);
    edtFzStorage = NewEdit("edtFzStorage", page);
    AddFolderButton(edtFzStorage);
    field(lblFzStorage, edtFzStorage);
    // The remote access fields are tied to the storage edit and sit right under it. AddToGrid
    // moves row on by itself through the reference.
    fRemote = new TRemoteAccessFields(QStringLiteral("Fz"), edtFzStorage, page);
    fRemote->AddToGrid(grid, row, 3);
    lblFzPassword = new QLabel(page);
    fPassword = new TPasswordField("edtFzPassword", page);
    // The grid holds only the field's edit widget; fPassword itself stays outside the layout.
    field(lblFzPassword, fPassword->Edit());
    fEncryption = new TEncryptionChoice(QStringLiteral("Fz"), page);
    fEncryption->AddToGrid(grid, row, 3);
    // A change of encryption method is passed on as the page's own Changed signal.
    connect(fEncryption, &TEncryptionChoice::Changed, this, &TProfileKindPage::Changed);
    lblFzCompression = new QLabel(page);
    spnFzCompression =
        new TBoundedSpinBox(TFolderZip_Settings::kMinCompression, TFolderZip_Settings::kMaxCompression, page);
    spnFzCompression->setObjectName(QStringLiteral("spnFzCompression"));
    // Unlike field(), the compression spin box takes column 1 only and does not span columns 1 to
    // 3.
    grid->addWidget(lblFzCompression, row, 0);
    grid->addWidget(spnFzCompression, row++, 1);
    chkFzVerify = new QCheckBox(page);
    chkFzVerify->setObjectName(QStringLiteral("chkFzVerify"));
    grid->addWidget(chkFzVerify, row++, 1, 1, 3);

    BuildCleaning(grid, row);

    lblFzDisks = NewHeader(page);
    grid->addWidget(lblFzDisks, row++, 0, 1, 4);
    lblFzDiskSource = new QLabel(page);
    lblFzDiskStorage = new QLabel(page);
    // TDiskFields reports its changes through this callback, which is turned into Changed.
    fDisks = new TDiskFields("edtFzDiskSource", "edtFzDiskStorage", page, [this] { emit Changed(); });
    field(lblFzDiskSource, fDisks->Source());
    field(lblFzDiskStorage, fDisks->Storage());
    // Column 3 takes any spare width, and the empty row after the last field takes any spare
    // height, so the fields stay packed at the top.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row, 1);
}

// Cleaning the source folder after archiving, and the split into parts.
void TFolderZipPage::BuildCleaning(QGridLayout* grid, int& row) {
    // pgFolderZip must already exist; BuildSettings creates it before it calls this.
    QWidget* page = pgFolderZip;
    chkCleanFolder = new QCheckBox(page);
    chkCleanFolder->setObjectName(QStringLiteral("chkCleanFolder"));
    grid->addWidget(chkCleanFolder, row++, 1, 1, 3);
    lblCleanFolder = new QLabel(page);
    lblCleanFolder->setWordWrap(true);
    grid->addWidget(lblCleanFolder, row++, 1, 1, 3);
    lblFzDelete = new QLabel(page);
    rbFzDelRecycle = new QRadioButton(page);
    rbFzDelRecycle->setObjectName(QStringLiteral("rbFzDelRecycle"));
    rbFzDelPermanent = new QRadioButton(page);
    rbFzDelPermanent->setObjectName(QStringLiteral("rbFzDelPermanent"));
    // The group keeps the two radio buttons exclusive, so exactly one of them can be checked.
    auto* deletion = new QButtonGroup(page);
    deletion->addButton(rbFzDelRecycle);
    deletion->addButton(rbFzDelPermanent);
    auto* deleteRow = new QHBoxLayout;
    deleteRow->addWidget(lblFzDelete);
    deleteRow->addWidget(rbFzDelRecycle);
    deleteRow->addWidget(rbFzDelPermanent);
    deleteRow->addStretch();
    grid->addLayout(deleteRow, row++, 1, 1, 3);
    connect(chkCleanFolder, &QCheckBox::toggled, this, &TFolderZipPage::UpdateEnabled);

    chkFzSpan = new QCheckBox(page);
    chkFzSpan->setObjectName(QStringLiteral("chkFzSpan"));
    spnFzSpan = new TBoundedSpinBox(TFolderZip_Settings::kMinSpanSize, TFolderZip_Settings::kMaxSpanSize, page);
    spnFzSpan->setObjectName(QStringLiteral("spnFzSpan"));
    // The check box and its size share one row, in columns 1 and 2.
    grid->addWidget(chkFzSpan, row, 1);
    grid->addWidget(spnFzSpan, row++, 2);
    connect(chkFzSpan, &QCheckBox::toggled, this, &TFolderZipPage::UpdateEnabled);
}

void TFolderZipPage::SetTexts() {
    const auto t = [](Lng key) { return LngText(key); };
    lblFzTitle->setText(t(Lng::lib_lng_Edit_Title));
    lblFzSource->setText(t(Lng::lib_lng_Edit_SourceFolder));
    lblFzStorage->setText(t(Lng::lib_lng_Edit_StorageFolder));
    lblFzPassword->setText(t(Lng::lib_lng_Edit_Password));
    fRemote->SetTexts();
    fEncryption->SetLanguage();
    lblFzCompression->setText(t(Lng::lng_Edit_CompressionLevel) + QLatin1Char(':'));
    chkFzVerify->setText(t(Lng::lng_SetF_chkVerifyArchive));
    chkCleanFolder->setText(t(Lng::lng_SetF_chkCleanFolder));
    lblCleanFolder->setText(t(Lng::lng_SetF_lblCleanFolder));
    lblFzDelete->setText(t(Lng::lng_Global_lblDeleteElements));
    rbFzDelRecycle->setText(t(Lng::lng_Global_rbDelToRecycleBin));
    rbFzDelPermanent->setText(t(Lng::lng_Global_rbDelPermanent));
    chkFzSpan->setText(t(Lng::lng_SetF_txtSpanZip));
    lblFzDisks->setText(t(Lng::lng_SetF_lblUseDisksID));
    lblFzDiskSource->setText(t(Lng::lib_lng_Edit_SourceDisk));
    lblFzDiskStorage->setText(t(Lng::lib_lng_Edit_StorageDisk));
    fDisks->ShowTexts();
}

TProfileSettings TFolderZipPage::NewSettings() const { return NewProfileSettings(TBackupClass::bcFolderZip); }

void TFolderZipPage::Fill(const TProfileSettings& settings) {
    // std::get throws std::bad_variant_access if the record is of another kind, so only a folder
    // archive record may be passed in.
    const TFolderZip_Settings& s = std::get<TFolderZip_Settings>(settings);
    edtFzTitle->setText(s.nTitle);
    edtFzSource->setText(s.nSourceFolder);
    edtFzStorage->setText(s.nSaveToFolder);
    fRemote->Fill(s);
    // Only whether a password is stored is handed to the field; the stored text is not shown in
    // it.
    fPassword->Show(!s.nPassword.isEmpty());
    // fPasswordPlace is the value from the last SetPasswordPlace call.
    fEncryption->Show(s.nPassword, s.nEncryptionMethod, fPasswordPlace);
    spnFzCompression->setValue(s.nCompression);
    chkFzVerify->setChecked(s.nVerifyArchive);
    chkCleanFolder->setChecked(s.nCleanFolder);
    (s.nDeleteToRecycle ? rbFzDelRecycle : rbFzDelPermanent)->setChecked(true);
    chkFzSpan->setChecked(s.nSpanningEnabled);
    spnFzSpan->setValue(s.nSpanningSizeValue);
    memFolderExclude->setPlainText(s.nExcludeFolderList.join(QLatin1Char('\n')));
    fDisks->Set(s.nDiskSourceID, s.nDiskStorageID);
    // setChecked emits toggled only when the state actually changes. Without this call, a box that
    // was already checked would leave its dependent widgets enabled or disabled from the profile
    // shown before.
    UpdateEnabled();
}

TProfileSettings TFolderZipPage::Read() const {
    // Members that are not set below keep the defaults of TFolderZip_Settings. The editor fills
    // the shared exclusion list itself from its own exclusions page.
    TFolderZip_Settings s;
    s.nTitle = edtFzTitle->text();
    // The two folders pass through TypedFolder; the title is stored exactly as typed.
    s.nSourceFolder = TypedFolder(edtFzSource->text());
    s.nSaveToFolder = TypedFolder(edtFzStorage->text());
    fRemote->Read(s);
    s.nCompression = spnFzCompression->value();
    s.nVerifyArchive = chkFzVerify->isChecked();
    s.nCleanFolder = chkCleanFolder->isChecked();
    // When rbFzDelPermanent is the checked button, this gives false.
    s.nDeleteToRecycle = rbFzDelRecycle->isChecked();
    s.nSpanningEnabled = chkFzSpan->isChecked();
    s.nSpanningSizeValue = spnFzSpan->value();
    // Both the modified flag and the typed text are stored, and the two are kept as separate
    // fields.
    s.nPasswordModified = fPassword->Modified();
    s.nPassword = fPassword->Typed();
    s.nEncryptionMethod = fEncryption->Method();
    // Blank lines are dropped here, although Fill writes back every stored entry joined by
    // newlines.
    s.nExcludeFolderList = NonBlankLines(memFolderExclude);
    s.nDiskSourceID = fDisks->SourceID();
    s.nDiskStorageID = fDisks->StorageID();
    return s;
}

// Maps a field named by a failed check to the widget to focus; item 0 is the settings page. Any
// field this page does not list falls back to the title.
TPageField TFolderZipPage::FieldOf(TProfileField field) const {
    switch (field) {
    case TProfileField::FolderZipSource: return {0, edtFzSource};
    case TProfileField::FolderZipStorage: return {0, edtFzStorage};
    case TProfileField::S3Endpoint: return {0, fRemote->Endpoint()};
    case TProfileField::S3AccessKey: return {0, fRemote->AccessKey()};
    default: return {0, edtFzTitle};
    }
}

// The editor checks only the enabled boxes, so a span size that is out of range is not refused
// while spanning is off.
QList<TBoundedSpinBox*> TFolderZipPage::Numbers() const { return {spnFzCompression, spnFzSpan}; }

void TFolderZipPage::Applied(const TProfileSettings&) {
    fPassword->Clear();
    fRemote->Applied();
}

// The delete caption and both radio buttons follow the clean check box, and the span size follows
// the span check box.
void TFolderZipPage::UpdateEnabled() {
    spnFzSpan->setEnabled(chkFzSpan->isChecked());
    rbFzDelRecycle->setEnabled(chkCleanFolder->isChecked());
    rbFzDelPermanent->setEnabled(chkCleanFolder->isChecked());
    lblFzDelete->setEnabled(chkCleanFolder->isChecked());
}
