/*
 * Fixture for the sync result window tests. It makes sync profiles whose source and storage
 * folders lie in the sandbox, runs them through the task queue and serves the main thread until
 * nothing is busy, then opens the result window and reads its model's rows by relative path.
 * Clicks reach rows through the list's viewport, as a mouse's would. Exclusion lines are read
 * twice: as the profile holds them now and as the saved settings file got them, so a test can tell
 * whether a command also saved them.
 */
#include "sync_result_fixture.h"

#include "../support/row_clicks.h"
#include "../support/wait_idle.h"

#include "app/result_commands.h"
#include "gui/sync/sync_result_model.h"
#include "gui/ui/result_list_view.h"
#include "ini/ini_document.h"
#include "profiles/backup_profile.h"
#include "profiles/task_queue.h"
#include "settings/save_settings.h"
#include "sync/sync_task.h"
#include "util/main_thread.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

SyncResultWindowTest::SyncResultWindowTest() {
    QDir().mkpath(ctx->Paths().DataFolder);
    ctx->Options.LowPriorityWhenHiden = false;
    ctx->Options.ShowIconsInResult = false;
}

SyncResultWindowTest::~SyncResultWindowTest() {
    // The window is destroyed first; then every queued or running task is aborted and the main
    // thread is served until all workers have wound down, so no run outlives the fixture.
    window.reset();
    ctx->TaskQueue().AbortAll();
    WaitUntilIdle(*ctx);
}

QString SyncResultWindowTest::AddSync(const QString& title, const TLumo_ScriptList& before,
                                      const TLumo_ScriptList& after) {
    TLumo_Sync& sync = TLumo_Sync::Create(*ctx, {});
    TSyncSettings s;
    s.nTitle = title;
    // Only the source folder is made here; the storage folder is left as the sandbox has it.
    QDir().mkpath(Source(title));
    s.nValueList = {Source(title), Storage(title)};
    s.nDeleteToRecycle = false;
    sync.ApplyNewSettings(s, false);
    // The before- and after-script lists are set on the profile separately from its settings;
    // empty lists by default.
    sync.Profile()->SetScriptLists(before, after, false);
    return sync.UID();
}

TLumo_ScriptList SyncResultWindowTest::LongPause() {
    TLumo_ProfileScript pause(TActionType::taPause);
    pause.AddValue("Pause", "60");
    return TLumo_ScriptList{pause};
}

void SyncResultWindowTest::WriteFile(const QString& path, const QByteArray& bytes) const {
    // Parent folders are made first, so a path several levels deep can be written in one call; a
    // file that cannot be opened ends the calling test step.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

void SyncResultWindowTest::Run(const QString& uid, bool onlyScan, const std::function<void()>& whileRunning) {
    TLumo_BackupProfile* profile = ctx->FindProfileByUID(uid);
    ASSERT_NE(profile, nullptr);
    RunQueued(*profile, onlyScan, std::nullopt, whileRunning);
    // Run returns only after the queue is empty and no profile is busy, so the window has already
    // got every row the run produced.
    WaitUntilIdle(*ctx);
}

void SyncResultWindowTest::WaitUntilQueueEmpty() { WaitUntilIdle(*ctx); }

TfrmSyncResult& SyncResultWindowTest::OpenWindow(const QString& uid) {
    window = std::make_unique<TfrmSyncResult>(*ctx, uid);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
}

// A linear scan comparing the whole relative path, so "Docs/2023" never matches "Docs/2023old".
int SyncResultWindowTest::RowOf(const QString& relativePath) const {
    const TSyncResultModel* model = window->Model();
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->Row(i).Path == relativePath)
            return i;
    return -1;
}

QStringList SyncResultWindowTest::Paths() const {
    QStringList paths;
    for (int i = 0; i < window->Model()->rowCount(); ++i)
        paths << window->Model()->Row(i).Path;
    // Sorted so that tests compare against a fixed list whatever order the model keeps.
    paths.sort();
    return paths;
}

QStringList SyncResultWindowTest::GreyRows() const {
    QStringList grey;
    for (int i = 0; i < window->Model()->rowCount(); ++i)
        if (window->Model()->Row(i).Disabled)
            grey << window->Model()->Row(i).Path;
    grey.sort();
    return grey;
}

void SyncResultWindowTest::ClickRow(const QString& relativePath) {
    const int row = RowOf(relativePath);
    ASSERT_GE(row, 0) << relativePath.toStdString();
    ClickIndex(window->List(), window->Model()->index(row));
}

void SyncResultWindowTest::RightClickRow(const QString& relativePath) {
    const int row = RowOf(relativePath);
    ASSERT_GE(row, 0) << relativePath.toStdString();
    RightClickIndex(window->List(), window->Model()->index(row));
    EXPECT_TRUE(window->PopupMenu()->isVisible());
}

QStringList SyncResultWindowTest::ExclusionLines(const QString& uid) const { return SyncExclusionLines(*ctx, uid); }

QStringList SyncResultWindowTest::SavedExclusions(const QString& uid) const {
    QStringList lines;
    // The values of the uid + "_Ex" section of the saved settings, in the order Values gives them;
    // the keys are ignored.
    for (const auto& [key, value] : SavedSettings().Values(uid + "_Ex"))
        lines << value;
    return lines;
}

QString SyncResultWindowTest::NotificationTexts() const {
    QStringList texts;
    // One "Title: Text" line per notification, used in failure messages.
    for (const TNotification* note : popups.NotificationList)
        texts << note->Title + ": " + note->Text;
    return texts.join('\n');
}
