// Pictures of the result windows over the fixture settings: the sync window
// idle, after an analysis with many entries, during a run with the active
// file's bar and with excluded rows; the folder archiving window with rows in
// every state; each of their menus; and the file operation window with its
// name question. The rows come as the engine sends them: by its events.

#include "shot_registry.h"

#include "app/app_context.h"
#include "app/window_commands.h"
#include "gui/folderzip/folderzip_result_model.h"
#include "gui/folderzip/folderzip_result_window.h"
#include "gui/sync/sync_result_model.h"
#include "gui/sync/sync_result_window.h"
#include "gui/ui/message_box.h"
#include "gui/ui/result_list_view.h"
#include "gui/util/file_operation_dialog.h"
#include "lang/language.h"
#include "profiles/engine_events.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>

namespace {

// These UIDs must match profiles of the fixture settings main loads; a window opened on an unknown
// UID has no profile behind it.
const QString kSync = QStringLiteral("SNK202612011200000001");
const QString kFolderZip = QStringLiteral("FZP202612011200000006");
const QString kSource = QStringLiteral("/home/user/Documents/");
const QString kStorage = QStringLiteral("/media/usb/Documents/");

// What an analysis of a documents folder finds: new and changed entries of
// the source, then what the storage has that the source no longer has.
QList<TResultRow> AnalysisRows() {
    // A size below zero marks a folder; folders go into the row with size 0.
    struct Entry {
        const char* path;
        TLumo_FileStatus status;
        qint64 size;
    };
    using S = TLumo_FileStatus;
    const Entry entries[] = {
        {"Contracts", S::flsNew, -1},
        {"Contracts/2026", S::flsNew, -1},
        {"Contracts/2026/Lease agreement, flat 14.pdf", S::flsNew, 482113},
        {"Contracts/2026/Insurance policy scan.PDF", S::flsNew, 2211840},
        {"Contracts/2026/notes.txt", S::flsNew, 812},
        {"Finance/2026/Tax return draft.ods", S::flsModified, 96412},
        {"Finance/2026/bank statements/January.pdf", S::flsModified, 155027},
        {"Finance/2026/bank statements/February.pdf", S::flsNew, 149876},
        {"Finance/budget.xlsx", S::flsModified, 38211},
        {"Letters/To the housing office about the heating in the stairwell (second reminder).odt", S::flsNew, 24576},
        {"Photos of receipts", S::flsNew, -1},
        {"Photos of receipts/IMG_20261203_101512.jpg", S::flsNew, 3932160},
        {"Photos of receipts/IMG_20261203_101530.jpg", S::flsNew, 4123456},
        {"Photos of receipts/IMG_20261204_184401.jpg", S::flsNew, 3801088},
        {"Recipes/Grandma's apple pie.md", S::flsModified, 2048},
        {"Travel/Tickets/Train to Kazan.pdf", S::flsNew, 301212},
        {"README", S::flsNew, 1200},
        {"Old scans", S::flsToDelete, -1},
        {"Old scans/scan0001.tif", S::flsToDelete, 12582912},
        {"Old scans/scan0002.tif", S::flsToDelete, 12320768},
        {"Finance/2025/budget (copy).xlsx", S::flsToDelete, 37120},
    };
    QList<TResultRow> rows;
    // Ids run from 1 in list order, so the 21 entries get ids 1 to 21: "Contracts" is 1,
    // "Contracts/2026" 2, the lease agreement 3 and the insurance scan 4, which SyncRunning relies
    // on.
    quint32 id = 0;
    for (const Entry& e : entries) {
        const bool folder = e.size < 0;
        // Rows to delete live on the storage side, so their root is kStorage; every other row is
        // rooted at kSource.
        rows << TResultRow{++id, QString::fromUtf8(e.path), folder, e.status, folder ? 0 : e.size, false,
                           e.status == S::flsToDelete ? kStorage : kSource};
    }
    return rows;
}

// Walks the whole model: if several rows had the path the last one would be selected, and with
// none the selection stays as it was.
void SelectRow(TfrmSyncResult& window, const QString& path) {
    for (int row = 0; row < window.Model()->rowCount(); ++row)
        if (window.Model()->Row(row).Path == path)
            window.List()->setCurrentIndex(window.Model()->index(row));
}

std::unique_ptr<TfrmSyncResult> SyncWindow(TShotEnv& env, bool withRows) {
    // The window is built before the event is emitted, so it is there to take the rows the way it
    // would take them from the engine.
    auto window = std::make_unique<TfrmSyncResult>(env.Context, kSync);
    if (withRows)
        emit env.Context.Events().resultRowsAdded(kSync, AnalysisRows());
    return window;
}

// The file being copied: its row is active and the profile's values carry its progress.
std::unique_ptr<QWidget> SyncRunning(TShotEnv& env) {
    std::unique_ptr<TfrmSyncResult> window = SyncWindow(env, true);
    // A second copy of the same rows, with the same ids, to pick the changed row from.
    QList<TResultRow> rows = AnalysisRows();
    // The first entries are done and gone; the next is being copied.
    emit env.Context.Events().resultRowsRemoved(kSync, {1, 2, 3});
    // Index 3 is id 4, the insurance scan, now the first row left; only its status changes before
    // it is sent back as a changed row.
    TResultRow active = rows.at(3);
    active.Status = TLumo_FileStatus::flsActive;
    emit env.Context.Events().resultRowsChanged(kSync, {active});
    // Without a profile row for kSync the progress part is skipped and the window shows the list
    // alone.
    if (std::optional<TGL_Profile> values = ProfileRow(env.Context, kSync)) {
        values->tAction = TTaskStatus::tsRun;
        values->iProgress = 62;
        values->iFullProgress = 18;
        emit env.Context.Events().profileChanged(kSync, *values);
    }
    // The selection falls on another row than the active one, so both looks appear in the picture.
    SelectRow(*window, QStringLiteral("Finance/2026/Tax return draft.ods"));
    return window;
}

// Each exclusion acts on the current row, so the popup is refreshed after each new selection and
// before its action is triggered: README goes in as an element, the lease agreement by its file
// extension.
std::unique_ptr<QWidget> SyncExcluded(TShotEnv& env) {
    std::unique_ptr<TfrmSyncResult> window = SyncWindow(env, true);
    SelectRow(*window, QStringLiteral("README"));
    window->UpdatePopup();
    window->ThisElementItem()->trigger();
    SelectRow(*window, QStringLiteral("Contracts/2026/Lease agreement, flat 14.pdf"));
    window->UpdatePopup();
    window->ThisFileExtItem()->trigger();
    return window;
}

// A menu is a popup the shot cannot show in place: its picture stands in a label.
std::unique_ptr<QWidget> MenuPicture(QMenu* menu) {
    // The menu is never shown, so polishing and sizing it first give grab() the style and size it
    // would have on screen.
    menu->ensurePolished();
    menu->adjustSize();
    auto label = std::make_unique<QLabel>();
    // The label holds its own pixmap, so the window that owned the menu may be destroyed on
    // return, as both menu shots do.
    label->setPixmap(menu->grab());
    label->adjustSize();
    return label;
}

std::unique_ptr<QWidget> SyncMenu(TShotEnv& env, bool submenu) {
    std::unique_ptr<TfrmSyncResult> window = SyncWindow(env, true);
    SelectRow(*window, QStringLiteral("Finance/2026/bank statements/January.pdf"));
    window->UpdatePopup();
    // With submenu the picture is of the exclude action's own menu instead of the whole popup.
    return MenuPicture(submenu ? window->AddToExcludeItem()->menu() : window->PopupMenu());
}

QList<TFolderZipRow> FolderRows(TShotEnv& env) {
    // The last-change text of the current language, with "%s" where the time goes.
    const QString modified = LngText(Lng::lng_Global_LastChange);
    // Copies the pattern each time, because replace works in place and the captured pattern is
    // shared by every row.
    const auto text = [&modified](const char* when) { return QString(modified).replace("%s", QString::fromUtf8(when)); };
    using S = TLumo_FileStatus;
    using O = TLumo_Operation;
    // Words such as "Today" are written per language here; the dotted dates read the same in both.
    const bool russian = env.Language == QLatin1String("Russian");
    return {
        {1001, "Annual report 2026", S::flsOk, O::fsNone, 0, false, text(russian ? "Вчера в 18:02" : "Yesterday at 18:02"), false},
        {1002, "Client Alder & Sons", S::flsActive, O::fsZip, 47, false, text(russian ? "Сегодня в 09:41" : "Today at 09:41"), false},
        {1003, "Client Birchwood", S::flsModified, O::fsNone, 0, false, text(russian ? "Сегодня в 08:15" : "Today at 08:15"), false},
        {1004, "Internal tools", S::flsActive, O::fsNone, 0, true, text("03.12.2026 11:20"), false},
        {1005, "Old website (2019)", S::flsToDelete, O::fsNone, 0, false, text("14.03.2025 10:00"), false},
        {1006, "Scratch", S::flsOk, O::fsNone, 0, false, text("30.11.2026 16:45"), true},
        {1007, "Templates", S::flsNone, O::fsNone, 0, false, text("01.10.2026 09:00"), false},
    };
}

std::unique_ptr<TfrmFolderZipResult> FolderZipWindow(TShotEnv& env) {
    auto window = std::make_unique<TfrmFolderZipResult>(env.Context, kFolderZip);
    emit env.Context.Events().folderZipRowsAdded(kFolderZip, FolderRows(env));
    // Counted from the end: with the seven rows this is index 2, "Client Birchwood" when the model
    // keeps the order given.
    const int selected = window->Model()->rowCount() - 5;
    window->List()->setCurrentIndex(window->Model()->index(selected));
    return window;
}

std::unique_ptr<QWidget> FolderZipMenu(TShotEnv& env, const char* submenu) {
    std::unique_ptr<TfrmFolderZipResult> window = FolderZipWindow(env);
    window->UpdatePopup();
    // A submenu is found by the object name of its item ("miProfile", "miClipboard",
    // "miElements"); a null name photographs the whole popup.
    QMenu* menu = submenu ? window->Item(QString::fromLatin1(submenu))->menu() : window->PopupMenu();
    return MenuPicture(menu);
}

std::unique_ptr<QWidget> FileOperationWindow(TShotEnv&) {
    // The form lives on the stack; Release hands its window out so the window outlives the form.
    TFileOperationForm form(TFileOperationKind::Move, nullptr);
    form.ShowProgress({1, 3, QStringLiteral("Client Alder & Sons"), 40});
    return form.Release();
}

// The question's box is handed over with its window; the box goes with it.
std::unique_ptr<QWidget> NameQuestion(TShotEnv&) {
    std::unique_ptr<tfm_MessageBox> box = NameConflictQuestion(QStringLiteral("/mnt/nas/projects/Client Birchwood"), nullptr);
    // Only the dialog is returned as the widget to photograph, while the box that made it must
    // live as long as the dialog.
    QDialog* dialog = box->sForm;
    tfm_MessageBox* owner = box.release();
    // When the dialog is destroyed its pointer in the box is cleared first, since the dialog is
    // already going, and then the box is deleted, so neither outlives the other.
    QObject::connect(dialog, &QObject::destroyed, [owner] {
        owner->sForm = nullptr;
        delete owner;
    });
    return std::unique_ptr<QWidget>(dialog);
}

const TShotRegistrar kSyncIdle("sync_result_idle", [](TShotEnv& env) -> std::unique_ptr<QWidget> {
    // The explicit return type turns the sync window pointer into the plain widget pointer the
    // registry wants.
    return SyncWindow(env, false);
});
const TShotRegistrar kSyncAnalysis("sync_result_analysis", [](TShotEnv& env) -> std::unique_ptr<QWidget> {
    std::unique_ptr<TfrmSyncResult> window = SyncWindow(env, true);
    SelectRow(*window, QStringLiteral("Finance/2026/Tax return draft.ods"));
    return window;
});
// Named functions and lambdas register alike, as long as they take the environment and return a
// widget.
const TShotRegistrar kSyncRunning("sync_result_running", SyncRunning);
const TShotRegistrar kSyncExcluded("sync_result_excluded", SyncExcluded);
const TShotRegistrar kSyncMenu("sync_result_menu", [](TShotEnv& env) { return SyncMenu(env, false); });
const TShotRegistrar kSyncExcludeMenu("sync_result_exclude_menu", [](TShotEnv& env) { return SyncMenu(env, true); });
const TShotRegistrar kFolderZipShot("folderzip_result", [](TShotEnv& env) -> std::unique_ptr<QWidget> {
    return FolderZipWindow(env);
});
const TShotRegistrar kFolderZipMenu("folderzip_result_menu", [](TShotEnv& env) { return FolderZipMenu(env, nullptr); });
const TShotRegistrar kFolderZipProfileMenu("folderzip_result_profile_menu",
                                           [](TShotEnv& env) { return FolderZipMenu(env, "miProfile"); });
const TShotRegistrar kFolderZipClipboardMenu("folderzip_result_clipboard_menu",
                                             [](TShotEnv& env) { return FolderZipMenu(env, "miClipboard"); });
const TShotRegistrar kFolderZipElementsMenu("folderzip_result_elements_menu",
                                            [](TShotEnv& env) { return FolderZipMenu(env, "miElements"); });
const TShotRegistrar kFileOperation("file_operation", FileOperationWindow);
// Neither file operation shot reads the environment, so both look the same in either language
// apart from texts the program sets itself.
const TShotRegistrar kNameQuestion("file_operation_name_question", NameQuestion);

} // namespace
