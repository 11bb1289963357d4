// The Restore window is reached from the tray (a submenu of the profiles)
// and from a result window's profile menu, as from a row's menu.

#include "main_window_fixture.h"

#include "app/app_context.h"
#include "gui/restore/restore_window.h"
#include "profiles/backup_profile.h"
#include "gui/ui/result_window_base.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {

// Collects captions of visible Restore windows, sorted so comparisons do not depend on the order
// of top-level widgets.
class MainWindowRestoreTest : public MainWindowTest {
protected:
    // The shown Restore windows' captions.
    static QStringList ShownRestoreWindows() {
        QStringList captions;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmRestore*>(widget) && widget->isVisible())
                captions << widget->windowTitle();
        captions.sort();
        return captions;
    }
};

TEST_F(MainWindowRestoreTest, TheTrayListsEveryProfileAndOpensItsRestoreWindow) {
    const QString docs = AddSync("Documents");
    const QString photos = AddFolderZip("Photos");
    TfrmMain& main = OpenWindow();

    auto* submenu = main.TrayMenu()->findChild<QMenu*>(QStringLiteral("pmTrayRestore"));
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(submenu->title(), "Restore files...");
    // The submenu's entries are built when it is about to show, so the signal is emitted by hand
    // instead of opening the menu.
    emit submenu->aboutToShow();
    QStringList titles;
    for (QAction* entry : submenu->actions())
        titles << entry->text();
    EXPECT_EQ(titles, (QStringList{"Documents", "Photos"}));

    // Each entry's object name is "miTrayRestore_" followed by the profile's UID.
    Item(submenu, qPrintable("miTrayRestore_" + photos))->trigger();
    EXPECT_EQ(ShownRestoreWindows(), QStringList{"Restore: Photos"});
    // Opened again, the list follows the profiles as they are then.
    ASSERT_TRUE(ctx->FindProfileByUID(docs)->Delete());
    emit submenu->aboutToShow();
    ASSERT_EQ(submenu->actions().size(), 1);
    EXPECT_EQ(submenu->actions().front()->text(), "Photos");
}

TEST_F(MainWindowRestoreTest, AResultWindowOpensItsProfilesRestoreWindow) {
    const QString docs = AddSync("Documents");
    TfrmMain& main = OpenWindow();
    ASSERT_TRUE(main.Hooks().ShowResult);
    // The ShowResult hook opens the result window for this UID; it is then found among the
    // top-level widgets by its UID, and the last match wins.
    main.Hooks().ShowResult(docs);
    TResultWindowBase* result = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<TResultWindowBase*>(widget); shown && shown->UID() == docs)
            result = shown;
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->RestoreItem()->text(), "Restore files...");
    // The result window's Restore item opens a Restore window captioned with the profile's title.
    result->RestoreItem()->trigger();
    EXPECT_EQ(ShownRestoreWindows(), QStringList{"Restore: Documents"});
}

} // namespace
