// Applying the script editor's lists: refused while the profile is busy,
// stored and read back with every branch in its place, run by the engine as
// written; the closing question, Restore, and the main window's command.

#include "script_editor_driver.h"

#include "app/script_commands.h"
#include "gui/app/main_window_factory.h"
#include "gui/app/main_window.h"
#include "gui/app/profile_list_model.h"
#include "gui/app/profile_list_view.h"
#include "gui/ui/dialog_frame.h"
#include "gui/util/pickers.h"
#include "profiles/backup_profile.h"
#include "profiles/task_queue.h"
#include "settings/save_settings.h"
#include "util/main_thread.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// The deletion dialog: the path typed, deleted for good.
void AnswerRemovePermanently(const QString& path) {
    // The answer is registered in advance and runs when the next modal dialog opens, so it must be
    // called just before the command that opens that dialog.
    WhenModalOpens([path](QWidget* modal) {
        TypeInto(modal->findChild<QLineEdit*>("edtPath"), path);
        ClickButton(modal->findChild<QRadioButton*>("rbPermanent"));
        QTest::mouseClick(modal->findChild<QPushButton*>("pButtonApply"), Qt::LeftButton);
    });
}

// The file dialog: the file taken through the field's picker button.
void AnswerFileThroughPicker() {
    WhenModalOpens([](QWidget* modal) {
        // No name is given, so the first line edit findChild finds is used; that is the dialog's
        // field.
        QAction* button = EditFieldButton(modal->findChild<QLineEdit*>());
        ASSERT_NE(button, nullptr);
        button->trigger();
        QTest::mouseClick(modal->findChild<QPushButton*>("pButtonApply"), Qt::LeftButton);
    });
}

// Scans the saver's waiting requests; true if any one matches both the type and the UID.
bool HasRequest(const EditorFixture& f, TSaveSetType type, const QString& uid) {
    for (const TSaveTask& task : f.context->Saver().WaitingRequests())
        if (task.fType == type && task.fUID == uid)
            return true;
    return false;
}

} // namespace

TEST(ScriptEditorApply, ApplyWhileTheProfileIsQueuedKeepsTheWindowAndAfterTheRunSucceeds) {
    EditorFixture f;
    const QString uid = AddSyncWithScripts(f, {Action(TActionType::taPause, {"Pause=5"})}, {});
    // A start routine that starts no worker keeps the run under way.
    f.context->TaskQueue().SetEngineStart(TBackupClass::bcSync, [](TBackupTask&) {});
    ScriptEditorDriver editor(f, uid);
    // Registered before miAddPause, which opens the pause dialog on the after list's header.
    AnswerPause(12);
    editor.Command(editor.Header(false), "miAddPause");
    f.context->FindProfileByUID(uid)->RunTask(false);
    ASSERT_NE(f.context->FindProfileByUID(uid)->Status(), TTaskStatus::tsNone);

    // Apply is refused while the run is under way: a popup is shown, the window stays open and
    // modified, the profile's after list stays empty and no save request is queued.
    QTest::mouseClick(editor.Window().findChild<QPushButton*>("btnApply"), Qt::LeftButton);
    EXPECT_EQ(f.LastNotification(), "The task is active now, making changes is impossible at the moment.");
    EXPECT_TRUE(editor.Window().isVisible());
    EXPECT_TRUE(editor.Window().Modified());
    EXPECT_EQ(Describe(editor.Tree()).last(), "  Pause 12 sec.");
    EXPECT_TRUE(ProfileScripts(*f.context, uid)->After.empty());
    EXPECT_FALSE(HasRequest(f, TSaveSetType::stProfileScripts, uid));

    // Finishing the queue's first task frees the profile; the same click on Apply then closes the
    // window, stores "0 Pause=12" and queues the scripts' save request.
    f.context->TaskQueue().First()->Finished();
    ASSERT_FALSE(f.context->TaskQueue().IsBusy(*f.context->FindProfileByUID(uid)));
    QTest::mouseClick(editor.Window().findChild<QPushButton*>("btnApply"), Qt::LeftButton);
    EXPECT_FALSE(editor.Window().isVisible());
    EXPECT_EQ(DescribeList(ProfileScripts(*f.context, uid)->After), QStringList({"0 Pause=12"}));
    EXPECT_TRUE(HasRequest(f, TSaveSetType::stProfileScripts, uid));
}

namespace {

// Builds, through the window, a before list with a process condition whose
// yes branch empties the Trash, and an after list with a file condition whose
// yes branch pauses and whose no branch deletes a file.
void BuildTwoConditions(ScriptEditorDriver& editor, const QString& flag, const QString& victim) {
    // This answer belongs to the process dialog opened by miConditionProcessRunning on the next
    // line.
    WhenModalOpens([](QWidget* modal) {
        TypeInto(modal->findChild<QLineEdit*>(), "postfix");
        QTest::mouseClick(modal->findChild<QPushButton*>("pButtonApply"), Qt::LeftButton);
    });
    editor.Command(editor.Header(true), "miConditionProcessRunning");
    // The new condition is the before list's first row, and its first child is the yes branch.
    editor.Command(editor.Header(true)->ChildRow(0)->ChildRow(0), "miAddEmptyRecycleBin");

    // The picker answers the flag path to every request and stays in place until the function
    // ends, so it covers the file dialog opened by miConditionFileExists.
    TScopedPickerAnswers picker([flag](const TPickerRequest&) { return QStringList{flag}; });
    AnswerFileThroughPicker();
    editor.Command(editor.Header(false), "miConditionFileExists");
    TScriptRow* condition = editor.Header(false)->ChildRow(0);
    AnswerPause(3);
    editor.Command(condition->ChildRow(0), "miAddPause");
    AnswerRemovePermanently(victim);
    // The condition's second child is the no branch.
    editor.Command(condition->ChildRow(1), "miRemoveFile");
}

} // namespace

TEST(ScriptEditorApply, BranchesComeBackUnderTheirConditionsAfterSavingAndReloading) {
    EditorFixture f;
    const QString flag = f.box.file("flag.txt");
    f.box.writeFile("flag.txt", "f");
    const QString uid = AddSyncWithScripts(f, {}, {});
    // The profile is on disk before the editor runs: what follows is stored
    // by the editor's own save request.
    f.Save();
    {
        ScriptEditorDriver editor(f, uid);
        BuildTwoConditions(editor, flag, "/home/anna/old.log");
        QTest::mouseClick(editor.Window().findChild<QPushButton*>("btnApply"), Qt::LeftButton);
        EXPECT_FALSE(editor.Window().isVisible());
    }
    // Saving and reloading makes the checks below read the lists from disk, not from memory.
    f.Save();
    f.Reload();

    const std::optional<TProfileScripts> stored = ProfileScripts(*f.context, uid);
    ASSERT_TRUE(stored);
    EXPECT_EQ(DescribeList(stored->Before), QStringList({"10 Process=postfix", "  yes 2"}));
    EXPECT_EQ(DescribeList(stored->After),
              QStringList({"3 File=" + flag, "  yes 0 Pause=3", "  no 11 File=/home/anna/old.log ToRecycle=0"}));
    ScriptEditorDriver again(f, uid);
    // The reopened tree shows only the file name of each path, while the stored list keeps the
    // full path.
    EXPECT_EQ(Describe(again.Tree()),
              QStringList({"Before performing the task", "  If running process: postfix", "    Condition is true",
                           "      Empty recycle bin", "    Condition is false", "After completing the task",
                           "  If file exists: flag.txt", "    Condition is true", "      Pause 3 sec.",
                           "    Condition is false", "      Remove file old.log"}));
    // Loading the lists must not count as a change.
    EXPECT_FALSE(again.Window().Modified());
}

// The lists written through the window, stored and loaded again, run in a
// real sync run: the pause waits, the deletion deletes, and only the branch
// the condition chose runs.
TEST(ScriptEditorApply, TheWrittenListsRunInARealRun) {
    EditorFixture f;
    const QString flag = f.box.file("flag.txt");
    const QString victim = f.box.file("victim.txt");
    const QString yesTarget = f.box.file("yes.txt");
    const QString noTarget = f.box.file("no.txt");
    // source/a.txt is the file the sync itself should copy, checked in storage at the end.
    for (const char* name : {"flag.txt", "victim.txt", "yes.txt", "no.txt", "source/a.txt"})
        f.box.writeFile(name, "x");
    const QString uid = AddSyncWithScripts(f, {}, {});
    // The profile is on disk before the editor runs: what follows is stored
    // by the editor's own save request.
    f.Save();
    {
        ScriptEditorDriver editor(f, uid);
        TScriptRow* before = editor.Header(true);
        AnswerPause(1);
        // Commands on the header add at the end of its list, so the pause, the deletion and the
        // condition end up at rows 0, 1 and 2, which is why the condition is ChildRow(2).
        editor.Command(before, "miAddPause");
        AnswerRemovePermanently(victim);
        editor.Command(before, "miRemoveFile");
        TScopedPickerAnswers picker([flag](const TPickerRequest&) { return QStringList{flag}; });
        AnswerFileThroughPicker();
        editor.Command(before, "miConditionFileExists");
        TScriptRow* condition = before->ChildRow(2);
        AnswerRemovePermanently(yesTarget);
        editor.Command(condition->ChildRow(0), "miRemoveFile");
        AnswerRemovePermanently(noTarget);
        editor.Command(condition->ChildRow(1), "miRemoveFile");
        // btnApplyClick reports whether the lists were applied.
        ASSERT_TRUE(editor.Window().btnApplyClick());
    }
    f.Save();
    f.Reload();

    TLumo_BackupProfile* profile = f.context->FindProfileByUID(uid);
    ASSERT_NE(profile, nullptr);
    QElapsedTimer timer;
    timer.start();
    profile->RunTask(false);
    // The main thread is kept serving until the queue is empty, so the run can finish before the
    // checks.
    ServeMainThreadWhile([&] { return !f.context->TaskQueue().IsEmpty(); });
    // A one-second pause makes the run last at least 1000 ms.
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_FALSE(QFile::exists(victim));
    // The flag exists, so only the yes branch runs: yes.txt is deleted and no.txt is kept.
    EXPECT_FALSE(QFile::exists(yesTarget));
    EXPECT_TRUE(QFile::exists(noTarget));
    EXPECT_TRUE(QFile::exists(f.box.file("storage/a.txt")));
}

TEST(ScriptEditorApply, ClosingWithChangesAsksAndEachAnswerDoesWhatItSays) {
    EditorFixture f;
    const QString uid = AddSyncWithScripts(f, {Action(TActionType::taPause, {"Pause=5"})}, {});
    ScriptEditorDriver editor(f, uid);
    QPushButton* close = editor.Window().findChild<QPushButton*>("btnClose");
    editor.Command(editor.Header(false), "miAddBreakTask");

    // The answer must be registered before the click, because the closing question is modal and
    // blocks the click until it is answered.
    PressInNextModal("Cancel");
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(editor.Window().isVisible());
    EXPECT_TRUE(editor.Window().Modified());

    PressInNextModal("No");
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(editor.Window().isVisible());
    // No closes the window without storing, so the after list is still empty.
    EXPECT_TRUE(ProfileScripts(*f.context, uid)->After.empty());

    ScriptEditorDriver again(f, uid);
    again.Command(again.Header(false), "miAddBreakTask");
    PressInNextModal("Yes");
    // Esc asks the same closing question, and Yes stores the change before the window closes.
    QTest::keyClick(&again.Window(), Qt::Key_Escape);
    EXPECT_FALSE(again.Window().isVisible());
    EXPECT_EQ(DescribeList(ProfileScripts(*f.context, uid)->After), QStringList({"8"}));

    // Unchanged: closing asks nothing.
    ScriptEditorDriver third(f, uid);
    QTest::mouseClick(third.Window().findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    EXPECT_FALSE(third.Window().isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ScriptEditorApply, RestoreShowsTheProfilesListsAgain) {
    EditorFixture f;
    const QString uid = AddSyncWithScripts(f, {Action(TActionType::taPause, {"Pause=5"})}, {});
    ScriptEditorDriver editor(f, uid);
    const QStringList start = Describe(editor.Tree());
    // One row is deleted and one added, so Restore has two changes to undo.
    editor.Command(editor.Header(true)->ChildRow(0), "miDelete");
    editor.Command(editor.Header(false), "miAddEmptyRecycleBin");
    ASSERT_NE(Describe(editor.Tree()), start);
    QTest::mouseClick(editor.Window().findChild<QPushButton*>("btnRestore"), Qt::LeftButton);
    EXPECT_EQ(Describe(editor.Tree()), start);
    EXPECT_FALSE(editor.Window().Modified());
    // After Restore the before list's header is selected.
    EXPECT_EQ(editor.Tree()->SelectedRow(), editor.Header(true));
}

// The main window's Script command (F4) opens the editor on the selected profile.
TEST(ScriptEditorApply, TheMainWindowsScriptCommandOpensTheEditor) {
    EditorFixture f;
    const QString uid = AddSyncWithScripts(f, {Action(TActionType::taPause, {"Pause=5"})}, {}, "Photos");
    const std::unique_ptr<TfrmMain> built = BuildMainWindow(*f.context, {});
    TfrmMain& window = *built;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect row = window.ListView()->visualRect(window.Model()->index(window.Model()->RowOf(uid)));
    // Clicking the profile's row selects it, and F4 acts on that selection.
    QTest::mouseClick(window.ListView()->viewport(), Qt::LeftButton, {}, row.center());

    QString caption;
    QStringList rows;
    // The editor opens modally, so the answer records its caption and rows, then closes it to let
    // keyClick return; any other modal dialog is only closed.
    WhenModalOpens([&](QWidget* modal) {
        if (auto* editor = qobject_cast<TfrmScript*>(modal)) {
            caption = editor->windowTitle();
            rows = Describe(editor->Tree());
        }
        modal->close();
    });
    QTest::keyClick(&window, Qt::Key_F4);
    EXPECT_EQ(caption, "Script editor for profile Photos");
    EXPECT_EQ(rows, QStringList({"Before performing the task", "  Pause 5 sec.", "After completing the task"}));
    // No popup may be shown by opening the editor.
    EXPECT_EQ(f.NotificationCount(), 0); // no "not available yet" popup
    window.hide();
}
