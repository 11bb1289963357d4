// A sync started at the shown main window that would empty its storage folder
// asks first: Stop (the default, taken with Enter) changes nothing, Continue
// deletes. Hidden in the tray, the window asks nothing and the run stops.

#include "main_window_fixture.h"

#include "../ui/dialog_driver.h"

#include "gui/app/profile_list_model.h"
#include "profiles/engine_events.h"
#include "profiles/task_queue.h"
#include "sync/sync_task.h"
#include "util/main_thread.h"

#include <QDir>
#include <QLabel>

namespace {

// The mirror is built and synced first, and only then emptied, so the next run would delete
// everything it holds.
class MassDeletionQuestionTest : public MainWindowTest {
protected:
    // A mirror of 3 folders of 10 files, in step; then its source is emptied.
    QString MakeEmptiedMirror() {
        // File i goes into d(i % 3), so each of d0, d1 and d2 holds 10 files.
        for (int i = 0; i < 30; ++i)
            sandbox.writeFile(QStringLiteral("Mirror/src/d%1/f%2.txt").arg(i % 3).arg(i), "content");
        const QString uid = AddSync("Mirror");
        // This first run brings the destination in step with the source.
        ctx->TaskQueue().RunTask(*ctx->FindProfileByUID(uid), false);
        WaitUntilQueueEmpty();
        EXPECT_EQ(Files().size(), 30);
        // The source is removed and made again empty, so it still exists but holds nothing.
        EXPECT_TRUE(QDir(sandbox.file("Mirror/src")).removeRecursively());
        EXPECT_TRUE(QDir().mkpath(sandbox.file("Mirror/src")));
        return uid;
    }
    // Counts the destination's files at the top level and in each of the three subfolders.
    QStringList Files() const {
        return QDir(sandbox.file("Mirror/dst")).entryList({"*.txt"}, QDir::Files, QDir::Name) +
               QDir(sandbox.file("Mirror/dst/d0")).entryList(QDir::Files) +
               QDir(sandbox.file("Mirror/dst/d1")).entryList(QDir::Files) +
               QDir(sandbox.file("Mirror/dst/d2")).entryList(QDir::Files);
    }
    // Starts the profile with its row's action button and answers the question.
    QString RunAndAnswer(const QString& uid, bool pressEnter, const QString& button) {
        QString asked;
        WhenModalOpens([&](QDialog& dialog) {
            for (QLabel* label : dialog.findChildren<QLabel*>())
                asked += label->text() + "\n";
            asked += dialog.windowTitle();
            QPushButton* stop = ButtonWithText(dialog, "Stop");
            ASSERT_NE(stop, nullptr);
            // Stop must hold the focus, so the Enter below answers Stop.
            EXPECT_EQ(dialog.focusWidget(), stop) << "Stop is the default answer";
            EXPECT_NE(ButtonWithText(dialog, "Continue"), nullptr);
            if (pressEnter)
                QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
            else
                Click(ButtonWithText(dialog, button));
        }, 6000); // the analysis comes first: up to 30 s on a busy machine
        ClickActionButton(uid);
        WaitUntilQueueEmpty();
        return asked;
    }
};

TEST_F(MassDeletionQuestionTest, StopChangesNothingAndContinueDeletes) {
    const QString uid = MakeEmptiedMirror();
    OpenWindow();
    // The question is answered once with Enter and once by clicking Stop; both times the 30 files
    // must stay.
    for (const bool enter : {true, false}) {
        const QString asked = RunAndAnswer(uid, enter, "Stop");
        EXPECT_TRUE(asked.contains("Mass deletion")) << asked.toStdString();
        EXPECT_TRUE(asked.contains("\"Mirror\"")) << asked.toStdString();
        // The 30 files plus the 3 folders d0 to d2 make the 33 items counted.
        EXPECT_TRUE(asked.contains("33 of 33 items in " + sandbox.file("Mirror/dst/"))) << asked.toStdString();
        EXPECT_EQ(Files().size(), 30);
        EXPECT_TRUE(window->Model()->RowValues(0)->txtStatus.contains("Nothing was changed"))
            << window->Model()->RowValues(0)->txtStatus.toStdString();
    }
    RunAndAnswer(uid, false, "Continue");
    // After Continue the files are gone and so are their folders.
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_FALSE(QDir(sandbox.file("Mirror/dst/d0")).exists());
    EXPECT_FALSE(window->Model()->RowValues(0)->txtStatus.contains("errors"))
        << window->Model()->RowValues(0)->txtStatus.toStdString();
}

TEST_F(MassDeletionQuestionTest, HiddenInTheTrayNothingIsAskedAndTheRunStops) {
    const QString uid = MakeEmptiedMirror();
    OpenWindow();
    // With the window hidden, the run must not ask and must stop by itself.
    window->hide();
    QStringList notices;
    QObject::connect(&ctx->Events(), &TEngineEvents::notify, window.get(),
                     [&](const QString& title, const QString& text, TNotifyKind) { notices << title + ": " + text; });
    // Started through the queue directly, since a hidden window offers no button to click.
    ctx->TaskQueue().RunTask(*ctx->FindProfileByUID(uid), false);
    WaitUntilQueueEmpty();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Files().size(), 30);
    // Exactly one notification reports the refused deletion in place of the question.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.front().startsWith("Mass deletion: \"Mirror\" would delete 33 of 33 items in ")) << notices.front().toStdString();
}

} // namespace
