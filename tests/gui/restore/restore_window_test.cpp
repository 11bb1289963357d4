// The Restore window driven as a person would: the versions are listed, a
// version's tree shows, the search finds a file across versions, chosen files
// are restored into a folder, the existing-item question is answered "for
// all", and the texts follow the language.

#include "test_env.h"
#include "qt_app.h"

#include "app/app_context.h"
#include "app/app_paths.h"
#include "gui/restore/restore_question.h"
#include "gui/restore/restore_window.h"
#include "lang/builtin_tables.h"
#include "profiles/backup_profile.h"
#include "profiles/task_queue.h"
#include "util/date_time.h"
#include "zip/zip_task.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// An archive made with Python's zipfile: name -> content, all at the given time.
bool MakeZip(const QString& path, const QStringList& namesAndData, int day) {
    // The inline script takes argv[1] as the archive path and argv[2] as the day of March 2024;
    // the remaining arguments alternate entry name and content, so {"a.txt", "first"} becomes an
    // entry a.txt holding "first", stamped 2024-03-<day> 10:00:00.
    QProcess python;
    python.start("python3", QStringList{"-c",
                                        "import sys, zipfile\n"
                                        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                        "day = int(sys.argv[2])\n"
                                        "for i in range(3, len(sys.argv), 2):\n"
                                        "    z.writestr(zipfile.ZipInfo(sys.argv[i], (2024, 3, day, 10, 0, 0)), sys.argv[i + 1])\n",
                                        path, QString::number(day)} +
                                namesAndData);
    // False is returned when the script does not finish within 60 seconds or exits with a nonzero
    // code; SetUp's ASSERT turns that into a fatal failure.
    return python.waitForFinished(60000) && python.exitCode() == 0;
}

class RestoreWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip comes first, before any folder or context is made, because every archive below
        // is written by python3.
        if (QStandardPaths::findExecutable("python3").isEmpty())
            GTEST_SKIP() << "python3 is not installed";
        QDir().mkpath(sandbox.file("data"));
        QDir().mkpath(sandbox.file("out"));
        // The context works over the sandbox's data and Lang folders; the built-in English tables
        // are installed so the texts compared later are English.
        ctx = std::make_unique<TAppContext>(TAppPaths{sandbox.file("data/"), sandbox.file("Lang/")});
        SetBuiltinEnglish(ctx->Language, ctx->Options.Language, ctx->Options.LanguageLocal);
        // Two versions of one profile: the day-4 archive has a.txt "first" and the day-5 archive
        // has a.txt "second!", while sub/b.txt holds "bee" in both.
        ASSERT_TRUE(MakeZip(sandbox.file("out/Docs.zip"), {"a.txt", "first", "sub/b.txt", "bee"}, 4));
        ASSERT_TRUE(MakeZip(sandbox.file("out/Docs[1].zip"), {"a.txt", "second!", "sub/b.txt", "bee"}, 5));
        TLumo_Zip& zip = TLumo_Zip::Create(*ctx, {});
        TZip_Settings s;
        s.nTitle = "Docs";
        s.nFolder = sandbox.file("out/");
        s.nValueList = {"1", sandbox.file("src/")};
        s.nSetFileVerList = true;
        // Each version's time matches the stamp written into its archive: day 4 for Docs.zip and
        // day 5 for Docs[1].zip.
        s.nFileVersionList = {
            {FromQDateTime(QDateTime(QDate(2024, 3, 4), QTime(10, 0))), sandbox.file("out/Docs.zip")},
            {FromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0))), sandbox.file("out/Docs[1].zip")}};
        zip.ApplyNewSettings(s, false);
        uid = zip.UID();
        // The window is built for the profile's UID after its settings and version list have been
        // applied.
        window = std::make_unique<TfrmRestore>(*ctx, uid);
        window->show();
    }

    void TearDown() override {
        // The window is destroyed before the context it was built over.
        window.reset();
        ctx.reset();
    }

    template <typename T>
    T* Child(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    // Flattens two levels: each top-level text, then its children indented by two spaces, matching
    // how search hits list their versions, e.g. "a.txt" followed by "  2024-03-05 10:00:00 —
    // changed".
    QStringList TreeTexts() const {
        QStringList texts;
        auto* tree = Child<QTreeWidget>("tvTree");
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            texts << tree->topLevelItem(i)->text(0);
            for (int k = 0; k < tree->topLevelItem(i)->childCount(); ++k)
                texts << "  " + tree->topLevelItem(i)->child(k)->text(0);
        }
        return texts;
    }

    // Clicks the row whose first column reads text (top level or below).
    void ClickRow(const char* treeName, const QString& text, Qt::KeyboardModifiers modifiers = {}) const {
        auto* tree = Child<QTreeWidget>(treeName);
        // MatchRecursive also finds rows under a top-level item, such as the version rows under a
        // search hit; the first match is clicked.
        const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        tree->scrollToItem(found.first());
        const QRect rect = tree->visualItemRect(found.first());
        // The click goes to the centre of the row's rectangle in viewport coordinates, after
        // scrolling so that rectangle is on screen.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    // Chooses the folder target, sets its path, clicks Restore, then waits up to 30 seconds for
    // Running() to turn false; the ASSERT only leaves this helper, so callers keep checking after
    // a timeout.
    void RestoreInto(const QString& folder) const {
        QTest::mouseClick(Child<QRadioButton>("rbFolder"), Qt::LeftButton);
        Child<QLineEdit>("edFolder")->setText(folder);
        QTest::mouseClick(Child<QPushButton>("btnRestore"), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([this] { return !window->Running(); }, 30000));
    }

    TestSandbox sandbox;
    std::unique_ptr<TAppContext> ctx;
    std::unique_ptr<TfrmRestore> window;
    QString uid;
};

TEST_F(RestoreWindowTest, VersionsTreeSearchAndARestoreOfChosenFiles) {
    auto* versions = Child<QTreeWidget>("tvVersions");
    ASSERT_EQ(versions->topLevelItemCount(), 2);
    // The newest version, the day-5 archive, is listed first.
    EXPECT_EQ(versions->topLevelItem(0)->text(0), "2024-03-05 10:00:00");
    // zipfile writes no entry for the folder itself.
    EXPECT_EQ(versions->topLevelItem(0)->text(2), "2");
    EXPECT_EQ(TreeTexts(), QStringList({"a.txt", "sub/b.txt"}));

    // The search finds a.txt in both versions; the older one differs from nothing before it.
    QTest::keyClicks(Child<QLineEdit>("edSearch"), "A.TXT");
    // The tree is polled for up to 5 seconds for the three rows, and on timeout the current rows
    // are printed joined by '|'.
    ASSERT_TRUE(WaitUntil([this] { return TreeTexts().size() == 3; }, 5000)) << TreeTexts().join('|').toStdString();
    EXPECT_EQ(TreeTexts(), QStringList({"a.txt", "  2024-03-05 10:00:00 — changed", "  2024-03-04 10:00:00 — changed"}));
    // Choosing the older version under the match chooses that version.
    ClickRow("tvTree", "2024-03-04 10:00:00 — changed");
    // Clicking the day-4 row under the hit makes the second version, Docs.zip, the current one.
    EXPECT_EQ(versions->currentItem(), versions->topLevelItem(1));
    RestoreInto(sandbox.file("back"));
    // Only a.txt was chosen, so it comes back with the day-4 content "first", sub/b.txt is not
    // written, and the result label reports one item created.
    EXPECT_EQ(sandbox.readFile("back/a.txt"), "first");
    EXPECT_FALSE(QFile::exists(sandbox.file("back/sub/b.txt")));
    EXPECT_TRUE(Child<QLabel>("lbResult")->text().contains("Created 1")) << Child<QLabel>("lbResult")->text().toStdString();
    EXPECT_TRUE(Child<QPushButton>("btnShowInFileManager")->isVisible());
}

TEST_F(RestoreWindowTest, TheExistingItemQuestionIsAskedOnceForAll) {
    // Both files already exist at the target, so restoring the newest version meets two conflicts.
    sandbox.writeFile("back/a.txt", "mine");
    sandbox.writeFile("back/sub/b.txt", "mine too");
    int asked = 0;
    // The question, when it opens, is answered "Keep both" for all.
    QTimer answer;
    // Every 20 ms the timer looks for a visible question window, ticks "for all" with the space
    // key and answers "Keep both"; asked counts how many questions appeared.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* question = qobject_cast<TfrmRestoreQuestion*>(top); question && question->isVisible()) {
                ++asked;
                auto* forAll = question->findChild<QCheckBox*>("cbForAll");
                QTest::keyClick(forAll, Qt::Key_Space);
                EXPECT_TRUE(forAll->isChecked());
                QTest::mouseClick(question->findChild<QPushButton*>("btnBoth"), Qt::LeftButton);
            }
    });
    answer.start(20);
    RestoreInto(sandbox.file("back"));
    // One question answered for all covers both conflicts; the existing files stay, and the
    // restored copies get the version's time, 20240305100000, inserted before the extension.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sandbox.readFile("back/a.txt"), "mine");
    EXPECT_EQ(sandbox.readFile("back/a (20240305100000).txt"), "second!");
    EXPECT_EQ(sandbox.readFile("back/sub/b (20240305100000).txt"), "bee");
}

TEST_F(RestoreWindowTest, AProfileIsNotStartedWhileItIsRestored) {
    // With the profile marked as restoring, RunTask must leave the queue not busy with it; the
    // flag is then cleared for the rest of the teardown.
    ctx->TaskQueue().SetRestoring(uid, true);
    // While one restore runs, the profile does not start.
    ctx->FindProfileByUID(uid)->RunTask(false);
    EXPECT_FALSE(ctx->TaskQueue().IsBusy(*ctx->FindProfileByUID(uid)));
    ctx->TaskQueue().SetRestoring(uid, false);
}

TEST_F(RestoreWindowTest, TextsFollowTheLanguage) {
    EXPECT_EQ(Child<QPushButton>("btnRestore")->text(), "Restore");
    // After switching to the Russian tables, SetLanguageToForm is called and the button and radio
    // texts are expected in Russian.
    SetBuiltinRussian(ctx->Language, ctx->Options.Language, ctx->Options.LanguageLocal);
    window->SetLanguageToForm();
    EXPECT_EQ(Child<QPushButton>("btnRestore")->text(), QString::fromUtf8("Восстановить"));
    EXPECT_EQ(Child<QRadioButton>("rbOriginal")->text(), QString::fromUtf8("На исходное место"));
}

} // namespace
