// The History window driven as a person would: a profile chosen, a run
// selected, its entries filtered and copied, and its texts in both languages.

#include "app/app_context.h"
#include "gui/history/history_window.h"
#include "history/history_store.h"
#include "lang/builtin_tables.h"
#include "sync/sync_task.h"

#include "test_env.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QDateTime kStart(QDate(2026, 5, 4), QTime(8, 30), Qt::UTC);

// Fixture members are destroyed in reverse order, so the context goes before the sandbox folder it
// points into. Each test starts with English texts and two profiles, Documents and Photos, whose
// UIDs are kept in docs and photos.
class HistoryWindowTest : public ::testing::Test {
protected:
    HistoryWindowTest() {
        // Both folder paths end in a slash because Store builds the history file path by plain
        // concatenation of DataFolder and the file name.
        ctx = std::make_unique<TAppContext>(TAppPaths{sandbox.path() + "/data/", sandbox.path() + "/Lang/"});
        QString name;
        bool local = true;
        // The built-in English table makes the displayed texts such as "Errors" or "Held back"
        // fixed. The name and local out-values are not used.
        SetBuiltinEnglish(ctx->Language, name, local);
        // The data folder must exist before the profiles and the history file are written under
        // it.
        QDir().mkpath(sandbox.path() + "/data");
        docs = MakeProfile("Documents");
        photos = MakeProfile("Photos");
    }
    QString MakeProfile(const QString& title) {
        TLumo_Sync& sync = TLumo_Sync::Create(*ctx, {});
        TSyncSettings settings;
        settings.nTitle = title;
        settings.nValueList << sandbox.path() + "/src/" << sandbox.path() + "/dst/";
        sync.ApplyNewSettings(settings, false);
        // Runs are tied to a profile by this UID through ProfileUID, not by the title.
        return sync.UID();
    }
    // Stores a run of the profile, started minutes after kStart.
    void Store(const QString& uid, const QString& title, int minutes, TRunResult result,
               const std::vector<QByteArray>& paths = {}) {
        // Each call opens the store anew on the same file, so successive calls add up: the first
        // test sees three runs after three calls.
        THistoryStore store(ctx->Paths().DataFolder + THistoryStore::FileName());
        TRunRecord run;
        run.ProfileUID = uid;
        run.Title = title;
        run.Kind = "sync";
        run.Starter = TRunStarter::rsSchedule;
        run.Started = kStart.addSecs(minutes * 60);
        // A fixed 75-second run, shown in the duration column as 0:01:15.
        run.Ended = run.Started.addSecs(75);
        run.Result = result;
        run.Tally.CopiedFiles = static_cast<qint64>(paths.size());
        run.Tally.CopiedBytes = 2048;
        // Each path becomes one new, done change, so a run's entries table has as many rows as
        // paths were given.
        for (const QByteArray& path : paths)
            run.Tally.AddChange({TChangeKind::ckNew, TChangeOutcome::coDone, path});
        // Only a failed run gets an error text, which the runs table shows in column 8.
        run.ErrorText = result == TRunResult::rrSuccess ? QString() : QStringLiteral("disk full");
        THistorySetAside setAside;
        QString error;
        // A fatal assertion here ends only this helper, not the calling test.
        ASSERT_TRUE(store.Add(run, {}, run.Ended, setAside, error)) << error.toStdString();
    }
    // Reads the display text of one cell through the view's model, as the window presents it.
    static QString Cell(QTableView* view, int row, int column) {
        return view->model()->index(row, column).data().toString();
    }

    TestSandbox sandbox;
    std::unique_ptr<TAppContext> ctx;
    QString docs, photos;
};

// Documents runs at +0 (two files) and +10 minutes (errors, three files), Photos at +5.
TEST_F(HistoryWindowTest, AProfilesRunsNewestFirstTheirEntriesFilteredAndCopied) {
    Store(docs, "Documents", 0, TRunResult::rrSuccess, {"/home/u/docs/a.txt", "/home/u/docs/b.odt"});
    Store(photos, "Photos", 5, TRunResult::rrSuccess, {"/home/u/pics/1.jpg"});
    Store(docs, "Documents", 10, TRunResult::rrErrors,
          {"/home/u/docs/report.odt", "/home/u/docs/notes.txt", "/home/u/docs/old/report-2025.odt"});

    THistoryWindow window(*ctx, {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableView* runs = window.Runs();
    // With no profile chosen, every run is listed, newest first: the Documents error run at +10,
    // then Photos at +5.
    ASSERT_EQ(runs->model()->rowCount(), 3);
    EXPECT_EQ(Cell(runs, 0, 0), "Errors");
    EXPECT_EQ(Cell(runs, 1, 1), "Photos");
    EXPECT_EQ(Cell(runs, 0, 3), "0:01:15");
    EXPECT_EQ(Cell(runs, 0, 8), "disk full");
    // The result column carries an icon as well as its text.
    EXPECT_FALSE(runs->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());

    // Only the Documents runs, chosen in the list as a person would.
    QComboBox* profiles = window.Profiles();
    profiles->setFocus();
    // One step down from the first entry of the list must land on Documents; the assert pins that
    // order.
    QTest::keyClick(profiles, Qt::Key_Down);
    ASSERT_EQ(window.ShownProfile(), docs);
    // Now only the two Documents runs remain: Errors at +10, then Success at +0.
    ASSERT_EQ(runs->model()->rowCount(), 2);
    EXPECT_EQ(Cell(runs, 1, 0), "Success");

    // The newest run is selected: its entries, then narrowed by the filter.
    QTableView* entries = window.Entries();
    // The newest run is selected without a click, so its three paths fill the entries table.
    ASSERT_EQ(entries->model()->rowCount(), 3);
    // Upper-case "REPORT" still matches report.odt and old/report-2025.odt, but not notes.txt.
    QTest::keyClicks(window.Filter(), "REPORT");
    ASSERT_EQ(entries->model()->rowCount(), 2);
    EXPECT_EQ(Cell(entries, 0, 2), "/home/u/docs/report.odt");
    EXPECT_EQ(Cell(entries, 0, 0), "New");
    EXPECT_EQ(Cell(entries, 0, 1), "Done");

    QApplication::clipboard()->clear();
    QTest::mouseClick(window.CopyButton(), Qt::LeftButton);
    // The copy holds one line for the selected run, then only the entries the filter lets through,
    // tab-separated. SkipEmptyParts drops a trailing newline.
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Errors\tDocuments\t")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "New\tDone\t/home/u/docs/report.odt");
    EXPECT_EQ(lines[2], "New\tDone\t/home/u/docs/old/report-2025.odt");

    // The older run by a click: its own entries, the filter kept.
    const QRect second = runs->visualRect(runs->model()->index(1, 1));
    // The older run's paths, a.txt and b.odt, do not contain "report", so the kept filter hides
    // both until it is cleared.
    QTest::mouseClick(runs->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(entries->model()->rowCount(), 0);
    window.Filter()->clear();
    EXPECT_EQ(entries->model()->rowCount(), 2);
}

TEST_F(HistoryWindowTest, ANewRunAppearsAndTheTextsFollowTheLanguage) {
    // Opened on Photos before any run of it is stored.
    THistoryWindow window(*ctx, photos);
    window.show();
    EXPECT_EQ(window.Runs()->model()->rowCount(), 0);
    EXPECT_EQ(window.Note()->text(), "No run has been recorded yet.");
    // Copy is disabled while there is nothing to copy.
    EXPECT_FALSE(window.CopyButton()->isEnabled());

    Store(photos, "Photos", 0, TRunResult::rrHeldBack);
    // The run is stored after the window opened; Reload is what brings it into the table here.
    window.Reload();
    ASSERT_EQ(window.Runs()->model()->rowCount(), 1);
    EXPECT_EQ(Cell(window.Runs(), 0, 0), "Held back");
    EXPECT_TRUE(window.CopyButton()->isEnabled());

    QString name;
    bool local = true;
    SetBuiltinRussian(ctx->Language, name, local);
    // After the language table changes, SetLanguageToForm re-texts the title, the result cells and
    // the column headers.
    window.SetLanguageToForm();
    EXPECT_EQ(window.windowTitle(), "История запусков");
    EXPECT_EQ(Cell(window.Runs(), 0, 0), "Задержан");
    EXPECT_EQ(window.Runs()->model()->headerData(0, Qt::Horizontal).toString(), "Результат");
}

} // namespace
