#pragma once

#include "gui/folderzip/folderzip_result_window.h"
#include "gui/notify/notifications.h"
#include "scripts/script_list.h"

#include "../../folderzip/folderzip_run_support.h"
#include "qt_printers.h"

#include <QStringList>

#include <memory>
#include <optional>

// A folder archiving profile over a source folder of subfolders in a sandbox,
// its result window fed by real runs, speaking English.
class FolderZipResultWindowTest : public FolderZipRunTest {
protected:
    FolderZipResultWindowTest();
    ~FolderZipResultWindowTest() override;

    // A subfolder of the source with a few files (and a nested folder).
    void MakeSubfolder(const QString& name, int bigFileBytes = 0) const;
    QString AddProfile(const TLumo_ScriptList& before = {});
    static TLumo_ScriptList LongPause();

    void Run(const QString& uid, bool onlyScan);
    void WaitUntilQueueEmpty();

    TfrmFolderZipResult& OpenWindow(const QString& uid);
    int RowOf(const QString& folder) const;
    QStringList Folders() const;
    QStringList GreyRows() const;
    // Selects exactly these rows, by clicks (the first alone, the others with Ctrl).
    void Select(const QStringList& folders);
    // A right click on the row, then the menu as it opens.
    void RightClick(const QString& folder);
    // The menu item by name, its menu set up for the selection.
    QAction* MenuItem(const QString& name);

    // The names of the archives in the storage folder, sorted.
    QStringList Archives() const;
    // The entries of an archive as unzip lists them, sorted.
    QStringList ArchiveEntries(const QString& name) const;
    // A copy of a subfolder made with cp, to compare a moved one with.
    QString Snapshot(const QString& name) const;

    TLumoNotificationSettings popups;
    std::unique_ptr<TfrmFolderZipResult> window;
};
