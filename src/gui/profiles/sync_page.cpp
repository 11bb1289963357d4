/*
 * Builds and runs the synchronization kind's two pages. The settings page holds the title,
 * comparison, deletion, skip options, mass-deletion guard and volume bindings; the items page
 * lists source and storage folder pairs. Fill copies a TSyncSettings into the controls and Read
 * builds a new record from them. Pairs travel as one flat list alternating source and storage, and
 * each row keeps its two folders in its own item data roles. UpdateEnabled ties dependent controls
 * to the current values and selection, and runs after Fill, after each pair change and on some
 * control signals. List edits and volume choices, which the page's field watchers cannot see, are
 * reported through Changed.
 */
#include "gui/profiles/sync_page.h"

#include "app/new_profile_settings.h"
#include "gui/util/bounded_spin_box.h"
#include "gui/util/folder_edit.h"
#include "gui/util/two_folder_dialog.h"
#include "lang/language.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Each row keeps its source and storage here, apart from the two-line display text; Read and
// UpdateEnabled use only these roles.
constexpr int kSourceRole = Qt::UserRole;
constexpr int kStorageRole = Qt::UserRole + 1;

QRadioButton* NewRadio(const char* name, QWidget* page) {
    auto* radio = new QRadioButton(page);
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

// Two radio buttons that exclude each other.
void Group(QRadioButton* first, QRadioButton* second, QWidget* page) {
    // The group is what makes the two buttons exclusive, so the compare and delete radio pairs on
    // the same page stay independent of each other.
    auto* group = new QButtonGroup(page);
    group->addButton(first);
    group->addButton(second);
}

} // namespace

// Both pages are children of window; the editor places them in its own page stack.
TSyncPage::TSyncPage(QWidget* window) : TProfileKindPage(window) {
    BuildSettings(window);
    BuildPairs(window);
}

TSyncPage::~TSyncPage() = default;

void TSyncPage::BuildSettings(QWidget* window) {
    auto* page = pgSync = new QWidget(window);
    page->setObjectName(QStringLiteral("pgSync"));
    auto* grid = new QGridLayout(page);
    int row = 0;
    lblSyncTitle = new QLabel(page);
    edtSyncTitle = NewEdit("edtSyncTitle", page);
    // The paste button gets the same limit as the field.
    edtSyncTitle->setMaxLength(TSyncSettings::kMaxTitleLength);
    AddPasteButton(edtSyncTitle, TSyncSettings::kMaxTitleLength);
    grid->addWidget(lblSyncTitle, row, 0);
    grid->addWidget(edtSyncTitle, row++, 1, 1, 2);
    chkSyncAutoMode = new QCheckBox(page);
    chkSyncAutoMode->setObjectName(QStringLiteral("chkSyncAutoMode"));
    grid->addWidget(chkSyncAutoMode, row++, 1, 1, 2);

    lblCompare = NewHeader(page);
    grid->addWidget(lblCompare, row++, 0, 1, 3);
    rbCompareTimeSize = NewRadio("rbCompareTimeSize", page);
    rbCompareSize = NewRadio("rbCompareSize", page);
    Group(rbCompareTimeSize, rbCompareSize, page);
    grid->addWidget(rbCompareTimeSize, row++, 1, 1, 2);
    grid->addWidget(rbCompareSize, row++, 1, 1, 2);
    chkKeepMetadata = new QCheckBox(page);
    chkKeepMetadata->setObjectName(QStringLiteral("chkKeepMetadata"));
    grid->addWidget(chkKeepMetadata, row++, 1, 1, 2);

    lblSyncDelete = NewHeader(page);
    grid->addWidget(lblSyncDelete, row++, 0, 1, 3);
    rbSyncDelRecycle = NewRadio("rbSyncDelRecycle", page);
    rbSyncDelPermanent = NewRadio("rbSyncDelPermanent", page);
    Group(rbSyncDelRecycle, rbSyncDelPermanent, page);
    auto* deleteRow = new QHBoxLayout;
    deleteRow->addWidget(rbSyncDelRecycle);
    deleteRow->addWidget(rbSyncDelPermanent);
    deleteRow->addStretch();
    grid->addLayout(deleteRow, row++, 1, 1, 2);

    lblSkip = NewHeader(page);
    grid->addWidget(lblSkip, row++, 0, 1, 3);
    chkSkipHidden = new QCheckBox(page);
    chkSkipHidden->setObjectName(QStringLiteral("chkSkipHidden"));
    grid->addWidget(chkSkipHidden, row++, 1, 1, 2);
    chkSkipLarge = new QCheckBox(page);
    chkSkipLarge->setObjectName(QStringLiteral("chkSkipLarge"));
    spnBigFileSize = new TBoundedSpinBox(TSyncSettings::kMinBigFileSize, TSyncSettings::kMaxBigFileSize, page);
    spnBigFileSize->setObjectName(QStringLiteral("spnBigFileSize"));
    grid->addWidget(chkSkipLarge, row, 1);
    grid->addWidget(spnBigFileSize, row++, 2);
    // Toggling the skip-large box enables or disables the size field through UpdateEnabled.
    connect(chkSkipLarge, &QCheckBox::toggled, this, &TSyncPage::UpdateEnabled);

    // row is passed by reference, so the guard's rows go between the skip options and the volume
    // rows.
    BuildGuard(grid, row);

    lblSyncDisks = NewHeader(page);
    grid->addWidget(lblSyncDisks, row++, 0, 1, 3);
    lblSyncDiskSource = new QLabel(page);
    lblSyncDiskStorage = new QLabel(page);
    // The binding edits are read-only and set from code, so the watchers' textEdited never fires
    // for them; the callback emits Changed instead.
    fDisks = new TDiskFields("edtSyncDiskSource", "edtSyncDiskStorage", page, [this] { emit Changed(); });
    grid->addWidget(lblSyncDiskSource, row, 0);
    grid->addWidget(fDisks->Source(), row++, 1, 1, 2);
    grid->addWidget(lblSyncDiskStorage, row, 0);
    grid->addWidget(fDisks->Storage(), row++, 1, 1, 2);
    lblSyncDisksHint = new QLabel(page);
    lblSyncDisksHint->setWordWrap(true);
    grid->addWidget(lblSyncDisksHint, row++, 1, 1, 2);
    // Column 1 takes the spare width, and the empty row below the last pushes the fields to the
    // top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
}

// The mass-deletion guard: the share of a storage folder and the least count.
void TSyncPage::BuildGuard(QGridLayout* grid, int& row) {
    QWidget* page = pgSync;
    lblMassDeletion = NewHeader(page);
    grid->addWidget(lblMassDeletion, row++, 0, 1, 3);
    lblMassDeleteShare = new QLabel(page);
    lblMassDeleteShare->setWordWrap(true);
    spnMassDeleteShare =
        new TBoundedSpinBox(TMassDeletionLimits::kMinSharePercent, TMassDeletionLimits::kMaxSharePercent, page);
    spnMassDeleteShare->setObjectName(QStringLiteral("spnMassDeleteShare"));
    spnMassDeleteShare->setSuffix(QStringLiteral(" %"));
    grid->addWidget(lblMassDeleteShare, row, 1);
    grid->addWidget(spnMassDeleteShare, row++, 2);
    lblMassReplaceShare = new QLabel(page);
    lblMassReplaceShare->setWordWrap(true);
    spnMassReplaceShare =
        new TBoundedSpinBox(TMassDeletionLimits::kMinSharePercent, TMassDeletionLimits::kMaxSharePercent, page);
    spnMassReplaceShare->setObjectName(QStringLiteral("spnMassReplaceShare"));
    spnMassReplaceShare->setSuffix(QStringLiteral(" %"));
    grid->addWidget(lblMassReplaceShare, row, 1);
    grid->addWidget(spnMassReplaceShare, row++, 2);
    lblMassDeleteMinimum = new QLabel(page);
    spnMassDeleteMinimum =
        new TBoundedSpinBox(TMassDeletionLimits::kMinMinimum, TMassDeletionLimits::kMaxMinimum, page);
    spnMassDeleteMinimum->setObjectName(QStringLiteral("spnMassDeleteMinimum"));
    grid->addWidget(lblMassDeleteMinimum, row, 1);
    grid->addWidget(spnMassDeleteMinimum, row++, 2);
    lblMassDeletionHint = new QLabel(page);
    lblMassDeletionHint->setWordWrap(true);
    grid->addWidget(lblMassDeletionHint, row++, 1, 1, 2);
    // A change of either share re-decides whether the least-count field is enabled.
    connect(spnMassDeleteShare, &QSpinBox::valueChanged, this, &TSyncPage::UpdateEnabled);
    connect(spnMassReplaceShare, &QSpinBox::valueChanged, this, &TSyncPage::UpdateEnabled);
}

void TSyncPage::BuildPairs(QWidget* window) {
    const TListPage made =
        NewListPage(window, "pgSyncPairs", "lstSyncPairs", {"btnSyncAdd", "btnSyncEdit", "btnSyncDelete"});
    pgSyncPairs = made.Page;
    lstSyncPairs = made.List;
    lstSyncPairs->setAlternatingRowColors(true);
    // The indexes follow the order of the names passed to NewListPage.
    btnSyncAdd = made.Buttons[0];
    btnSyncEdit = made.Buttons[1];
    btnSyncDelete = made.Buttons[2];
    connect(btnSyncAdd, &QPushButton::clicked, this, &TSyncPage::AddPair);
    connect(btnSyncEdit, &QPushButton::clicked, this, &TSyncPage::EditPair);
    connect(btnSyncDelete, &QPushButton::clicked, this, &TSyncPage::DeletePairs);
    // A double click goes through EditPair, which acts only when exactly one row is selected.
    connect(lstSyncPairs, &QListWidget::itemDoubleClicked, this, &TSyncPage::EditPair);
    connect(lstSyncPairs, &QListWidget::itemSelectionChanged, this, &TSyncPage::UpdateEnabled);
}

void TSyncPage::SetTexts() {
    const auto t = [](Lng key) { return LngText(key); };
    lblSyncTitle->setText(t(Lng::lib_lng_Edit_Title));
    chkSyncAutoMode->setText(t(Lng::lng_SetF_chkAutoMode));
    lblCompare->setText(t(Lng::lng_SetF_lblCompare));
    rbCompareTimeSize->setText(t(Lng::lng_SetF_rbCompareTimeSize));
    rbCompareSize->setText(t(Lng::lng_SetF_rbCompareSize));
    chkKeepMetadata->setText(t(Lng::lng_SetF_chkKeepMetadata));
    lblSyncDelete->setText(t(Lng::lng_Global_lblDeleteElements));
    rbSyncDelRecycle->setText(t(Lng::lng_Global_rbDelToRecycleBin));
    rbSyncDelPermanent->setText(t(Lng::lng_Global_rbDelPermanent));
    lblSkip->setText(t(Lng::lng_SetF_lblSkipFileSettings));
    chkSkipHidden->setText(t(Lng::lng_SetF_chkSkipHiddenSystem));
    chkSkipLarge->setText(t(Lng::lng_SetF_chkSkipLargeFiles));
    // The unit suffix also comes from the language, so it is set here rather than when built.
    spnBigFileSize->setSuffix(t(Lng::lng_SetF_txtSizeUnitMB));
    lblMassDeletion->setText(t(Lng::lng_SetF_lblMassDeletion));
    lblMassDeleteShare->setText(t(Lng::lng_SetF_lblMassDeleteShare));
    lblMassReplaceShare->setText(t(Lng::lng_SetF_lblMassReplaceShare));
    lblMassDeleteMinimum->setText(t(Lng::lng_SetF_lblMassDeleteMinimum));
    lblMassDeletionHint->setText(t(Lng::lng_SetF_txtMassDeletion));
    lblSyncDisks->setText(t(Lng::lng_SetF_lblUseDisksID));
    lblSyncDiskSource->setText(t(Lng::lib_lng_Edit_SourceDisk));
    lblSyncDiskStorage->setText(t(Lng::lib_lng_Edit_StorageDisk));
    lblSyncDisksHint->setText(t(Lng::lng_SetF_txtUseDisksID));
    // The binding fields show language texts too, so they are re-shown here.
    fDisks->ShowTexts();
    btnSyncAdd->setText(t(Lng::lib_lng_btn_Add));
    btnSyncEdit->setText(t(Lng::lib_lng_btn_Edit));
    btnSyncDelete->setText(t(Lng::lib_lng_btn_Delete));
}

TProfileSettings TSyncPage::NewSettings() const { return NewProfileSettings(TBackupClass::bcSync); }

void TSyncPage::Fill(const TProfileSettings& settings) {
    // settings must hold a TSyncSettings; std::get throws for any other kind.
    const TSyncSettings& s = std::get<TSyncSettings>(settings);
    edtSyncTitle->setText(s.nTitle);
    chkSyncAutoMode->setChecked(s.nAutoMode);
    (s.nCheckSizeAndDate ? rbCompareTimeSize : rbCompareSize)->setChecked(true);
    chkKeepMetadata->setChecked(s.nKeepMetadata);
    (s.nDeleteToRecycle ? rbSyncDelRecycle : rbSyncDelPermanent)->setChecked(true);
    chkSkipHidden->setChecked(s.nSkipHidden);
    chkSkipLarge->setChecked(s.nSkipBigFiles);
    spnBigFileSize->setValue(s.nBigFileSize);
    spnMassDeleteShare->setValue(s.nMassDeleteShare);
    spnMassDeleteMinimum->setValue(s.nMassDeleteMinimum);
    spnMassReplaceShare->setValue(s.nMassReplaceShare);
    lstSyncPairs->clear();
    // Entries are taken two at a time and an odd last one is dropped. A list of 5 gives 2 rows.
    for (qsizetype i = 0; i + 1 < s.nValueList.size(); i += 2)
        AddPairRow(s.nValueList.at(i), s.nValueList.at(i + 1));
    fDisks->Set(s.nDiskSourceID, s.nDiskStorageID);
    // Runs after every value is set, since the enabled states depend on them.
    UpdateEnabled();
}

TProfileSettings TSyncPage::Read() const {
    TSyncSettings s;
    s.nTitle = edtSyncTitle->text();
    s.nAutoMode = chkSyncAutoMode->isChecked();
    s.nCheckSizeAndDate = rbCompareTimeSize->isChecked();
    s.nKeepMetadata = chkKeepMetadata->isChecked();
    s.nDeleteToRecycle = rbSyncDelRecycle->isChecked();
    s.nSkipHidden = chkSkipHidden->isChecked();
    s.nSkipBigFiles = chkSkipLarge->isChecked();
    s.nBigFileSize = spnBigFileSize->value();
    s.nMassDeleteShare = spnMassDeleteShare->value();
    s.nMassDeleteMinimum = spnMassDeleteMinimum->value();
    s.nMassReplaceShare = spnMassReplaceShare->value();
    // Rows are written in list order, each as source then storage, the layout Fill reads back.
    for (int i = 0; i < lstSyncPairs->count(); ++i)
        s.nValueList << lstSyncPairs->item(i)->data(kSourceRole).toString()
                     << lstSyncPairs->item(i)->data(kStorageRole).toString();
    s.nDiskSourceID = fDisks->SourceID();
    s.nDiskStorageID = fDisks->StorageID();
    return s;
}

// Only a pairs check maps to the items page (item 1); every other field falls back to the title on
// the settings page (item 0).
TPageField TSyncPage::FieldOf(TProfileField field) const {
    if (field == TProfileField::SyncPairs)
        return {1, lstSyncPairs};
    return {0, edtSyncTitle};
}

// The number fields the editor checks for range while enabled.
QList<TBoundedSpinBox*> TSyncPage::Numbers() const {
    return {spnBigFileSize, spnMassDeleteShare, spnMassReplaceShare, spnMassDeleteMinimum};
}

void TSyncPage::UpdateEnabled() {
    spnBigFileSize->setEnabled(chkSkipLarge->isChecked());
    // Both shares at 0 turn the guard off, and the least count with it.
    const bool guarded = spnMassDeleteShare->value() > 0 || spnMassReplaceShare->value() > 0;
    spnMassDeleteMinimum->setEnabled(guarded);
    lblMassDeleteMinimum->setEnabled(guarded);
    // Edit needs exactly one selected row; Delete needs at least one.
    btnSyncEdit->setEnabled(lstSyncPairs->selectedItems().size() == 1);
    btnSyncDelete->setEnabled(!lstSyncPairs->selectedItems().isEmpty());
    // A volume binding means nothing for folders on several volumes.
    QStringList sources, storages;
    for (int i = 0; i < lstSyncPairs->count(); ++i) {
        sources << lstSyncPairs->item(i)->data(kSourceRole).toString();
        storages << lstSyncPairs->item(i)->data(kStorageRole).toString();
    }
    // Example: sources on two volumes give 2 and disable the source binding. Paths of unknown
    // volume do not count. Disabling keeps the stored identifier as it is.
    fDisks->Source()->setEnabled(VolumeCount(sources) < 2);
    fDisks->Storage()->setEnabled(VolumeCount(storages) < 2);
}

void TSyncPage::AddPairRow(const QString& source, const QString& storage) {
    // The display text puts source and storage on two lines; the exact strings stay in the data
    // roles.
    auto* item = new QListWidgetItem(source + QLatin1Char('\n') + storage, lstSyncPairs);
    item->setIcon(lstSyncPairs->style()->standardIcon(QStyle::SP_DirIcon));
    item->setData(kSourceRole, source);
    item->setData(kStorageRole, storage);
}

// The field watchers do not see list edits, so Changed is sent here. The volume counts and buttons
// are then updated.
void TSyncPage::PairsChanged() {
    emit Changed();
    UpdateEnabled();
}

void TSyncPage::AddPair() {
    const TFolderPair pair = ChooseTwoFolders(QString(), QString(), pgSyncPairs->window());
    // An empty source means the two-folder dialog was cancelled.
    if (pair.Source.isEmpty())
        return;
    AddPairRow(pair.Source, pair.Storage);
    // Earlier selections are cleared and the new last row becomes current.
    lstSyncPairs->clearSelection();
    lstSyncPairs->setCurrentRow(lstSyncPairs->count() - 1);
    PairsChanged();
}

void TSyncPage::EditPair() {
    const QList<QListWidgetItem*> selected = lstSyncPairs->selectedItems();
    if (selected.size() != 1)
        return;
    QListWidgetItem* item = selected.front();
    const TFolderPair pair = ChooseTwoFolders(item->data(kSourceRole).toString(), item->data(kStorageRole).toString(),
                                              pgSyncPairs->window());
    if (pair.Source.isEmpty())
        return;
    // The same item is rewritten, so the pair keeps its place in the list.
    item->setData(kSourceRole, pair.Source);
    item->setData(kStorageRole, pair.Storage);
    item->setText(pair.Source + QLatin1Char('\n') + pair.Storage);
    PairsChanged();
}

void TSyncPage::DeletePairs() {
    const QList<QListWidgetItem*> selected = lstSyncPairs->selectedItems();
    if (selected.isEmpty())
        return;
    // The selection was copied first; deleting the items takes them out of the list.
    qDeleteAll(selected);
    PairsChanged();
}
