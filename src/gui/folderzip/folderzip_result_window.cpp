/*
 * Shows a folder archiving profile's subfolder elements through TFolderZipResultModel. A bottom
 * panel describes the current row, and one context menu, pmVDT, serves both the list and that
 * panel. Menu actions are reached by object name through Item, so the names used in BuildMenu,
 * SetLanguageToForm and UpdatePopup must match. Commands turn the selected rows into folder names,
 * and into full paths under the profile's source folder. Moving, deleting and changing an
 * element's exclusion first require the profile to be idle.
 */
#include "gui/folderzip/folderzip_result_window.h"

#include "app/app_context.h"
#include "app/file_operation.h"
#include "app/result_commands.h"
#include "app/window_commands.h"
#include "gui/folderzip/folderzip_result_delegate.h"
#include "gui/folderzip/folderzip_result_model.h"
#include "gui/images/result_images.h"
#include "gui/ui/result_bottom_panel.h"
#include "gui/ui/result_list_view.h"
#include "gui/ui/standard_dialogs.h"
#include "gui/util/clipboard.h"
#include "gui/util/file_manager.h"
#include "gui/util/file_operation_dialog.h"
#include "gui/util/pickers.h"
#include "lang/language.h"
#include "profiles/task_texts.h"
#include "sync/sync_copy.h"
#include "util/path_delim.h"

#include <QEvent>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

namespace {

const QPoint kIconPosition{16, 8};

QString Text(Lng key) { return LngText(key); }

// An empty folder stays empty so callers can still test for it; a folder already ending in
// kPathDelim is returned unchanged.
QString WithTrailingDelim(const QString& folder) {
    return folder.isEmpty() || folder.endsWith(kPathDelim) ? folder : folder + kPathDelim;
}

// Strips trailing delimiters but keeps at least one character, so a root made of a lone delimiter
// stays checkable; an empty path counts as missing.
bool FolderExists(const QString& folder) {
    QString path = folder;
    while (path.size() > 1 && path.endsWith(kPathDelim))
        path.chop(1);
    return !path.isEmpty() && EntryExists(path, true);
}

// The same folder, written alike but for letter case, or reached through links.
bool SameFolder(const QString& a, const QString& b) {
    // First a case-insensitive text comparison with trailing delimiters made alike, then canonical
    // paths. A missing entry has an empty canonical path, so two missing folders never match.
    if (WithTrailingDelim(a).compare(WithTrailingDelim(b), Qt::CaseInsensitive) == 0)
        return true;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

TfrmFolderZipResult::TfrmFolderZipResult(TAppContext& context, const QString& uid)
    : TResultWindowBase(context, uid, QAbstractItemView::ExtendedSelection, kIconPosition, {kWidth, kHeight},
                        {kMinWidth, kMinHeight}) {
    setObjectName(QStringLiteral("frmFolderZipResult"));
    // The model starts from the current rows and then follows the engine's events; the window owns
    // it.
    fModel = new TFolderZipResultModel(context.Events(), uid, FolderZipResultRows(context, uid), this);
    fList->setModel(fModel);
    fList->setItemDelegate(new TFolderZipResultDelegate(fList));
    fBottom->SetIcon(ResultPixmap(EResultImage::Folder, 16, devicePixelRatioF()));
    BuildMenu();
    // The bottom panel opens the same menu as a right click on the list.
    fBottom->SetPopupMenu(pmVDT);
    SetLanguageToForm();
    // The panel is refreshed whenever the selection, the current row or the current row's data can
    // have changed.
    connect(fList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmFolderZipResult::UpdateBottomPanel);
    connect(fList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmFolderZipResult::UpdateBottomPanel);
    connect(fModel, &QAbstractItemModel::rowsRemoved, this, &TfrmFolderZipResult::UpdateBottomPanel);
    connect(fModel, &QAbstractItemModel::dataChanged, this, &TfrmFolderZipResult::UpdateBottomPanel);
    connect(fList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        pmVDT->popup(fList->viewport()->mapToGlobal(pos));
    });
    // Enabled and checked states are worked out just before the menu appears.
    connect(pmVDT, &QMenu::aboutToShow, this, &TfrmFolderZipResult::UpdatePopup);
}

TfrmFolderZipResult::~TfrmFolderZipResult() = default;

// The caption stays empty here; SetLanguageToForm finds the action by its name and sets it.
QAction* TfrmFolderZipResult::AddItem(QMenu* menu, const char* name, void (TfrmFolderZipResult::*command)()) {
    QAction* action = menu->addAction(QString(), this, command);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

void TfrmFolderZipResult::BuildMenu() {
    pmVDT = new QMenu(this);
    pmVDT->setObjectName(QStringLiteral("pmVDT"));
    // The submenu object is named name + "Menu" and its action gets the bare name, which is what
    // Item looks up for captions and enabling.
    const auto submenu = [this](const char* name) {
        auto* menu = new QMenu(pmVDT);
        menu->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
        pmVDT->addMenu(menu)->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    fProfileMenu = submenu("miProfile");
    AddItem(fProfileMenu, "miExecute", &TfrmFolderZipResult::CmdExecute);
    AddItem(fProfileMenu, "miAnalyse", &TfrmFolderZipResult::CmdAnalyse);
    fProfileMenu->addSeparator();
    AddItem(fProfileMenu, "miForceExecute", &TfrmFolderZipResult::CmdForceExecute);
    fProfileMenu->addSeparator();
    AddItem(fProfileMenu, "miOpenSourceFolder", &TfrmFolderZipResult::CmdOpenSourceFolder);
    AddItem(fProfileMenu, "miOpenSaveFolder", &TfrmFolderZipResult::CmdOpenSaveFolder);
    fProfileMenu->addSeparator();
    // The history and restore actions come from the base window and are captioned on their own at
    // the start of SetLanguageToForm.
    fProfileMenu->addAction(HistoryItem());
    fProfileMenu->addAction(RestoreItem());
    pmVDT->addSeparator();
    // The check mark shows whether the first selected row is excluded; UpdatePopup sets it.
    AddItem(pmVDT, "miExcludeElement", &TfrmFolderZipResult::CmdExcludeElement)->setCheckable(true);
    AddItem(pmVDT, "miShowInExplorer", &TfrmFolderZipResult::CmdShowInExplorer);
    pmVDT->addSeparator();
    fClipboardMenu = submenu("miClipboard");
    AddItem(fClipboardMenu, "miCopyElements", &TfrmFolderZipResult::CmdCopyElements);
    AddItem(fClipboardMenu, "miCutElements", &TfrmFolderZipResult::CmdCutElements);
    fElementsMenu = submenu("miElements");
    AddItem(fElementsMenu, "miCopyTo", &TfrmFolderZipResult::CmdCopyTo);
    AddItem(fElementsMenu, "miMoveTo", &TfrmFolderZipResult::CmdMoveTo);
    fElementsMenu->addSeparator();
    AddItem(fElementsMenu, "miDelete", &TfrmFolderZipResult::CmdDelete);
}

QAction* TfrmFolderZipResult::Item(const QString& name) const {
    // findChildren searches recursively, so it also finds actions inside the submenus, which are
    // children of pmVDT; an unknown name gives null.
    for (QAction* action : pmVDT->findChildren<QAction*>())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void TfrmFolderZipResult::SetLanguageToForm() {
    HistoryItem()->setText(Text(Lng::lng_History_miHistory));
    RestoreItem()->setText(Text(Lng::lng_Restore_miRestore));
    // Each name here must match one given in BuildMenu, or its action keeps an empty caption.
    const std::pair<const char*, Lng> captions[] = {
        {"miProfile", Lng::lib_lng_btn_Profile},
        {"miExecute", Lng::lng_MF_miRunTask},
        {"miAnalyse", Lng::lng_MF_miAnalysis},
        {"miForceExecute", Lng::lng_FolderZipResultForm_miForceZip},
        {"miOpenSourceFolder", Lng::lng_Global_OpenSourceFolder},
        {"miOpenSaveFolder", Lng::lng_Global_OpenSaveFolder},
        {"miExcludeElement", Lng::lng_FolderZipResultForm_miExcludeFolder},
        {"miShowInExplorer", Lng::lib_lng_btn_ShowInExplorer},
        {"miClipboard", Lng::lib_lng_Global_Clipboard},
        {"miCopyElements", Lng::lib_lng_btn_Copy},
        {"miCutElements", Lng::lib_lng_btn_Cut},
        {"miElements", Lng::lib_lng_btn_Elements},
        {"miCopyTo", Lng::lib_lng_btn_CopyElementsTo},
        {"miMoveTo", Lng::lib_lng_btn_MoveElementsTo},
        {"miDelete", Lng::lib_lng_btn_Delete},
    };
    for (const auto& [name, key] : captions)
        if (QAction* action = Item(QString::fromLatin1(name)))
            action->setText(Text(key));
    // The panel speaks the new language too, for the row selected now.
    UpdateBottomPanel();
}

void TfrmFolderZipResult::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        SetLanguageToForm();
}

QList<int> TfrmFolderZipResult::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : fList->selectionModel()->selectedRows())
        rows << index.row();
    // Sorted so that first() is the topmost selected row, the one UpdatePopup and
    // CmdExcludeElement read.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList TfrmFolderZipResult::SelectedNames() const {
    QStringList names;
    for (int row : SelectedRows())
        names << fModel->Row(row).Folder;
    return names;
}

QString TfrmFolderZipResult::SourceFolder() const {
    const std::optional<TFolderZipFolders> folders = FolderZipFolders(fContext, fUID);
    // An unknown profile gives an empty string; otherwise the folder ends in a delimiter so names
    // can be appended directly.
    return folders ? WithTrailingDelim(folders->Source) : QString();
}

QStringList TfrmFolderZipResult::ExistingSelectedFolders() const {
    const QString source = SourceFolder();
    QStringList paths;
    if (source.isEmpty())
        return paths;
    // Only folders that exist now are kept; the others are dropped without a word, and with no
    // source the list is empty.
    for (const QString& name : SelectedNames())
        if (FolderExists(source + name))
            paths << source + name;
    return paths;
}

void TfrmFolderZipResult::UpdateBottomPanel() {
    const QModelIndex current = fList->currentIndex();
    // A current row that is not selected, e.g. after deselecting it with Ctrl-click, counts as no
    // selection.
    if (!current.isValid() || !fList->selectionModel()->isSelected(current)) {
        fBottom->SetTexts(Text(Lng::lng_Global_NotSelected),
                          FillPlaceholder(Text(Lng::lng_Global_LastChange), QLatin1StringView("%s"),
                                          Text(Lng::lng_Global_NoTime)));
        return;
    }
    const TFolderZipRow& row = fModel->Row(current.row());
    fBottom->SetTexts(row.Folder, row.ModifiedText);
}

void TfrmFolderZipResult::UpdatePopup() {
    const QList<int> selected = SelectedRows();
    const bool any = !selected.isEmpty();
    // Showing in the file manager needs exactly one row; the clipboard, elements and force items
    // need at least one.
    Item(QStringLiteral("miShowInExplorer"))->setEnabled(selected.size() == 1);
    for (const char* name : {"miClipboard", "miElements", "miForceExecute"})
        Item(QString::fromLatin1(name))->setEnabled(any);
    QAction* exclude = Item(QStringLiteral("miExcludeElement"));
    exclude->setEnabled(any);
    exclude->setChecked(any && fModel->Row(selected.first()).Disabled);
}

void TfrmFolderZipResult::Warn(const QString& text) {
    MessageQuestion(Text(Lng::lib_lng_Dlg_Title_Warning), text, mqOk, this);
}

bool TfrmFolderZipResult::ProfileIdle() {
    // When the profile cannot be changed now, the user is warned and the caller stops.
    if (IsProfileChangeable(fContext, fUID))
        return true;
    Warn(Text(Lng::lng_Dialog_ActiveTaskCantSave));
    return false;
}

// The flag is false to run the profile and true to analyse it only.
void TfrmFolderZipResult::CmdExecute() { RunProfile(fContext, fUID, false); }

void TfrmFolderZipResult::CmdAnalyse() { RunProfile(fContext, fUID, true); }

// Forces archiving of the selected elements only, passed by name.
void TfrmFolderZipResult::CmdForceExecute() { ForceFolderZip(fContext, fUID, SelectedNames()); }

void TfrmFolderZipResult::CmdOpenSourceFolder() {
    const std::optional<TFolderZipFolders> folders = FolderZipFolders(fContext, fUID);
    if (!folders)
        return;
    // Opens the folder only if it exists; otherwise the user gets the directory-not-found warning.
    if (FolderExists(folders->Source))
        OpenFolderInFileManager(folders->Source);
    else
        Warn(Text(Lng::lib_lng_Dlg_Text_DirectoryNotFound));
}

void TfrmFolderZipResult::CmdOpenSaveFolder() {
    const std::optional<TFolderZipFolders> folders = FolderZipFolders(fContext, fUID);
    if (!folders)
        return;
    // Same as the source folder command, for the storage folder.
    if (FolderExists(folders->Storage))
        OpenFolderInFileManager(folders->Storage);
    else
        Warn(Text(Lng::lib_lng_Dlg_Text_DirectoryNotFound));
}

void TfrmFolderZipResult::CmdExcludeElement() {
    const QList<int> selected = SelectedRows();
    // ProfileIdle has already warned when it returns false.
    if (selected.isEmpty() || !ProfileIdle())
        return;
    // The mark the item showed before the click says which way it goes.
    const bool wasExcluded = fModel->Row(selected.first()).Disabled;
    // Every selected element gets the same new value; e.g. a first row excluded and a second
    // included both end up included.
    SetFolderZipExcluded(fContext, fUID, SelectedNames(), !wasExcluded);
}

void TfrmFolderZipResult::CmdShowInExplorer() {
    const QStringList names = SelectedNames();
    if (names.isEmpty())
        return;
    // Only the first selected name is shown, matching the menu item's single-row rule.
    const QString path = SourceFolder() + names.first();
    if (FolderExists(path))
        ShowItemInFileManager(path);
    else
        Warn(Text(Lng::lib_lng_Dlg_Text_DirectoryNotFound));
}

void TfrmFolderZipResult::CmdCopyElements() {
    const QStringList paths = ExistingSelectedFolders();
    // false puts the folders on the clipboard as a copy; the cut command passes true.
    if (!paths.isEmpty())
        CopyFilesToClipboard(paths, false);
}

void TfrmFolderZipResult::CmdCutElements() {
    const QStringList paths = ExistingSelectedFolders();
    if (!paths.isEmpty())
        CopyFilesToClipboard(paths, true);
}

void TfrmFolderZipResult::TransferTo(bool move) {
    // Copying needs no idle check, but moving takes folders out of the source, so it does.
    if (SelectedRows().isEmpty() || (move && !ProfileIdle()))
        return;
    const QString destination = ChooseFolder(QString(), this);
    // The profile may have started while the folder was being chosen.
    if (destination.isEmpty() || (move && !ProfileIdle()))
        return;
    // A destination equal to the source folder is refused with a warning.
    if (SameFolder(destination, SourceFolder())) {
        Warn(Text(Lng::lib_lng_Dlg_Text_InvalidFolder));
        return;
    }
    const QStringList items = ExistingSelectedFolders();
    // Folders missing by now are skipped, and if none are left nothing runs.
    if (!items.isEmpty())
        RunFileOperation(move ? TFileOperationKind::Move : TFileOperationKind::Copy, items, destination, this);
}

void TfrmFolderZipResult::CmdCopyTo() { TransferTo(false); }

void TfrmFolderZipResult::CmdMoveTo() { TransferTo(true); }

void TfrmFolderZipResult::CmdDelete() {
    if (SelectedRows().isEmpty() || !ProfileIdle())
        return;
    const QStringList items = ExistingSelectedFolders();
    // Deletion goes to the trash through the same file operation, which needs no destination.
    if (!items.isEmpty())
        RunFileOperation(TFileOperationKind::Trash, items, QString(), this);
}
