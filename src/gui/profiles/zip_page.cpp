/*
 * Builds and drives the archive profile pages: a settings page (title, file-name template, target
 * folder, remote access, password and encryption, compression, versions, split size and disk ids)
 * and a list page of files and folders to pack. Fill copies a TZip_Settings into the widgets, and
 * Read builds a fresh one from them; the list is stored in nValueList as flat pairs of a "1"/"0"
 * folder flag and a path. Edits emit Changed, and UpdateEnabled works out again which controls are
 * enabled after toggles, selection changes or list changes. Items come from pickers or
 * drag-and-drop through AddPaths, which skips missing and duplicate paths and keeps folders ahead
 * of files. Applied records the versions value for NewSettings and clears the typed password.
 */
#include "gui/profiles/zip_page.h"

#include "app/new_profile_settings.h"
#include "gui/ui/standard_dialogs.h"
#include "gui/profiles/encryption_choice.h"
#include "gui/profiles/remote_access_fields.h"
#include "gui/util/bounded_spin_box.h"
#include "gui/util/clipboard.h"
#include "gui/util/folder_edit.h"
#include "gui/util/pickers.h"
#include "lang/language.h"
#include "util/path_compare.h"
#include "util/path_delim.h"
#include "util/string_lists.h"
#include "zip/zip_names.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// This item data role holds whether an entry is a folder. Read writes it out as "1" or "0", and
// Fill reads it back from that string.
constexpr int kIsFolderRole = Qt::UserRole + 2;

// The placeholders of the file-name template menu: item, text, placeholder.
struct TPlaceholderItem {
    // Object name of the menu action, which SetMenuTexts uses to find the action again when it
    // sets its text.
    const char* Name;
    Lng Text;
    // The text inserted into the file name, which is also shown after a tab in the menu item.
    const char* Placeholder;
};
constexpr TPlaceholderItem kDateItems[] = {{"miFullDate", Lng::lng_MenuItem_FullDate, "%Y-%M-%D"},
                                           {"miYear", Lng::lng_MenuItem_DateYear, "%Y"},
                                           {"miMonth", Lng::lng_MenuItem_DateMonth, "%M"},
                                           {"miDay", Lng::lng_MenuItem_DateDay, "%D"}};
constexpr TPlaceholderItem kTimeItems[] = {{"miFullTime", Lng::lng_MenuItem_FullTime, "%H-%N-%S"},
                                           {"miHour", Lng::lng_MenuItem_TimeHour, "%H"},
                                           {"miMinute", Lng::lng_MenuItem_TimeMin, "%N"},
                                           {"miSecond", Lng::lng_MenuItem_TimeSec, "%S"}};

// Builds a list item with the style's standard folder or file icon and stores the folder flag on
// it; the item has no list until the caller inserts it.
QListWidgetItem* NewElementItem(const QString& path, bool isFolder, const QStyle* style) {
    auto* item = new QListWidgetItem(style->standardIcon(isFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon), path);
    item->setData(kIsFolderRole, isFolder);
    return item;
}

} // namespace

// The file-name field button only reads mnuFilename when it is clicked, so the menu can be built
// after the settings page.
TZipPage::TZipPage(QWidget* window) : TProfileKindPage(window) {
    BuildSettings(window);
    BuildFilenameMenu(window);
    BuildElements(window);
}

TZipPage::~TZipPage() = default;

void TZipPage::BuildSettings(QWidget* window) {
    // The page is parented to the window, and Qt deletes child widgets with their parent, which is
    // why the destructor is defaulted.
    auto* page = pgZip = new QWidget(window);
    page->setObjectName(QStringLiteral("pgZip"));
    auto* grid = new QGridLayout(page);
    int row = 0;
    // Puts a label in column 0 and its editor across columns 1 to 3, then moves to the next row;
    // for example at row 0 the editor spans (0,1) to (0,3) and row becomes 1.
    const auto field = [grid, &row](QLabel* label, QWidget* edit) {
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1, 1, 3);
    };
    lblZipTitle = new QLabel(page);
    edtZipTitle = NewEdit("edtZipTitle", page);
    // The edit and its paste button use the same length limit, so a pasted title cannot exceed
    // what can be typed.
    edtZipTitle->setMaxLength(TZip_Settings::kMaxTitleLength);
    AddPasteButton(edtZipTitle, TZip_Settings::kMaxTitleLength);
    field(lblZipTitle, edtZipTitle);
    lblZipFilename = new QLabel(page);
    edtZipFilename = NewEdit("edtZipFilename", page);
    // Opens the placeholder menu just under the edit, 20 pixels in from its right edge, mapped to
    // screen coordinates.
    AddFieldButton(edtZipFilename, false, QStringLiteral("menu"), [this] {
        mnuFilename->popup(edtZipFilename->mapToGlobal(QPoint(edtZipFilename->width() - 20, edtZipFilename->height())));
    });
    field(lblZipFilename, edtZipFilename);
    lblZipFolder = new QLabel(page);
    edtZipFolder = NewEdit("edtZipFolder", page);
    AddFolderButton(edtZipFolder);
    field(lblZipFolder, edtZipFolder);
    // The remote fields are tied to the folder edit, and AddToGrid moves the shared row past the
    // rows it adds.
    fRemote = new TRemoteAccessFields(QStringLiteral("Zip"), edtZipFolder, page);
    fRemote->AddToGrid(grid, row, 3);
    lblZipPassword = new QLabel(page);
    fPassword = new TPasswordField("edtZipPassword", page);
    field(lblZipPassword, fPassword->Edit());
    fEncryption = new TEncryptionChoice(QStringLiteral("Zip"), page);
    fEncryption->AddToGrid(grid, row, 3);
    // Forwards encryption changes as the page's own Changed signal.
    connect(fEncryption, &TEncryptionChoice::Changed, this, &TProfileKindPage::Changed);

    lblZipCompression = new QLabel(page);
    spnZipCompression = new TBoundedSpinBox(TZip_Settings::kMinCompression, TZip_Settings::kMaxCompression, page);
    spnZipCompression->setObjectName(QStringLiteral("spnZipCompression"));
    grid->addWidget(lblZipCompression, row, 0);
    grid->addWidget(spnZipCompression, row++, 1);
    chkZipVerify = new QCheckBox(page);
    chkZipVerify->setObjectName(QStringLiteral("chkZipVerify"));
    grid->addWidget(chkZipVerify, row++, 1, 1, 3);

    // BuildVersions reads pgZip, so it must run after pgZip is assigned above.
    BuildVersions(grid, row);

    lblZipDisks = NewHeader(page);
    grid->addWidget(lblZipDisks, row++, 0, 1, 4);
    lblZipDiskSource = new QLabel(page);
    lblZipDiskStorage = new QLabel(page);
    // Any change to either disk id field marks the profile as changed.
    fDisks = new TDiskFields("edtZipDiskSource", "edtZipDiskStorage", page, [this] { emit Changed(); });
    field(lblZipDiskSource, fDisks->Source());
    field(lblZipDiskStorage, fDisks->Storage());
    lblZipDisksHint = new QLabel(page);
    lblZipDisksHint->setWordWrap(true);
    grid->addWidget(lblZipDisksHint, row++, 1, 1, 3);
    // Only column 3 stretches, so the label column keeps its natural width; the row stretch after
    // the last row keeps the fields at the top.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row, 1);
}

// The versions kept and the split into parts.
void TZipPage::BuildVersions(QGridLayout* grid, int& row) {
    QWidget* page = pgZip;
    lblVersions = NewHeader(page);
    grid->addWidget(lblVersions, row++, 0, 1, 4);
    chkUseVersion = new QCheckBox(page);
    chkUseVersion->setObjectName(QStringLiteral("chkUseVersion"));
    grid->addWidget(chkUseVersion, row++, 1, 1, 3);
    rbItemsCount = new QRadioButton(page);
    rbItemsCount->setObjectName(QStringLiteral("rbItemsCount"));
    rbItemsDays = new QRadioButton(page);
    rbItemsDays->setObjectName(QStringLiteral("rbItemsDays"));
    // The group makes the count and days choices exclusive, and Fill always checks one of them.
    auto* versions = new QButtonGroup(page);
    versions->addButton(rbItemsCount);
    versions->addButton(rbItemsDays);
    // Holds either a count or a number of days, depending on the radio button; it is bounded by
    // kMinVersions and kMaxVersions.
    spnVersions = new TBoundedSpinBox(TZip_Settings::kMinVersions, TZip_Settings::kMaxVersions, page);
    spnVersions->setObjectName(QStringLiteral("spnVersions"));
    grid->addWidget(rbItemsCount, row, 1);
    grid->addWidget(spnVersions, row++, 2);
    grid->addWidget(rbItemsDays, row++, 1);
    // Enables or disables the version controls to match the box.
    connect(chkUseVersion, &QCheckBox::toggled, this, &TZipPage::UpdateEnabled);

    chkZipSpan = new QCheckBox(page);
    chkZipSpan->setObjectName(QStringLiteral("chkZipSpan"));
    // Size of each split part, bounded by kMinSpanSize and kMaxSpanSize and only enabled while
    // chkZipSpan is checked.
    spnZipSpan = new TBoundedSpinBox(TZip_Settings::kMinSpanSize, TZip_Settings::kMaxSpanSize, page);
    spnZipSpan->setObjectName(QStringLiteral("spnZipSpan"));
    grid->addWidget(chkZipSpan, row, 1);
    grid->addWidget(spnZipSpan, row++, 2);
    connect(chkZipSpan, &QCheckBox::toggled, this, &TZipPage::UpdateEnabled);
}

void TZipPage::BuildFilenameMenu(QWidget* window) {
    mnuFilename = new QMenu(window);
    mnuFilename->setObjectName(QStringLiteral("mnuFilename"));
    // The generic lambda accepts either placeholder array. Submenus and actions start with empty
    // text, and SetMenuTexts fills it in later.
    const auto submenu = [this](const char* name, const auto& items) {
        QMenu* menu = mnuFilename->addMenu(QString());
        menu->setObjectName(QString::fromLatin1(name));
        for (const TPlaceholderItem& item : items) {
            QAction* action = menu->addAction(QString());
            action->setObjectName(QString::fromLatin1(item.Name));
            const QString text = QString::fromLatin1(item.Placeholder);
            // Captures the placeholder text by value, so each action inserts its own placeholder.
            connect(action, &QAction::triggered, this, [this, text] { InsertPlaceholder(text); });
            // The whole date or time first, then its parts.
            if (&item == &items[0])
                menu->addSeparator();
        }
    };
    submenu("mnuDate", kDateItems);
    submenu("mnuTime", kTimeItems);
    mnuFilename->addSeparator();
    QAction* paste = mnuFilename->addAction(QString());
    paste->setObjectName(QStringLiteral("miPaste"));
    connect(paste, &QAction::triggered, this, [this] {
        // Replaces the whole file name with the clipboard text rather than inserting it at the
        // cursor.
        edtZipFilename->setText(ClipboardText(90));
        emit Changed();
    });
    QAction* result = mnuFilename->addAction(QString());
    result->setObjectName(QStringLiteral("miShowResult"));
    connect(result, &QAction::triggered, this, &TZipPage::ShowFilenameResult);
}

void TZipPage::BuildElements(QWidget* window) {
    // The Buttons entries follow the order of the names passed in, so indices 0 to 3 below map to
    // add folder, add files, edit and delete.
    const TListPage made = NewListPage(window, "pgZipElements", "lstZipElements",
                                       {"btnZipAddFolder", "btnZipAddFiles", "btnZipEdit", "btnZipDelete"});
    pgZipElements = made.Page;
    lstZipElements = made.List;
    lstZipElements->setAcceptDrops(true);
    // Drop events are delivered to the viewport, which is why the viewport also accepts drops and
    // is the object watched by eventFilter.
    lstZipElements->viewport()->setAcceptDrops(true);
    lstZipElements->setDragDropMode(QAbstractItemView::DropOnly);
    lstZipElements->viewport()->installEventFilter(this);
    btnZipAddFolder = made.Buttons[0];
    btnZipAddFiles = made.Buttons[1];
    btnZipEdit = made.Buttons[2];
    btnZipDelete = made.Buttons[3];
    connect(btnZipAddFolder, &QPushButton::clicked, this, &TZipPage::AddFolder);
    connect(btnZipAddFiles, &QPushButton::clicked, this, &TZipPage::AddFiles);
    connect(btnZipEdit, &QPushButton::clicked, this, &TZipPage::EditElement);
    connect(btnZipDelete, &QPushButton::clicked, this, &TZipPage::DeleteElements);
    connect(lstZipElements, &QListWidget::itemDoubleClicked, this, &TZipPage::EditElement);
    // Selection changes turn the Edit and Delete buttons on or off.
    connect(lstZipElements, &QListWidget::itemSelectionChanged, this, &TZipPage::UpdateEnabled);
}

void TZipPage::SetTexts() {
    const auto t = [](Lng key) { return LngText(key); };
    lblZipTitle->setText(t(Lng::lib_lng_Edit_Title));
    lblZipFilename->setText(t(Lng::lib_lng_Edit_Filename));
    lblZipFolder->setText(t(Lng::lib_lng_Edit_Folder));
    lblZipPassword->setText(t(Lng::lib_lng_Edit_Password));
    fRemote->SetTexts();
    fEncryption->SetLanguage();
    lblZipCompression->setText(t(Lng::lng_Edit_CompressionLevel) + QLatin1Char(':'));
    chkZipVerify->setText(t(Lng::lng_SetF_chkVerifyArchive));
    lblVersions->setText(t(Lng::lng_SetF_lnkVersions));
    chkUseVersion->setText(t(Lng::lng_SetF_chkUseVersion));
    rbItemsCount->setText(t(Lng::lng_SetF_rbItemsCount));
    rbItemsDays->setText(t(Lng::lng_SetF_rbItemsDays));
    chkZipSpan->setText(t(Lng::lng_SetF_txtSpanZip));
    lblZipDisks->setText(t(Lng::lng_SetF_lblUseDisksID));
    lblZipDiskSource->setText(t(Lng::lib_lng_Edit_SourceDisk));
    lblZipDiskStorage->setText(t(Lng::lib_lng_Edit_StorageDisk));
    lblZipDisksHint->setText(t(Lng::lng_SetF_txtUseDisksID));
    fDisks->ShowTexts();
    btnZipAddFolder->setText(t(Lng::lib_lng_btn_AddFolder));
    btnZipAddFiles->setText(t(Lng::lib_lng_btn_AddFiles));
    btnZipEdit->setText(t(Lng::lib_lng_btn_Edit));
    btnZipDelete->setText(t(Lng::lib_lng_btn_Delete));
    // Relabels the menu last, so its texts follow the same language as the labels.
    SetMenuTexts();
}

// Finds the submenus and actions by the object names given in BuildFilenameMenu, and skips any
// name that is not found. The text after the tab shows in the menu's shortcut column, for example
// the year label followed by %Y.
void TZipPage::SetMenuTexts() {
    if (QMenu* date = mnuFilename->findChild<QMenu*>(QStringLiteral("mnuDate")))
        date->setTitle(LngText(Lng::lng_MenuItem_Date));
    if (QMenu* time = mnuFilename->findChild<QMenu*>(QStringLiteral("mnuTime")))
        time->setTitle(LngText(Lng::lng_MenuItem_Time));
    for (const auto* items : {&kDateItems, &kTimeItems})
        for (const TPlaceholderItem& item : *items)
            if (QAction* a = mnuFilename->findChild<QAction*>(QString::fromLatin1(item.Name)))
                a->setText(LngText(item.Text) + QStringLiteral("\t") + QString::fromLatin1(item.Placeholder));
    if (QAction* a = mnuFilename->findChild<QAction*>(QStringLiteral("miPaste")))
        a->setText(LngText(Lng::lng_MenuItem_Paste));
    if (QAction* a = mnuFilename->findChild<QAction*>(QStringLiteral("miShowResult")))
        a->setText(LngText(Lng::lng_MenuItem_ShowResult));
}

// Starts from the default archive settings but carries over the versions value from the last
// applied profile.
TProfileSettings TZipPage::NewSettings() const {
    TProfileSettings settings = NewProfileSettings(TBackupClass::bcZip);
    std::get<TZip_Settings>(settings).nVersionsValue = fLastVersionsValue;
    return settings;
}

void TZipPage::Fill(const TProfileSettings& settings) {
    // std::get throws std::bad_variant_access if the settings hold another kind of profile.
    const TZip_Settings& s = std::get<TZip_Settings>(settings);
    edtZipTitle->setText(s.nTitle);
    edtZipFilename->setText(s.nFilename);
    edtZipFolder->setText(s.nFolder);
    fRemote->Fill(s);
    // Passes only whether a password is stored, not the password text.
    fPassword->Show(!s.nPassword.isEmpty());
    fEncryption->Show(s.nPassword, s.nEncryptionMethod, fPasswordPlace);
    spnZipCompression->setValue(s.nCompression);
    chkZipVerify->setChecked(s.nVerifyArchive);
    chkUseVersion->setChecked(s.nUseVersions);
    (s.nItemsVersions ? rbItemsCount : rbItemsDays)->setChecked(true);
    spnVersions->setValue(s.nVersionsValue);
    chkZipSpan->setChecked(s.nSpanEn);
    spnZipSpan->setValue(s.nSpanValue);
    lstZipElements->clear();
    // Reads the flat pairs: an even index holds the flag and the odd index after it the path. The
    // i + 1 bound drops a trailing unpaired entry. For example, {"1","C:\\A\\","0","C:\\b.txt"}
    // gives folder A and then file b.txt. Any flag other than "1" means a file.
    for (qsizetype i = 0; i + 1 < s.nValueList.size(); i += 2)
        lstZipElements->addItem(NewElementItem(s.nValueList.at(i + 1), s.nValueList.at(i) == QLatin1String("1"),
                                               lstZipElements->style()));
    fDisks->Set(s.nDiskSourceID, s.nDiskStorageID);
    // Setting a checkbox to its current state emits no toggled signal, and filling the list
    // triggers nothing, so the enabled states are synced once here.
    UpdateEnabled();
}

TProfileSettings TZipPage::Read() const {
    TZip_Settings s;
    s.nTitle = edtZipTitle->text();
    // The file name is trimmed, but the title is kept exactly as typed.
    s.nFilename = edtZipFilename->text().trimmed();
    s.nFolder = TypedFolder(edtZipFolder->text());
    fRemote->Read(s);
    s.nCompression = spnZipCompression->value();
    s.nVerifyArchive = chkZipVerify->isChecked();
    s.nUseVersions = chkUseVersion->isChecked();
    s.nItemsVersions = rbItemsCount->isChecked();
    s.nVersionsValue = spnVersions->value();
    s.nSpanEn = chkZipSpan->isChecked();
    s.nSpanValue = spnZipSpan->value();
    // Passes on both the modified flag and the typed text, which Applied later clears from the
    // field.
    s.nPasswordModified = fPassword->Modified();
    s.nPassword = fPassword->Typed();
    s.nEncryptionMethod = fEncryption->Method();
    // Writes the pairs in list order, so folders stay ahead of files as AddPath placed them.
    for (int i = 0; i < lstZipElements->count(); ++i) {
        const QListWidgetItem* item = lstZipElements->item(i);
        s.nValueList << (item->data(kIsFolderRole).toBool() ? QStringLiteral("1") : QStringLiteral("0")) << item->text();
    }
    s.nDiskSourceID = fDisks->SourceID();
    s.nDiskStorageID = fDisks->StorageID();
    return s;
}

// Gives the page index and widget for a field: the elements list sits on page 1 and the others on
// page 0. Unknown fields fall back to the title edit.
TPageField TZipPage::FieldOf(TProfileField field) const {
    switch (field) {
    case TProfileField::ZipFolder: return {0, edtZipFolder};
    case TProfileField::ZipFilename: return {0, edtZipFilename};
    case TProfileField::ZipElements: return {1, lstZipElements};
    case TProfileField::S3Endpoint: return {0, fRemote->Endpoint()};
    case TProfileField::S3AccessKey: return {0, fRemote->AccessKey()};
    default: return {0, edtZipTitle};
    }
}

QList<TBoundedSpinBox*> TZipPage::Numbers() const { return {spnZipCompression, spnVersions, spnZipSpan}; }

// Remembers the applied versions value for the next NewSettings call and empties the typed
// password.
void TZipPage::Applied(const TProfileSettings& settings) {
    fLastVersionsValue = std::get<TZip_Settings>(settings).nVersionsValue;
    fPassword->Clear();
    fRemote->Applied();
}

void TZipPage::UpdateEnabled() {
    // The version controls are usable only while versions are enabled.
    rbItemsCount->setEnabled(chkUseVersion->isChecked());
    rbItemsDays->setEnabled(chkUseVersion->isChecked());
    spnVersions->setEnabled(chkUseVersion->isChecked());
    spnZipSpan->setEnabled(chkZipSpan->isChecked());
    // Edit needs exactly one selected item, while Delete works on one or more.
    btnZipEdit->setEnabled(lstZipElements->selectedItems().size() == 1);
    btnZipDelete->setEnabled(!lstZipElements->selectedItems().isEmpty());
    // A volume binding means nothing for items on several volumes.
    QStringList paths;
    for (int i = 0; i < lstZipElements->count(); ++i)
        paths << lstZipElements->item(i)->text();
    // The source disk id is only editable when the listed paths span fewer than two volumes; the
    // storage disk id is always editable.
    fDisks->Source()->setEnabled(VolumeCount(paths) < 2);
    fDisks->Storage()->setEnabled(true);
}

void TZipPage::ElementsChanged() {
    emit Changed();
    UpdateEnabled();
}

// Returns false for a path that does not exist or is already listed (compared with SamePath).
// Folder paths get native separators and a trailing delimiter.
bool TZipPage::AddPath(const QString& rawPath) {
    const QFileInfo info(rawPath);
    if (!info.exists())
        return false;
    const bool isFolder = info.isDir();
    const QString path = isFolder ? IncludeBackslash(QDir::toNativeSeparators(info.absoluteFilePath()))
                                  : QDir::toNativeSeparators(info.absoluteFilePath());
    int lastFolder = -1;
    for (int i = 0; i < lstZipElements->count(); ++i) {
        const QListWidgetItem* item = lstZipElements->item(i);
        if (SamePath(item->text(), path))
            return false;
        if (item->data(kIsFolderRole).toBool())
            lastFolder = i;
    }
    // Folders stay ahead of the files.
    const int row = isFolder ? lastFolder + 1 : lstZipElements->count();
    lstZipElements->insertItem(row, NewElementItem(path, isFolder, lstZipElements->style()));
    // Clearing the selection first leaves only the new item selected.
    lstZipElements->clearSelection();
    lstZipElements->setCurrentRow(row);
    return true;
}

void TZipPage::AddPaths(const QStringList& paths) {
    bool added = false;
    for (const QString& path : paths)
        added = AddPath(path) || added;
    if (added)
        ElementsChanged();
}

void TZipPage::AddFolder() {
    const QString folder = ChooseFolder(QString(), pgZipElements->window());
    // An empty result means the picker was cancelled.
    if (!folder.isEmpty())
        AddPaths({folder});
}

void TZipPage::AddFiles() {
    QStringList files;
    // The callback collects each chosen file; if none are chosen, AddPaths adds nothing.
    ChooseFiles(QString(), {LngText(Lng::lib_lng_FileMask_All)}, [&files](const QString& file) { files << file; },
                pgZipElements->window());
    AddPaths(files);
}

void TZipPage::EditElement() {
    const QList<QListWidgetItem*> selected = lstZipElements->selectedItems();
    if (selected.size() != 1)
        return;
    QListWidgetItem* item = selected.front();
    QWidget* window = pgZipElements->window();
    // The item keeps its folder or file kind, and the picker starts from its current path.
    const QString chosen = item->data(kIsFolderRole).toBool()
                               ? ChooseFolder(item->text(), window)
                               : ChooseFile(item->text(), {LngText(Lng::lib_lng_FileMask_All)}, false, window);
    // A cancelled or unchanged choice leaves the item as it is.
    if (chosen.isEmpty() || chosen == item->text())
        return;
    for (int i = 0; i < lstZipElements->count(); ++i)
        if (lstZipElements->item(i) != item && SamePath(lstZipElements->item(i)->text(), chosen))
            return;
    item->setText(chosen);
    ElementsChanged();
}

void TZipPage::DeleteElements() {
    const QList<QListWidgetItem*> selected = lstZipElements->selectedItems();
    if (selected.isEmpty())
        return;
    // Deleting a QListWidgetItem also removes it from its list widget.
    qDeleteAll(selected);
    ElementsChanged();
}

void TZipPage::InsertPlaceholder(const QString& placeholder) {
    // With no selection, the cursor at the start and some text present, the placeholder is
    // appended: "backup" with %Y gives "backup%Y". Otherwise it is inserted at the cursor,
    // replacing any selection.
    if (!edtZipFilename->hasSelectedText() && edtZipFilename->cursorPosition() == 0 &&
        !edtZipFilename->text().isEmpty())
        edtZipFilename->setText(edtZipFilename->text() + placeholder);
    else
        edtZipFilename->insert(placeholder);
    emit Changed();
}

void TZipPage::ShowFilenameResult() {
    // Shows the file name that the current template expands to, in an OK-only dialog.
    MessageQuestion(LngText(Lng::lng_Dialog_Filename), ExpandNameTemplate(edtZipFilename->text(), QString()), mqOk,
                    pgZip->window());
}

// Files and folders dropped on the list are added as items.
bool TZipPage::eventFilter(QObject* watched, QEvent* event) {
    // Events for any other object go to the base class unchanged.
    if (watched != lstZipElements->viewport())
        return TProfileKindPage::eventFilter(watched, event);
    // Drags are accepted only when they carry URLs; other drags fall through to the base class.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        QStringList paths;
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
        AddPaths(paths);
        // The drop is accepted even when nothing new was added.
        drop->acceptProposedAction();
        return true;
    }
    return TProfileKindPage::eventFilter(watched, event);
}
