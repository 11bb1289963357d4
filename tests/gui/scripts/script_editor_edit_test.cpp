// Editing the actions of a script: each kind opens its own dialog filled with
// the action's values, a cancelled dialog changes nothing, an applied one
// replaces the values; pauses out of range become 30.

#include "script_editor_driver.h"

#include "app/script_commands.h"
#include "gui/ui/dialog_frame.h"
#include "gui/ui/link_controls.h"
#include "gui/ui/link_host.h"
#include "gui/util/pickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// What a dialog shows: its caption, then its fields from top to bottom.
QStringList Snapshot(QWidget* dialog) {
    // Only four kinds of field are collected: line edits, lists, check boxes and option buttons. A
    // spin box holds a line edit of its own, which would show the number a second time, so that
    // one is skipped here and the spin box is read separately below.
    QList<QWidget*> fields;
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        // A number field's own text line is read as the number below.
        const bool insideNumber = qobject_cast<QSpinBox*>(child->parentWidget()) != nullptr;
        if ((qobject_cast<QLineEdit*>(child) && !insideNumber) || qobject_cast<QComboBox*>(child) ||
            qobject_cast<QCheckBox*>(child) || qobject_cast<QRadioButton*>(child))
            fields << child;
    }
    // Fields are ordered by their top-left corner in the dialog's coordinates, first by row and
    // then by column. For example, an edit at y=10 comes before a check box at y=40, and two
    // fields at the same y are read left to right.
    std::sort(fields.begin(), fields.end(), [dialog](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(dialog, QPoint()), pb = b->mapTo(dialog, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    // The caption goes first, so a wrongly chosen dialog already differs on the first line of the
    // comparison.
    QStringList lines{dialog->windowTitle()};
    for (QWidget* field : fields) {
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            lines << "edit " + edit->text();
        else if (auto* combo = qobject_cast<QComboBox*>(field))
            lines << "list " + combo->currentText();
        else if (auto* check = qobject_cast<QCheckBox*>(field))
            lines << "check " + check->text() + (check->isChecked() ? " on" : " off");
        else if (auto* radio = qobject_cast<QRadioButton*>(field))
            lines << "choice " + radio->text() + (radio->isChecked() ? " on" : " off");
    }
    // Only the first spin box found is read, and it is always appended last, wherever it sits. A
    // pause dialog therefore reads as its caption followed by "number 45".
    if (auto* spin = dialog->findChild<QSpinBox*>())
        lines << "number " + QString::number(spin->value());
    return lines;
}

// The three ways a person can start editing the selected action.
enum class Entry { Menu, Link, DoubleClick };

// One row of the cancel test: a label for the trace, how editing is opened, and the Snapshot lines
// expected from the dialog.
struct EditCase {
    const char* label;
    Entry entry;
    QStringList shown;
};

// Opens the edit dialog of the row in the chosen way. The dialog is modal, so the handler
// registered beforehand must close it, or this call never returns.
void OpenEdit(ScriptEditorDriver& editor, TScriptRow* row, Entry entry) {
    switch (entry) {
    case Entry::Menu: editor.Command(row, "miEdit"); break;
    case Entry::Link:
        // The edit link acts on the selected row, so the row is clicked before the link's label.
        editor.Click(row);
        QTest::mouseClick(editor.Window().EditLink()->Link()->pLabel, Qt::LeftButton);
        break;
    case Entry::DoubleClick: editor.DoubleClick(row); break;
    }
}

// The fixture supplies a fixed drive list and creates a file and a folder in the sandbox, which
// the file and folder conditions point at.
class ScriptEditorEditing : public ::testing::Test {
protected:
    ScriptEditorEditing() {
        // The order matters: the applied-dialog test presses Down once to move from /media/usb to
        // /media/card. The dialog shows each entry as its path followed by its label in brackets.
        f.dialogs.pPresentDrives = [] {
            return QList<TDriveItem>{{"/", "system"}, {"/media/usb", "USB"}, {"/media/card", "CARD"}};
        };
        file = f.box.file("data/report.txt");
        f.box.writeFile("data/report.txt", "r");
        folder = f.box.file("data/");
    }

    // One action of each editable kind, plus the two that cannot be edited. The tests address rows
    // by index: 0 to 8 are the cases in order, 9 is the recycle bin action and 10 is the script
    // stop. Row 4 has a yes branch and row 5 a no branch, so a test can check that editing keeps
    // the branches.
    TLumo_ScriptList EveryKind() const {
        return {
            Action(TActionType::taPause, {"Pause=45"}),
            Action(TActionType::taExecute, {"File=/usr/bin/env", "Cmd=-i", "Folder=/tmp/", "OnlyOneApp=True"}),
            Action(TActionType::taDeleteFile, {"File=/home/anna/old.log", "ToRecycle=0"}),
            Action(TActionType::taDeleteFolder, {"Folder=/home/anna/cache/", "ToRecycle=1"}),
            Condition(TActionType::taIfFileExists, {"File=" + file}, {Action(TActionType::taPause, {"Pause=1"})}, {}),
            Condition(TActionType::taIfFolderExists, {"Folder=" + folder}, {},
                      {Action(TActionType::taEmptyRecycleBin)}),
            Condition(TActionType::taIfDriveExists, {"Drive=/media/usb"}, {}, {}),
            Condition(TActionType::taIfAppRunning, {"App=/usr/bin/env"}, {}, {}),
            Condition(TActionType::taIfProcessRunning, {"Process=backupd"}, {}, {}),
            Action(TActionType::taEmptyRecycleBin),
            Action(TActionType::taBreakScript),
        };
    }

    EditorFixture f;
    QString file;
    QString folder;
};

} // namespace

TEST_F(ScriptEditorEditing, EachKindOpensItsDialogFilledAndACancelChangesNothing) {
    // Only the Before list is filled; the After list stays empty.
    const QString uid = AddSyncWithScripts(f, EveryKind(), {});
    ScriptEditorDriver editor(f, uid);
    // Both the tree's text and the stored list are recorded, so a cancel is checked on the view
    // and on the data.
    const QStringList before = Describe(editor.Tree());
    const QStringList stored = DescribeList(editor.Tree()->List(true));
    // Case i edits row i of EveryKind. The entry ways rotate Menu, Link, DoubleClick, so each way
    // is used on three kinds.
    const EditCase cases[] = {
        {"pause", Entry::Menu, {"Pause value", "number 45"}},
        {"program start", Entry::Link,
         {"Execute app", "edit /usr/bin/env", "edit -i", "edit /tmp/", "check Only one app on"}},
        {"file deletion", Entry::DoubleClick,
         {"Choose file", "edit /home/anna/old.log", "choice To recycle bin off", "choice Permanent on"}},
        {"folder deletion", Entry::Menu,
         {"Choose folder", "edit /home/anna/cache/", "choice To recycle bin on", "choice Permanent off"}},
        {"file condition: the file dialog", Entry::Link, {"Choose file", "edit " + file}},
        {"folder condition: the folder dialog", Entry::DoubleClick, {"Choose folder", "edit " + folder}},
        {"drive condition", Entry::Menu, {"Choose disk", "list /media/usb [USB]"}},
        {"program condition", Entry::Link, {"Choose application", "edit /usr/bin/env"}},
        {"process condition", Entry::DoubleClick, {"Choose process", "edit backupd"}},
    };
    int index = 0;
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.label);
        QStringList shown;
        // The handler is registered before the dialog opens, because the modal dialog blocks until
        // it is closed. It takes a snapshot and then presses Cancel.
        WhenModalOpens([&shown](QWidget* modal) {
            shown = Snapshot(modal);
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("pButtonCancel")), Qt::LeftButton);
        });
        OpenEdit(editor, editor.Header(true)->ChildRow(index++), c.entry);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Describe(editor.Tree()), before);
        EXPECT_EQ(DescribeList(editor.Tree()->List(true)), stored);
        EXPECT_FALSE(editor.Window().Modified());
    }
    // Emptying the Trash and the stop actions have nothing to edit: no dialog.
    for (int row : {9, 10}) {
        editor.Command(editor.Header(true)->ChildRow(row), "miEdit");
        // This short wait gives a dialog time to appear if the command wrongly opened one.
        QTest::qWait(50);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_EQ(DescribeList(editor.Tree()->List(true)), stored);
    EXPECT_FALSE(editor.Window().Modified());
}

TEST_F(ScriptEditorEditing, AnAppliedDialogReplacesTheValuesAndKeepsTheBranches) {
    const QString uid = AddSyncWithScripts(f, EveryKind(), {});
    ScriptEditorDriver editor(f, uid);
    TScriptRow* list = editor.Header(true);

    // The program start: a new command line, "only one app" off.
    WhenModalOpens([](QWidget* modal) {
        // Whatever command line the row held is replaced with "--verbose".
        TypeInto(modal->findChild<QLineEdit*>("edtCommand"), "--verbose");
        // Clearing "only one app" removes the OnlyOneApp line from the stored values, as the
        // expected values below show.
        ClickButton(modal->findChild<QCheckBox*>("chkOnlyOneApp"));
        QTest::mouseClick(modal->findChild<QPushButton*>("pButtonApply"), Qt::LeftButton);
    });
    editor.DoubleClick(list->ChildRow(1));
    // The folder condition gets another folder through the picker; its no
    // branch stays.
    const QString other = f.box.file("other/");
    // A file is written inside other/ so that the chosen folder exists on disk.
    f.box.writeFile("other/x", "x");
    // While this object lives, the picker answers with the other folder. It also checks that a
    // folder picker was requested and not a file picker.
    TScopedPickerAnswers picker([other](const TPickerRequest& request) {
        EXPECT_EQ(request.Kind, TPickerKind::Folder);
        return QStringList{other};
    });
    WhenModalOpens([](QWidget* modal) {
        // The dialog has a single line edit. Its attached button opens the picker, whose answer
        // fills the field before Apply.
        QAction* button = EditFieldButton(modal->findChild<QLineEdit*>());
        ASSERT_NE(button, nullptr);
        button->trigger();
        QTest::mouseClick(modal->findChild<QPushButton*>("pButtonApply"), Qt::LeftButton);
    });
    editor.Command(list->ChildRow(5), "miEdit");
    // The drive condition: another volume from the list.
    WhenModalOpens([](QWidget* modal) {
        auto* drives = modal->findChild<QComboBox*>();
        drives->setFocus();
        // Down moves one entry from the current /media/usb to /media/card in the fake drive list.
        QTest::keyClick(drives, Qt::Key_Down);
        QTest::mouseClick(modal->findChild<QPushButton*>("pButtonApply"), Qt::LeftButton);
    });
    editor.Command(list->ChildRow(6), "miEdit");

    EXPECT_TRUE(editor.Window().Modified());
    const TLumo_ScriptList result = editor.Tree()->List(true);
    EXPECT_EQ(result[1].fValues, QStringList({"File=/usr/bin/env", "Cmd=--verbose", "Folder=/tmp/"}));
    EXPECT_EQ(list->ChildRow(1)->text(0), "Execute app env");
    EXPECT_EQ(result[5].ActionType(), TActionType::taIfFolderExists);
    EXPECT_EQ(result[5].fValues, QStringList({"Folder=" + other}));
    // The no branch still holds its single action, so replacing the folder kept it.
    EXPECT_EQ(DescribeList(result[5].fIfNoList), QStringList({"2"}));
    // The row shows only the last folder name, without the trailing slash.
    EXPECT_EQ(list->ChildRow(5)->text(0), "If folder exists: other");
    EXPECT_EQ(result[6].fValues, QStringList({"Drive=/media/card"}));
    EXPECT_EQ(list->ChildRow(6)->text(0), "If connected drive: /media/card");
}

TEST_F(ScriptEditorEditing, APauseOutsideOneTo9999IsStoredAs30) {
    const QString uid = AddSyncWithScripts(f, {Action(TActionType::taPause, {"Pause=45"})}, {});
    ScriptEditorDriver editor(f, uid);
    // Selects the whole number field and types the text over it, then applies. The handler must be
    // registered before each command that opens the dialog.
    const auto typePause = [](const QString& text) {
        WhenModalOpens([text](QWidget* modal) {
            auto* field = modal->findChild<QSpinBox*>();
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, text);
            QTest::mouseClick(modal->findChild<QPushButton*>("pButtonApply"), Qt::LeftButton);
        });
    };
    // A new pause of 0.
    typePause("0");
    // Header(false) is the After list, so this adds the pause there.
    editor.Command(editor.Header(false), "miAddPause");
    // An edited pause of 0, and one above the limit (the field keeps it at 9999).
    typePause("0");
    // Edits the only pause of the Before list, which held 45.
    editor.DoubleClick(editor.Header(true)->ChildRow(0));
    typePause("120000");
    editor.Command(editor.Header(false), "miAddPause");
    EXPECT_EQ(Describe(editor.Tree()), QStringList({"Before performing the task", "  Pause 30 sec.",
                                                    "After completing the task", "  Pause 30 sec.",
                                                    "  Pause 9999 sec."}));

    // Apply has to succeed for the lists to be stored in the profile, which is then read back from
    // the context.
    ASSERT_TRUE(editor.Window().btnApplyClick());
    const std::optional<TProfileScripts> scripts = ProfileScripts(*f.context, uid);
    ASSERT_TRUE(scripts);
    EXPECT_EQ(DescribeList(scripts->Before), QStringList({"0 Pause=30"}));
    EXPECT_EQ(DescribeList(scripts->After), QStringList({"0 Pause=30", "0 Pause=9999"}));
}
