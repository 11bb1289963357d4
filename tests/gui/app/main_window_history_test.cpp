// The main window opens the History window from a row's menu (that
// profile's runs) and from the tray menu (every profile's), one window for both.

#include "main_window_fixture.h"

#include "gui/history/history_window.h"
#include "gui/history/history_windows.h"
#include "history/history_store.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

namespace {

// Writes runs straight into the history store before the window is opened, one record per call.
class MainWindowHistoryTest : public MainWindowTest {
protected:
    void Store(const QString& uid, int minute) {
        THistoryStore store(ctx->Paths().DataFolder + THistoryStore::FileName());
        TRunRecord run;
        run.ProfileUID = uid;
        run.Title = uid;
        run.Kind = "sync";
        // A fixed date with the minute as the only variable keeps each profile's run distinct;
        // each run lasts five seconds.
        run.Started = QDateTime(QDate(2026, 5, 4), QTime(8, minute), Qt::UTC);
        run.Ended = run.Started.addSecs(5);
        THistorySetAside setAside;
        QString error;
        QDir().mkpath(ctx->Paths().DataFolder);
        // An ASSERT inside a helper ends only the helper, so the test goes on even when storing
        // fails.
        ASSERT_TRUE(store.Add(run, {}, run.Ended, setAside, error)) << error.toStdString();
    }
};

// The row menu opens the window on one profile's single run; the tray action reuses that same
// window, clears its profile and shows both runs.
TEST_F(MainWindowHistoryTest, TheRowMenuAndTheTrayOpenOneHistoryWindow) {
    const QString docs = AddSync("Documents");
    const QString photos = AddSync("Photos");
    Store(docs, 0);
    Store(photos, 1);
    TfrmMain& main = OpenWindow();
    InstallHistoryWindow(main, *ctx);

    ClickRow(photos);
    QAction* history = Item(main.RowMenu(), "miHistory");
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->text(), "Run history...");
    ASSERT_TRUE(history->isEnabled());
    history->trigger();
    THistoryWindow* opened = main.findChild<THistoryWindow*>();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->ShownProfile(), photos);
    EXPECT_EQ(opened->Runs()->model()->rowCount(), 1);

    QAction* tray = Item(main.TrayMenu(), "miTrayHistory");
    ASSERT_NE(tray, nullptr);
    tray->trigger();
    EXPECT_EQ(main.findChildren<THistoryWindow*>().size(), 1);
    EXPECT_EQ(opened->ShownProfile(), QString());
    EXPECT_EQ(opened->Runs()->model()->rowCount(), 2);
}

} // namespace
