/*
 * Builds the folder archiving result window fixture: subfolders are written under the sandbox
 * source, a profile is added over them and run through the task queue, and the result window is
 * opened on that profile. The helpers read rows through the window's model, drive selection and
 * menus by real clicks, and inspect the storage folder with the unzip and cp commands. The
 * teardown order matters: the window goes first, then any queued or running task is aborted and
 * waited for.
 */
#include "folderzip_result_fixture.h"

#include "../support/row_clicks.h"
#include "../support/wait_idle.h"

#include "archive_test_support.h"

#include "folderzip/folderzip_task.h"
#include "gui/folderzip/folderzip_result_model.h"
#include "gui/ui/result_list_view.h"
#include "profiles/backup_profile.h"
#include "profiles/task_queue.h"
#include "util/main_thread.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

// Applies to every test of this fixture, before any profile or window exists.
FolderZipResultWindowTest::FolderZipResultWindowTest() { ctx->Options.LowPriorityWhenHiden = false; }

// The window is destroyed before the queue is aborted, and the wait makes sure a run started by a
// test, such as one held in LongPause, has ended before the fixture's sandbox goes.
FolderZipResultWindowTest::~FolderZipResultWindowTest() {
    window.reset();
    ctx->TaskQueue().AbortAll();
    WaitUntilIdle(*ctx);
}

// Each subfolder gets notes.txt and inner/data.bin, both carrying the subfolder's name, so the
// contents differ between subfolders. With bigFileBytes > 0 a big.bin of random bytes is added,
// for example 300000 bytes when crossing file systems.
void FolderZipResultWindowTest::MakeSubfolder(const QString& name, int bigFileBytes) const {
    sandbox.writeFile("src/" + name + "/notes.txt", "notes of " + name.toUtf8());
    sandbox.writeFile("src/" + name + "/inner/data.bin", QByteArray(5000, 'd') + name.toUtf8());
    if (bigFileBytes > 0)
        archive_test::WriteFile((Source() + name + "/big.bin").toStdString(),
                                archive_test::RandomBytes(static_cast<std::size_t>(bigFileBytes), 3));
}

// The given scripts become the profile's before scripts and the after list stays empty. An empty
// list gives a profile that runs straight away.
QString FolderZipResultWindowTest::AddProfile(const TLumo_ScriptList& before) {
    TLumo_FolderZip& fz = MakeProfile();
    fz.Profile()->SetScriptLists(before, {}, false);
    return fz.UID();
}

// A single pause action. As a before script it holds a run active, so the window sees a profile
// that is running.
TLumo_ScriptList FolderZipResultWindowTest::LongPause() {
    TLumo_ProfileScript pause(TActionType::taPause);
    pause.AddValue("Pause", "60");
    return TLumo_ScriptList{pause};
}

// The ASSERT returns early when the UID is unknown. Otherwise the profile is queued, and the call
// returns only once the queue is idle, so the window's rows are final.
void FolderZipResultWindowTest::Run(const QString& uid, bool onlyScan) {
    TLumo_BackupProfile* profile = ctx->FindProfileByUID(uid);
    ASSERT_NE(profile, nullptr);
    RunQueued(*profile, onlyScan);
    WaitUntilIdle(*ctx);
}

void FolderZipResultWindowTest::WaitUntilQueueEmpty() { WaitUntilIdle(*ctx); }

// Replaces any earlier window. Waiting until it is exposed makes later clicks and menus land on a
// mapped widget.
TfrmFolderZipResult& FolderZipResultWindowTest::OpenWindow(const QString& uid) {
    window = std::make_unique<TfrmFolderZipResult>(*ctx, uid);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
}

// A linear scan of the model, giving -1 when no row has that folder.
int FolderZipResultWindowTest::RowOf(const QString& folder) const {
    for (int i = 0; i < window->Model()->rowCount(); ++i)
        if (window->Model()->Row(i).Folder == folder)
            return i;
    return -1;
}

// Sorted, so a comparison with kThree does not depend on the order the model keeps.
QStringList FolderZipResultWindowTest::Folders() const {
    QStringList folders;
    for (int i = 0; i < window->Model()->rowCount(); ++i)
        folders << window->Model()->Row(i).Folder;
    folders.sort();
    return folders;
}

// The excluded rows, which the model marks Disabled, sorted by folder name.
QStringList FolderZipResultWindowTest::GreyRows() const {
    QStringList grey;
    for (int i = 0; i < window->Model()->rowCount(); ++i)
        if (window->Model()->Row(i).Disabled)
            grey << window->Model()->Row(i).Folder;
    grey.sort();
    return grey;
}

// An empty list only clears the selection. A folder not in the model fails the ASSERT and stops
// the remaining clicks.
void FolderZipResultWindowTest::Select(const QStringList& folders) {
    window->List()->clearSelection();
    bool first = true;
    for (const QString& folder : folders) {
        const int row = RowOf(folder);
        ASSERT_GE(row, 0) << folder.toStdString();
        ClickIndex(window->List(), window->Model()->index(row), first ? Qt::NoModifier : Qt::ControlModifier);
        first = false;
    }
}

void FolderZipResultWindowTest::RightClick(const QString& folder) {
    const int row = RowOf(folder);
    ASSERT_GE(row, 0) << folder.toStdString();
    RightClickIndex(window->List(), window->Model()->index(row));
    EXPECT_TRUE(window->PopupMenu()->isVisible());
}

// UpdatePopup runs first, so the item's enabled and checked state follow the current selection
// without the menu being opened.
QAction* FolderZipResultWindowTest::MenuItem(const QString& name) {
    window->UpdatePopup();
    QAction* action = window->Item(name);
    EXPECT_NE(action, nullptr) << name.toStdString();
    return action;
}

QStringList FolderZipResultWindowTest::Archives() const {
    QStringList names = QDir(Storage()).entryList({"*.zip"}, QDir::Files);
    names.sort();
    return names;
}

// unzip -Z1 prints one entry per line, and folders appear as names ending in '/'.
QStringList FolderZipResultWindowTest::ArchiveEntries(const QString& name) const {
    const archive_test::CommandResult listed =
        archive_test::RunCommand("unzip -Z1 " + archive_test::Quote((Storage() + name).toStdString()));
    QStringList entries = QString::fromStdString(listed.output).split('\n', Qt::SkipEmptyParts);
    entries.sort();
    return entries;
}

// cp -a keeps the attributes. The copy lies outside the source, so it survives a move or a delete
// of the original.
QString FolderZipResultWindowTest::Snapshot(const QString& name) const {
    QDir().mkpath(sandbox.path() + "/snapshot");
    const QString copy = sandbox.path() + "/snapshot/" + name;
    archive_test::RunCommand("cp -a " + archive_test::Quote((Source() + name).toStdString()) + " " +
                             archive_test::Quote(copy.toStdString()));
    return copy;
}
