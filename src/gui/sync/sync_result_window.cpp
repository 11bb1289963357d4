/*
 * Builds the sync result window on TResultWindowBase. It creates the model from the engine's
 * current rows, installs the row delegate and the context menu, and keeps the bottom panel in step
 * with the selected row. The panel is refreshed on selection change, reset and removal, and on a
 * data change only when the changed range covers the selected row. Every command works on
 * SelectedRow. Exclusion commands go through AddExclusion, then either mark the one row or test
 * all rows again against the profile's full exclusion list. UpdatePopup recomputes the menu's
 * captions and enabled states each time, just before it opens.
 */
#include "gui/sync/sync_result_window.h"

#include "app/app_context.h"
#include "app/result_commands.h"
#include "app/window_commands.h"
#include "gui/images/result_images.h"
#include "gui/notify/notifications.h"
#include "gui/sync/sync_result_delegate.h"
#include "gui/sync/sync_result_model.h"
#include "gui/ui/result_bottom_panel.h"
#include "gui/ui/result_list_view.h"
#include "gui/util/file_manager.h"
#include "gui/util/file_type_icons.h"
#include "lang/language.h"
#include "profiles/profile_texts.h"
#include "profiles/task_texts.h"
#include "sync/result_exclusions.h"
#include "sync/sync_copy.h"
#include "util/path_delim.h"
#include "util/text_format.h"

#include <QEvent>
#include <QMenu>

namespace {

const QPoint kIconPosition{16, 10};
// The placeholder that Filled replaces in language texts.
constexpr QLatin1StringView kText("%s");

QString Text(Lng key) { return LngText(key); }

QString Filled(Lng key, const QString& value) { return FillPlaceholder(Text(key), kText, value); }

// A menu caption shows "&" as it is, never as a shortcut mark.
QString MenuText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// The last path component; a path with no delimiter is returned whole.
QString NameOf(const QString& path) { return path.mid(path.lastIndexOf(kPathDelim) + 1); }

} // namespace

TfrmSyncResult::TfrmSyncResult(TAppContext& context, const QString& uid)
    : TResultWindowBase(context, uid, QAbstractItemView::SingleSelection, kIconPosition, {kWidth, kHeight},
                        {kMinWidth, kMinHeight}),
      fIcons(std::make_unique<TFileTypeIcons>()) {
    setObjectName(QStringLiteral("frmSyncResult"));
    // The model is a child of the window and fetches the engine's rows for uid once, then follows
    // the events.
    fModel = new TSyncResultModel(context.Events(), uid, SyncResultRows(context, uid), this);
    fList->setModel(fModel);
    // The callback reads the option on each paint, so the rows follow a changed setting when next
    // repainted.
    fList->setItemDelegate(new TSyncResultDelegate(
        *fIcons, [&context] { return context.Options.ShowIconsInResult; }, fList));
    // The menu must exist before SetLanguageToForm sets its captions. SetLanguageToForm also fills
    // the bottom panel, which needs fModel and fIcons, both created above.
    BuildMenu();
    SetLanguageToForm();
    connect(fList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmSyncResult::UpdateBottomPanel);
    connect(fModel, &QAbstractItemModel::modelReset, this, &TfrmSyncResult::UpdateBottomPanel);
    connect(fModel, &QAbstractItemModel::rowsRemoved, this, &TfrmSyncResult::UpdateBottomPanel);
    // Data changes are frequent (status and progress), so the panel is rebuilt only when they
    // touch the selected row.
    connect(fModel, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        const int selected = SelectedRow();
        if (selected >= from.row() && selected <= to.row())
            UpdateBottomPanel();
    });
    connect(fList, &QWidget::customContextMenuRequested, this, &TfrmSyncResult::ShowPopup);
}

TfrmSyncResult::~TfrmSyncResult() = default;

void TfrmSyncResult::BuildMenu() {
    pmVDT = new QMenu(this);
    pmVDT->setObjectName(QStringLiteral("pmVDT"));
    fExcludeMenu = new QMenu(pmVDT);
    fExcludeMenu->setObjectName(QStringLiteral("miAddToExclude"));
    // Adding the submenu returns its action; enabling or disabling that action governs the whole
    // exclusion submenu.
    miAddToExclude = pmVDT->addMenu(fExcludeMenu);
    miAddToExclude->setObjectName(QStringLiteral("miAddToExclude"));
    miThisElement = fExcludeMenu->addAction(QString(), this, &TfrmSyncResult::CmdThisElement);
    miThisElement->setObjectName(QStringLiteral("miThisElement"));
    miThisFileExt = fExcludeMenu->addAction(QString(), this, &TfrmSyncResult::CmdThisFileExt);
    miThisFileExt->setObjectName(QStringLiteral("miThisFileExt"));
    fExcludeMenu->addSeparator()->setObjectName(QStringLiteral("N5"));
    miSubFolder = fExcludeMenu->addAction(QString(), this, &TfrmSyncResult::CmdSubFolder);
    miSubFolder->setObjectName(QStringLiteral("miSubFolder"));
    pmVDT->addSeparator()->setObjectName(QStringLiteral("N3"));
    miOpenInExplorer = pmVDT->addAction(QString(), this, &TfrmSyncResult::CmdOpenInExplorer);
    pmVDT->addSeparator();
    // The history and restore items come from the base window and are shared, not created here.
    pmVDT->addAction(HistoryItem());
    pmVDT->addAction(RestoreItem());
    miOpenInExplorer->setObjectName(QStringLiteral("miOpenInExplorer"));
}

void TfrmSyncResult::SetLanguageToForm() {
    HistoryItem()->setText(Text(Lng::lng_History_miHistory));
    RestoreItem()->setText(Text(Lng::lng_Restore_miRestore));
    miAddToExclude->setText(Text(Lng::lng_SyncResFrm_miAddToExclude));
    miThisElement->setText(Text(Lng::lng_SyncResFrm_miThisFile));
    miThisFileExt->setText(Text(Lng::lng_SyncResFrm_miThisFileExt));
    miSubFolder->setText(Text(Lng::lng_SyncResFrm_miSubFolder));
    miOpenInExplorer->setText(Text(Lng::lib_lng_btn_ShowInExplorer));
    // The panel speaks the new language too, for the row selected now.
    UpdateBottomPanel();
}

void TfrmSyncResult::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        SetLanguageToForm();
}

int TfrmSyncResult::SelectedRow() const {
    // The list allows single selection only, so the first selected index is the row. No selection
    // gives -1.
    const QModelIndexList selected = fList->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TfrmSyncResult::UpdateBottomPanel() {
    const qreal ratio = devicePixelRatioF();
    const int selected = SelectedRow();
    if (selected < 0) {
        // With nothing selected the panel shows the generic non-folder icon, without desktop
        // icons, and a "none" status.
        fBottom->SetIcon(fIcons->EntryPixmap({}, false, false, ratio));
        fBottom->SetTexts(Text(Lng::lng_Global_NotSelected), Filled(Lng::lng_SyncResFrm_lnkStatusDir, Text(Lng::lng_FileStatus_None)));
        return;
    }
    const TSyncResultModel::TRow& row = fModel->Row(selected);
    const QString status = FileStatusText(row.Status);
    // Folders fill one placeholder with the status. Files fill two placeholders, with the status
    // and the size.
    const QString statusText =
        row.IsFolder ? Filled(Lng::lng_SyncResFrm_lnkStatusDir, status)
                     : FillPlaceholders(Text(Lng::lng_SyncResFrm_lnkStatusFile), kText, {status, SizeToText(row.Size)});
    fBottom->SetIcon(fIcons->EntryPixmap(NameOf(row.Path), row.IsFolder, fContext.Options.ShowIconsInResult, ratio));
    fBottom->SetTexts(fModel->FullPath(row), statusText);
}

void TfrmSyncResult::UpdatePopup() {
    const int selected = SelectedRow();
    // Only the submenu is disabled when nothing is selected; its items keep their last captions.
    miAddToExclude->setEnabled(selected >= 0);
    if (selected < 0)
        return;
    const TSyncResultModel::TRow& row = fModel->Row(selected);
    // Folders have no extension, so that item shows its generic caption and is disabled.
    if (row.IsFolder) {
        miThisElement->setText(Text(Lng::lng_SyncResFrm_miThisFolder));
        miThisFileExt->setText(Text(Lng::lng_SyncResFrm_miThisFileExt));
        miThisFileExt->setEnabled(false);
    } else {
        miThisElement->setText(Text(Lng::lng_SyncResFrm_miThisFile));
        const QString extension = EntryExtension(row.Path);
        // With no extension the generic caption is used. Otherwise the masked caption gets "*"
        // plus the extension, with ampersands doubled.
        miThisFileExt->setText(extension.isEmpty()
                                   ? Text(Lng::lng_SyncResFrm_miThisFileExt)
                                   : MenuText(Filled(Lng::lng_SyncResFrm_miThisFileExtMsk, QLatin1Char('*') + extension)));
        miThisFileExt->setEnabled(true);
    }
    QString folder = EntryFolderPart(row.Path);
    // An entry directly in its side's folder has no subfolder to exclude.
    miSubFolder->setEnabled(!folder.isEmpty());
    // Example: a folder part of 70 characters becomes "..." plus its last 50, 53 characters in
    // all.
    if (folder.size() > kFolderCaptionLength)
        folder = QStringLiteral("...") + folder.right(kFolderCaptionLength);
    miSubFolder->setText(MenuText(Filled(Lng::lng_SyncResFrm_miSubFolderMsk, kPathDelim + folder)));
}

void TfrmSyncResult::ShowPopup(const QPoint& viewportPos) {
    UpdatePopup();
    // Captions and states are refreshed before the popup is shown at the click point, mapped from
    // the viewport to the screen.
    pmVDT->popup(fList->viewport()->mapToGlobal(viewportPos));
}

bool TfrmSyncResult::AddExclusion(const QString& line) {
    // The busy check comes before the empty check, so the warning appears even for an empty line.
    if (!IsProfileChangeable(fContext, fUID)) {
        ShowNotification(Text(Lng::lib_lng_Dlg_Title_Warning), Text(Lng::lng_Dialog_ActiveTaskCantSave),
                         kNotificationImageWarning, -1);
        return false;
    }
    if (line.isEmpty())
        return false;
    // Only TProfileChange::Done counts as added; any other result leaves the rows unmarked.
    return AddSyncExclusion(fContext, fUID, line) == TProfileChange::Done;
}

void TfrmSyncResult::RecheckExcluded() {
    // Builds one test from the profile's full exclusion list. If FromLines gives nothing, every
    // row keeps its mark.
    const std::optional<TResultExclusionTest> test =
        TResultExclusionTest::FromLines(SyncExclusionLines(fContext, fUID));
    if (!test)
        return;
    // The test is captured by reference; this is safe only because RecheckDisabled calls the
    // function before returning.
    fModel->RecheckDisabled([this, &test](const TSyncResultModel::TRow& row) {
        return test->Excludes(fModel->RootOf(row), row.Path, row.IsFolder);
    });
}

void TfrmSyncResult::CmdThisElement() {
    const int selected = SelectedRow();
    if (selected < 0)
        return;
    const TSyncResultModel::TRow& row = fModel->Row(selected);
    // An entry exclusion matches only this row, so only its mark is set and no full recheck runs.
    if (AddExclusion(ThisEntryExclusion(fModel->RootOf(row), row.Path, row.IsFolder)))
        fModel->SetDisabled(selected, true);
}

void TfrmSyncResult::CmdThisFileExt() {
    const int selected = SelectedRow();
    if (selected < 0 || fModel->Row(selected).IsFolder)
        return;
    // An extension can match many rows, so every row is tested again.
    if (AddExclusion(ExtensionExclusion(fModel->Row(selected).Path)))
        RecheckExcluded();
}

void TfrmSyncResult::CmdSubFolder() {
    const int selected = SelectedRow();
    if (selected < 0)
        return;
    const TSyncResultModel::TRow& row = fModel->Row(selected);
    // A subfolder exclusion can cover many rows, so every row is tested again.
    if (AddExclusion(SubfolderExclusion(fModel->RootOf(row), row.Path)))
        RecheckExcluded();
}

void TfrmSyncResult::CmdOpenInExplorer() {
    const int selected = SelectedRow();
    if (selected < 0)
        return;
    const TSyncResultModel::TRow& row = fModel->Row(selected);
    const QString path = fModel->FullPath(row);
    // Nothing happens if the entry no longer exists on disk.
    if (EntryExists(path, row.IsFolder))
        ShowItemInFileManager(path);
}
