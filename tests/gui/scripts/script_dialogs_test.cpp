// The program dialog and the deletion dialog of the script editor, filled in
// as a person would; and the program filter of the file picker.

#include "script_editor_driver.h"

#include "gui/scripts/execute_choose_dialog.h"
#include "gui/scripts/remove_choose_dialog.h"
#include "gui/ui/dialog_frame.h"
#include "gui/util/executable_filter.h"
#include "gui/util/pickers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Finds the Apply button by its object name; it is null if the dialog has no button with that
// name.
QPushButton* Apply(QWidget* modal) { return modal->findChild<QPushButton*>("pButtonApply"); }

// Right-clicks the field: its menu opens; the visible menu's item texts.
QStringList OpenFieldMenu(QLineEdit* field) {
    // Sending a context-menu event at (5, 5) makes the field open its own menu; if no popup
    // opened, the helper returns an empty list.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(field, &request);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return {};
    QStringList items;
    // Texts are collected in menu order, so the tests check the order of the items as well as the
    // items themselves.
    for (QAction* action : menu->actions())
        items << action->text();
    return items;
}

// Chooses the item of the open field menu; the menu closes.
void ChooseMenuItem(const char* name) {
    // ASSERT in a void helper leaves only this helper, not the calling test.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* item = menu->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(item, nullptr) << name;
    // The menu is hidden before the trigger, so a handler that opens a picker or a dialog runs
    // with no popup still open.
    menu->hide();
    item->trigger();
}

} // namespace

// Return moves the focus forward one field at a time and, on the Apply button, accepts the dialog.
TEST(ScriptProgramDialog, EnterWalksTheFieldsAndAppliesAtTheEnd) {
    EditorFixture f;
    std::optional<TExecuteValues> result;
    QStringList focusWalk;
    // WhenModalOpens registers the answer before ChooseExecuteApp opens the modal dialog and
    // blocks; the lambda runs inside that blocking call.
    WhenModalOpens([&focusWalk](QWidget* modal) {
        auto* file = modal->findChild<QLineEdit*>("edtFile");
        ASSERT_EQ(modal->focusWidget(), file);
        QTest::keyClicks(file, "/usr/bin/env");
        // Each Return records where the focus went: after step 0 the command field gets "-i", and
        // after step 2 the space toggles the only-one-app checkbox; the folder is left empty.
        for (int step = 0; step < 4; ++step) {
            QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
            focusWalk << modal->focusWidget()->objectName();
            if (step == 0)
                QTest::keyClicks(modal->focusWidget(), "-i");
            if (step == 2)
                QTest::keyClick(modal->focusWidget(), Qt::Key_Space);
        }
        QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
    });
    result = ChooseExecuteApp({});
    EXPECT_EQ(focusWalk, QStringList({"edtCommand", "edtFolder", "chkOnlyOneApp", "pButtonApply"}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->File, "/usr/bin/env");
    EXPECT_EQ(result->Cmd, "-i");
    EXPECT_EQ(result->Folder, "");
    EXPECT_TRUE(result->OnlyOneApp);
}

TEST(ScriptProgramDialog, ApplyNeedsAnAbsoluteFileAndEscCancels) {
    EditorFixture f;
    // A path of blanks only and a relative path are both refused; each keeps the dialog open and
    // returns the focus to the file field.
    for (const QString& typed : {QString("   "), QString("bin/tool")}) {
        SCOPED_TRACE(typed.toStdString());
        bool stayedOpen = false;
        WhenModalOpens([&](QWidget* modal) {
            TypeInto(modal->findChild<QLineEdit*>("edtFile"), typed);
            QTest::mouseClick(Apply(modal), Qt::LeftButton);
            stayedOpen = modal->isVisible();
            EXPECT_EQ(modal->focusWidget(), modal->findChild<QLineEdit*>("edtFile"));
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        // The starting values are valid, so the refusal comes only from the typed text; Esc then
        // cancels, and the call returns nothing.
        EXPECT_FALSE(ChooseExecuteApp({"/usr/bin/env", "", "", false}));
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(f.LastNotification(), "Invalid file path specified.");
    }
}

TEST(ScriptProgramDialog, EachFieldHasItsMenuAndTheFileButtonOffersPrograms) {
    EditorFixture f;
    // The clipboard holds 300 characters, while the test expects the pasted command to stop at
    // 220.
    f.dialogs.pClipboardText = [] { return QString(300, QLatin1Char('c')); };
    std::vector<TPickerRequest> asked;
    // The picker stub records every request and answers a folder or a file path according to the
    // kind asked for.
    TScopedPickerAnswers picker([&asked](const TPickerRequest& request) {
        asked.push_back(request);
        return QStringList{request.Kind == TPickerKind::Folder ? "/srv/work/" : "/opt/tool/run"};
    });
    std::optional<TExecuteValues> result;
    WhenModalOpens([](QWidget* modal) {
        auto* file = modal->findChild<QLineEdit*>("edtFile");
        auto* command = modal->findChild<QLineEdit*>("edtCommand");
        auto* folder = modal->findChild<QLineEdit*>("edtFolder");
        // Only the file and folder fields offer Choose; the command field offers Paste and Remove.
        EXPECT_EQ(OpenFieldMenu(file), QStringList({"Choose", "Paste", "Remove"}));
        ChooseMenuItem("miChoose");
        EXPECT_EQ(OpenFieldMenu(command), QStringList({"Paste", "Remove"}));
        ChooseMenuItem("miPaste");
        EXPECT_EQ(command->text(), QString(220, QLatin1Char('c')));
        EXPECT_EQ(OpenFieldMenu(folder), QStringList({"Choose", "Paste", "Remove"}));
        // Remove empties the folder field, so the folder picker opened next gets an empty start
        // path, as asked[1] checks.
        ChooseMenuItem("miRemove");
        EXPECT_EQ(folder->text(), "");
        EditFieldButton(folder)->trigger();
        QTest::mouseClick(Apply(modal), Qt::LeftButton);
    });
    result = ChooseExecuteApp({"/usr/bin/old", "", "/tmp/", false});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->File, "/opt/tool/run");
    EXPECT_EQ(result->Cmd, QString(220, QLatin1Char('c')));
    EXPECT_EQ(result->Folder, "/srv/work/");
    // Two requests: the file picker from the menu's Choose, which starts at the old file with the
    // program filter, and the folder picker from the field button.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Kind, TPickerKind::OpenFile);
    EXPECT_EQ(asked[0].StartPath, "/usr/bin/old");
    EXPECT_EQ(asked[0].FilterLines, QStringList({"Application|*.exe; *.com", "All files|*.*"}));
    EXPECT_EQ(asked[1].Kind, TPickerKind::Folder);
    EXPECT_EQ(asked[1].StartPath, "");
}

TEST(ScriptDeletionDialog, ApplyNeedsAnAbsolutePathAndTakesItWithoutBlanks) {
    EditorFixture f;
    struct Case {
        bool folder;
        QString typed;
        bool accepted;
    };
    // Cases: blanks only as a file, a relative folder, an absolute file padded with a space and a
    // tab, and an absolute folder; only the absolute ones are accepted.
    const Case cases[] = {
        {false, "   ", false},
        {true, "cache", false},
        {false, "  /home/anna/old.log\t", true},
        {true, "/home/anna/cache/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QString caption;
        WhenModalOpens([&](QWidget* modal) {
            caption = modal->windowTitle();
            TypeInto(modal->findChild<QLineEdit*>("edtPath"), c.typed);
            ClickButton(modal->findChild<QRadioButton*>("rbPermanent"));
            QTest::mouseClick(Apply(modal), Qt::LeftButton);
            // A refused path leaves the dialog visible, so Cancel closes it and lets
            // ChooseRemoveTarget return.
            if (modal->isVisible())
                QTest::mouseClick(modal->findChild<QPushButton*>("pButtonCancel"), Qt::LeftButton);
        });
        // The count is taken before the call, so the accepted cases can prove that no popup was
        // added.
        const int shown = f.NotificationCount();
        const std::optional<TRemoveValues> result = ChooseRemoveTarget(c.folder, {});
        EXPECT_EQ(caption, c.folder ? "Choose folder" : "Choose file");
        EXPECT_EQ(result.has_value(), c.accepted);
        if (c.accepted) {
            // The accepted path is compared with the typed text trimmed, so surrounding blanks are
            // dropped, not refused.
            EXPECT_EQ(result->Path, c.typed.trimmed());
            EXPECT_FALSE(result->ToRecycle);
            EXPECT_EQ(f.NotificationCount(), shown);
        } else {
            EXPECT_EQ(f.LastNotification(), "Incorrect value entered.");
        }
    }
}

TEST(ScriptDeletionDialog, TheButtonOpensThePickerOfItsKind) {
    EditorFixture f;
    std::vector<TPickerRequest> asked;
    TScopedPickerAnswers picker([&asked](const TPickerRequest& request) {
        asked.push_back(request);
        return QStringList{request.Kind == TPickerKind::Folder ? "/srv/old/" : "/srv/old.log"};
    });
    for (const bool folder : {false, true}) {
        bool recycleShown = false;
        WhenModalOpens([&recycleShown](QWidget* modal) {
            // The radio button is read before anything is clicked, so it shows the recycle-bin
            // choice the starting value {"/start", true} put there.
            recycleShown = modal->findChild<QRadioButton*>("rbToRecycleBin")->isChecked();
            EditFieldButton(modal->findChild<QLineEdit*>("edtPath"))->trigger();
            QTest::mouseClick(Apply(modal), Qt::LeftButton);
        });
        const std::optional<TRemoveValues> result = ChooseRemoveTarget(folder, {"/start", true});
        ASSERT_TRUE(result);
        EXPECT_TRUE(recycleShown);
        EXPECT_EQ(result->Path, folder ? "/srv/old/" : "/srv/old.log");
        EXPECT_TRUE(result->ToRecycle);
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Kind, TPickerKind::OpenFile);
    // The deletion dialog's file picker gets only the all-files filter, unlike the program
    // dialog's.
    EXPECT_EQ(asked[0].FilterLines, QStringList({"All files|*.*"}));
    EXPECT_EQ(asked[1].Kind, TPickerKind::Folder);
    // The folder picker starts from the field's current text.
    EXPECT_EQ(asked[1].StartPath, "/start");
}

TEST(ProgramFilter, ProgramMasksStandForTheExecutableFiles) {
    // A line counts as a program filter only if every mask in it is a program mask, regardless of
    // case; a mixed line or a line with no mask does not.
    EXPECT_TRUE(IsProgramFilterLine("Application|*.exe; *.com"));
    EXPECT_TRUE(IsProgramFilterLine("Приложение|*.EXE"));
    EXPECT_FALSE(IsProgramFilterLine("All files|*.*"));
    EXPECT_FALSE(IsProgramFilterLine("Mixed|*.exe; *.txt"));
    EXPECT_FALSE(IsProgramFilterLine("Nothing|"));

    TestSandbox box;
    box.writeFile("picks/tool", "#!/bin/sh\n");
    // Only this file gets the owner's execute permission; notes.txt stays plain, and sub is a
    // folder.
    QFile::setPermissions(box.file("picks/tool"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    box.writeFile("picks/notes.txt", "n");
    QDir().mkpath(box.file("picks/sub"));
    QFileSystemModel files;
    // The spy is made before setRootPath so that the directoryLoaded signal cannot come before it
    // is connected; loading may take up to 5 seconds.
    QSignalSpy loaded(&files, &QFileSystemModel::directoryLoaded);
    const QModelIndex root = files.setRootPath(box.file("picks"));
    ASSERT_TRUE(loaded.wait(5000));
    TExecutableFilterProxy proxy;
    proxy.setSourceModel(&files);
    const auto names = [&] {
        QStringList shown;
        const QModelIndex parent = proxy.mapFromSource(root);
        for (int row = 0; row < proxy.rowCount(parent); ++row)
            shown << proxy.index(row, 0, parent).data().toString();
        // The names are sorted, so the checks do not depend on the row order of the model.
        shown.sort();
        return shown;
    };
    // While inactive, the proxy passes every entry; once active, it hides files that cannot be
    // executed but keeps folders.
    EXPECT_EQ(names(), QStringList({"notes.txt", "sub", "tool"}));
    proxy.SetActive(true);
    EXPECT_EQ(names(), QStringList({"sub", "tool"}));
}
