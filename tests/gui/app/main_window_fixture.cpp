/*
 * Builds a sandboxed application context and the real main window for GUI tests, then drives that
 * window the way a user would. The constructor prepares the data folder and English texts before
 * any profile exists, the Add helpers create profiles in that context, and the tests call
 * OpenWindow after adding them, so the window is built over the profiles as they then stand. Row
 * helpers turn a profile UID into a point inside its row through the window's model and list view,
 * and the click, double-click and drop helpers send their input to the view's viewport at that
 * point.
 */
#include "main_window_fixture.h"

#include "app/settings_loader.h"
#include "profiles/task_queue.h"
#include "folderzip/folderzip_task.h"
#include "gui/app/main_window_factory.h"
#include "gui/app/profile_list_model.h"
#include "gui/app/profile_list_view.h"
#include "lang/builtin_tables.h"
#include "profiles/backup_profile.h"
#include "settings/global_options.h"
#include "settings/save_settings.h"
#include "sync/sync_task.h"
#include "util/main_thread.h"
#include "zip/zip_task.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

// Only the menu's own actions are searched, so an item inside a submenu is found only by passing
// that submenu itself.
QAction* Item(QMenu* menu, const char* name) {
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String(name))
            return action;
    return nullptr;
}

MainWindowTest::MainWindowTest() {
    // The data folder exists, as after the program's first save pass.
    QDir().mkpath(sandbox.path() + "/data");
    ctx = std::make_unique<TAppContext>(TAppPaths{sandbox.path() + "/data/", sandbox.path() + "/Lang/"});
    // English tables are installed so that tests can compare menu and caption texts such as "Run
    // history..." literally.
    SetBuiltinEnglish(ctx->Language, ctx->Options.Language, ctx->Options.LanguageLocal);
    // Tests never lower their own priority, nor ask an update server at start.
    ctx->Options.LowPriorityWhenHiden = false;
    ctx->Options.AutoUpdateCheck = false;
}

MainWindowTest::~MainWindowTest() {
    // The window was built over *ctx, so it is destroyed first, and both go before the sandbox
    // whose folders they use.
    window.reset();
    ctx.reset();
}

QString MainWindowTest::AddSync(const QString& title, const QString& source, const QString& storage,
                                const TLumo_ScriptList& before) {
    TLumo_Sync& sync = TLumo_Sync::Create(*ctx, {});
    TSyncSettings s;
    s.nTitle = title;
    // An empty source or storage falls back to a folder per title in the sandbox: title "Docs"
    // gives "Docs/src/" and "Docs/dst/".
    const QString src = source.isEmpty() ? sandbox.file(title + "/src/") : source;
    const QString dst = storage.isEmpty() ? sandbox.file(title + "/dst/") : storage;
    // Only the source is created here; the storage folder is left for a run to make.
    QDir().mkpath(src);
    s.nValueList = {src, dst};
    s.nDeleteToRecycle = false;
    sync.ApplyNewSettings(s, false);
    // Given scripts go into the first list passed to SetScriptLists; the second is left empty.
    if (!before.empty())
        sync.Profile()->SetScriptLists(before, {}, false);
    return sync.UID();
}

QString MainWindowTest::AddPausingSync(const QString& title) {
    TLumo_ProfileScript pause(TActionType::taPause);
    pause.AddValue("Pause", "60");
    // A file the run copies only if it gets past the pause.
    sandbox.writeFile(title + "/src/marker.txt", "copied only by a run that was not stopped");
    // Default source and storage are used, so a run that gets past the pause leaves the marker at
    // title/dst/marker.txt, the path CopiedMarker checks.
    return AddSync(title, {}, {}, TLumo_ScriptList{pause});
}

QString MainWindowTest::AddZip(const QString& title) {
    TLumo_Zip& zip = TLumo_Zip::Create(*ctx, {});
    TZip_Settings s;
    s.nTitle = title;
    s.nFolder = sandbox.file(title + "/archives/");
    zip.ApplyNewSettings(s, false);
    return zip.UID();
}

QString MainWindowTest::AddFolderZip(const QString& title) {
    TLumo_FolderZip& folderZip = TLumo_FolderZip::Create(*ctx, {});
    TFolderZip_Settings s;
    s.nTitle = title;
    folderZip.ApplyNewSettings(s, false);
    return folderZip.UID();
}

TfrmMain& MainWindowTest::OpenWindow(TMainWindowStart start) {
    window = BuildMainWindow(*ctx, start);
    // Every delete question is answered yes, so deleting a profile never waits on a dialog.
    window->SetDeleteQuestion([](const QString&, const QString&) { return true; });
    window->show();
    // EXPECT rather than ASSERT, because gtest's ASSERT needs a void function and this one returns
    // a reference.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return *window;
}

QPoint MainWindowTest::RowPoint(const QString& uid, int x, int yInRow) const {
    const int row = window->Model()->RowOf(uid);
    // RowOf gives a negative row for an unknown UID; the failure names the UID, and the point is
    // still computed from whatever rectangle that index yields.
    EXPECT_GE(row, 0) << uid.toStdString();
    const QRect rect = window->ListView()->visualRect(window->Model()->index(row));
    return {rect.left() + x, rect.top() + yInRow};
}

void MainWindowTest::ClickRow(const QString& uid, Qt::KeyboardModifiers modifiers, int x) {
    QTest::mouseClick(window->ListView()->viewport(), Qt::LeftButton, modifiers, RowPoint(uid, x));
}

// x = 10 clicks near the row's left edge instead of the default 200.
void MainWindowTest::ClickActionButton(const QString& uid) { ClickRow(uid, Qt::NoModifier, 10); }

void MainWindowTest::DoubleClickRow(const QString& uid, int x) {
    QTest::mouseDClick(window->ListView()->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(uid, x));
}

void MainWindowTest::DropSelectionOn(const QString& target, int yInRow) {
    TProfileListView* view = window->ListView();
    QMimeData mime;
    // The payload is the selected UIDs joined by newlines, in the view's selection order.
    mime.setData("application/x-norvane-profile-rows", view->SelectedUIDs().join('\n').toUtf8());
    const QPointF at = RowPoint(target, 200, yInRow);
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Enter, move and drop are sent in the order a real drag produces them, all at the same point.
    QApplication::sendEvent(view->viewport(), &enter);
    QApplication::sendEvent(view->viewport(), &move);
    QApplication::sendEvent(view->viewport(), &drop);
}

void MainWindowTest::WaitUntilQueueEmpty() {
    // Returns once the queue is empty, serving the main thread meanwhile so work posted to it can
    // run.
    ServeMainThreadWhile([this] { return !ctx->TaskQueue().IsEmpty(); });
}

QStringList MainWindowTest::SavedPositions() {
    // The save pass finishes before the file is read, so the positions reflect the window's
    // current order.
    ctx->Saver().RunSaveAndWait();
    TGlobalOptions options;
    QStringList positions;
    // The options read alongside are thrown away; only the positions are returned.
    LoadMainSection(ReadSettingsFile(ctx->Paths().SettingsFile()), options, positions);
    return positions;
}

bool MainWindowTest::CopiedMarker(const QString& title) const {
    return QFile::exists(sandbox.file(title + "/dst/marker.txt"));
}

QString MainWindowTest::Status(const QString& uid) const {
    const int row = window->Model()->RowOf(uid);
    const TGL_Profile* values = window->Model()->RowValues(row);
    // An empty string stands for a row with no values.
    return values ? values->txtStatus : QString();
}
