// "Show result" of the main window: each sync and folder archiving profile
// gets a result window of its kind, kept while its profile lives; an archive
// backup has none.

#include "main_window_fixture.h"

#include "app/window_commands.h"
#include "gui/app/main_window.h"
#include "gui/app/result_windows.h"
#include "gui/folderzip/folderzip_result_window.h"
#include "gui/sync/sync_result_window.h"

#include <QPointer>
#include <QTest>

TEST_F(MainWindowTest, ShowResultOpensTheProfilesOwnResultWindowAndKeepsIt) {
    const QString sync = AddSync("Mirror");
    const QString zip = AddZip("Archive");
    const QString folderZip = AddFolderZip("Projects");
    OpenWindow();
    auto* windows = window->findChild<TResultWindows*>();
    ASSERT_NE(windows, nullptr);

    ClickRow(sync);
    QTest::keyClick(window.get(), Qt::Key_F3);
    auto* syncWindow = qobject_cast<TfrmSyncResult*>(windows->WindowOf(sync));
    ASSERT_NE(syncWindow, nullptr);
    EXPECT_TRUE(syncWindow->isVisible());
    EXPECT_EQ(syncWindow->windowTitle(), "Mirror");
    EXPECT_EQ(syncWindow->parentWidget(), nullptr) << "a window of its own, with its own taskbar entry";
    EXPECT_EQ(syncWindow->size(), QSize(860, 460));

    ClickRow(folderZip);
    QTest::keyClick(window.get(), Qt::Key_F3);
    EXPECT_NE(qobject_cast<TfrmFolderZipResult*>(windows->WindowOf(folderZip)), nullptr);

    ClickRow(zip);
    QTest::keyClick(window.get(), Qt::Key_F3);
    EXPECT_EQ(windows->WindowOf(zip), nullptr);

    // Closing only hides it; the next "Show result" brings back the same window.
    syncWindow->close();
    EXPECT_FALSE(syncWindow->isVisible());
    ClickRow(sync);
    QTest::keyClick(window.get(), Qt::Key_F3);
    EXPECT_EQ(windows->WindowOf(sync), syncWindow);
    EXPECT_TRUE(syncWindow->isVisible());

    // The profile goes, and its window with it.
    const QPointer<TfrmSyncResult> gone(syncWindow);
    ASSERT_EQ(DeleteIdleProfiles(*ctx, {sync}), QStringList{sync});
    EXPECT_EQ(windows->WindowOf(sync), nullptr);
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}
