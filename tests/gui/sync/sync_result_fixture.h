#pragma once

#include "gui/notify/notifications.h"
#include "gui/sync/sync_result_window.h"
#include "scripts/script_list.h"

#include "../../sync/kind_test_support.h"
#include "qt_printers.h"

#include <QStringList>

#include <functional>
#include <memory>

// A sync profile over a source and a storage tree in a sandbox, its result
// window fed by real runs, speaking English, with the popups collected.
class SyncResultWindowTest : public KindTest {
public:
    SyncResultWindowTest();
    ~SyncResultWindowTest() override;

    // A profile syncing Source(title) into Storage(title); its UID.
    QString AddSync(const QString& title, const TLumo_ScriptList& before = {}, const TLumo_ScriptList& after = {});
    // A long pause, for a run that waits in its scripts until stopped.
    static TLumo_ScriptList LongPause();
    QString Source(const QString& title) const { return sandbox.path() + "/" + title + "/src/"; }
    QString Storage(const QString& title) const { return sandbox.path() + "/" + title + "/dst/"; }
    void WriteFile(const QString& path, const QByteArray& bytes = "content") const;

    // Queues a run and serves the main thread until the queue is empty,
    // calling whileRunning on every turn.
    void Run(const QString& uid, bool onlyScan, const std::function<void()>& whileRunning = {});
    void WaitUntilQueueEmpty();

    TfrmSyncResult& OpenWindow(const QString& uid);

    // The row of the entry with this relative path, or -1.
    int RowOf(const QString& relativePath) const;
    QStringList Paths() const;
    // The relative paths of the rows drawn as excluded.
    QStringList GreyRows() const;
    void ClickRow(const QString& relativePath);
    // A right click on the row: it is selected and the menu opens there.
    void RightClickRow(const QString& relativePath);
    // What the profile holds now, and what the settings file got.
    QStringList ExclusionLines(const QString& uid) const;
    QStringList SavedExclusions(const QString& uid) const;
    QString NotificationTexts() const;

    TLumoNotificationSettings popups;
    std::unique_ptr<TfrmSyncResult> window;
};
