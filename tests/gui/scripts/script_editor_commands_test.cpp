// The script editor's commands as a person gives them: where a new action
// goes, which commands each selection allows, the add glyph and the links.

#include "script_editor_driver.h"

#include "gui/ui/link_controls.h"
#include "gui/ui/link_host.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Registers an answer for the next modal dialog: its first line edit gets the text and its
// pButtonApply button is clicked. The tests call it before the command that opens the dialog.
void AnswerText(const QString& text) {
    WhenModalOpens([text](QWidget* modal) {
        auto* field = modal->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        TypeInto(field, text);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("pButtonApply")), Qt::LeftButton);
    });
}

// Rows of the placement fixture, by what they are.
enum class Where { BeforeHeader, AfterHeader, YesBranch, NoBranch, TopAction, BranchAction };

// Maps each Where to a row of the PlacementProfile tree. Child 0 of the before header is the
// top-level pause and child 1 is the condition. The condition's children are its yes and no branch
// rows, and the yes branch holds the one branch action. The final nullptr is reached only for a
// value outside the enum.
TScriptRow* RowAt(ScriptEditorDriver& editor, Where where) {
    TScriptRow* before = editor.Header(true);
    TScriptRow* condition = before->ChildRow(1);
    switch (where) {
    case Where::BeforeHeader: return before;
    case Where::AfterHeader: return editor.Header(false);
    case Where::YesBranch: return condition->ChildRow(0);
    case Where::NoBranch: return condition->ChildRow(1);
    case Where::TopAction: return before->ChildRow(0);
    case Where::BranchAction: return condition->ChildRow(0)->ChildRow(0);
    }
    return nullptr;
}

// The tree of PlacementProfile as Describe renders it, with two spaces per level. Index 0 is the
// before header, 1 the top pause, 2 to 5 the condition with its branches, 6 the after header and 7
// its pause.
const QStringList kInitial = {
    "Before performing the task", "  Pause 5 sec.", "  If file exists: flag", "    Condition is true",
    "      Pause 1 sec.",         "    Condition is false", "After completing the task", "  Pause 7 sec.",
};

struct PlacementCase {
    const char* label;
    Where selected;
    bool condition;      // a process condition instead of a pause
    bool allowed;        // the command is enabled for that selection
    // For example, 6 puts a top-level pause between "Pause 5" and the after header, and 8 appends
    // after the last line.
    int insertAt;        // where the new lines stand in kInitial (when allowed)
};

// Builds the tree lines the command should leave. A condition adds three lines at insertAt: itself
// at depth 1, then its true and false branch rows. A pause goes at depth 3 when the selection lies
// in a branch, and at depth 1 otherwise. For the YesBranch case, insertAt 5 puts "      Pause 42
// sec." after "      Pause 1 sec." and before "    Condition is false". A disallowed case expects
// kInitial unchanged.
QStringList Expected(const PlacementCase& c) {
    QStringList lines = kInitial;
    if (!c.allowed)
        return lines;
    if (c.condition) {
        lines.insert(c.insertAt, "  If running process: backupd");
        lines.insert(c.insertAt + 1, "    Condition is true");
        lines.insert(c.insertAt + 2, "    Condition is false");
    } else {
        const bool inBranch = c.selected == Where::YesBranch || c.selected == Where::NoBranch ||
                              c.selected == Where::BranchAction;
        lines.insert(c.insertAt, inBranch ? "      Pause 42 sec." : "  Pause 42 sec.");
    }
    return lines;
}

class ScriptEditorCommands : public ::testing::Test {
protected:
    // Creates a sync task whose before list holds a 5-second pause and a file-exists condition,
    // with one 1-second pause in its yes branch and an empty no branch. Its after list holds a
    // 7-second pause. Returns the task's uid, which the editor opens.
    QString PlacementProfile() {
        return AddSyncWithScripts(
            f, {Action(TActionType::taPause, {"Pause=5"}),
                Condition(TActionType::taIfFileExists, {"File=/data/flag"}, {Action(TActionType::taPause, {"Pause=1"})}, {})},
            {Action(TActionType::taPause, {"Pause=7"})});
    }

    // Fixture shared by every case of a test; each case still adds its own task.
    EditorFixture f;
};

} // namespace

TEST_F(ScriptEditorCommands, ANewActionGoesWhereTheSelectionSays) {
    const PlacementCase cases[] = {
        {"pause on the before header: end of the before list", Where::BeforeHeader, false, true, 6},
        {"pause on a yes branch row: end of that branch", Where::YesBranch, false, true, 5},
        {"pause on an empty no branch row: into it", Where::NoBranch, false, true, 6},
        {"pause on a top-level action: end of its list, not after it", Where::TopAction, false, true, 6},
        {"pause on a branch action: end of its branch", Where::BranchAction, false, true, 5},
        {"condition on the after header: end of the after list", Where::AfterHeader, true, true, 8},
        {"condition on a top-level action: end of its list", Where::TopAction, true, true, 6},
        {"condition on a branch row: not offered", Where::YesBranch, true, false, 0},
        {"condition on a branch action: not offered", Where::BranchAction, true, false, 0},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh task and editor per case, so each case starts from kInitial and no earlier
        // insertion shifts the expected indices.
        const QString uid = PlacementProfile();
        ScriptEditorDriver editor(f, uid);
        ASSERT_EQ(Describe(editor.Tree()), kInitial);
        TScriptRow* row = RowAt(editor, c.selected);
        // Condition cases use the process-running command, answered with "backupd". Pause cases
        // use the pause command, answered with 42.
        const char* command = c.condition ? "miConditionProcessRunning" : "miAddPause";
        // A disallowed command stops here. The tree must then still equal kInitial and the window
        // must not be marked modified.
        ASSERT_EQ(editor.Enabled(row, command), c.allowed);
        if (c.allowed) {
            if (c.condition)
                AnswerText("backupd");
            else
                AnswerPause(42);
            editor.Command(row, command);
        }
        EXPECT_EQ(Describe(editor.Tree()), Expected(c));
        EXPECT_EQ(editor.Window().Modified(), c.allowed);
        if (c.allowed) {
            // After an insertion, the new row becomes the selection.
            ASSERT_NE(editor.Tree()->SelectedRow(), nullptr);
            EXPECT_EQ(editor.Tree()->SelectedRow()->text(0),
                      c.condition ? QString("If running process: backupd") : QString("Pause 42 sec."));
        }
    }
}

// The rule itself, for any caller: a condition never lands in a branch.
TEST_F(ScriptEditorCommands, AConditionAddedFromABranchGoesToTheEndOfItsTopLevelList) {
    // Calls AddAction directly, without the menu's enabling, to show that the tree itself moves a
    // condition out of a branch.
    ScriptEditorDriver editor(f, PlacementProfile());
    editor.Tree()->SelectRow(RowAt(editor, Where::BranchAction));
    ASSERT_NE(editor.Tree()->AddAction(Action(TActionType::taIfProcessRunning, {"Process=x"})), nullptr);
    // The three lines are inserted at the same index in reverse order, so the condition ends up at
    // 6, followed by its true and false rows.
    QStringList expected = kInitial;
    expected.insert(6, "    Condition is false");
    expected.insert(6, "    Condition is true");
    expected.insert(6, "  If running process: x");
    EXPECT_EQ(Describe(editor.Tree()), expected);
    // And a stop action is not taken by a branch.
    editor.Tree()->SelectRow(RowAt(editor, Where::YesBranch));
    // AddAction returns nullptr for a stop aimed at a branch row and leaves the tree as it was.
    EXPECT_EQ(editor.Tree()->AddAction(Action(TActionType::taBreakScript)), nullptr);
    EXPECT_EQ(Describe(editor.Tree()), expected);
}

namespace {

// One selection and the enabled state it should produce for each context-menu entry and each link.
struct EnablingCase {
    const char* label;
    std::function<TScriptRow*(ScriptEditorDriver&)> row; // null: nothing selected
    // Add, conditions, stops, Edit, Duplicate, Delete, Move, Top, Up, Down, Bottom.
    std::array<bool, 11> menu;
    // The links Add element, Delete, Edit.
    std::array<bool, 3> links;
};

} // namespace

// The before list holds a pause, a delete-file action and a condition with two pauses in its yes
// branch; the after list is empty.
TEST_F(ScriptEditorCommands, EachSelectionEnablesItsCommandsAndLinks) {
    const QString uid = AddSyncWithScripts(
        f,
        {Action(TActionType::taPause, {"Pause=5"}), Action(TActionType::taDeleteFile, {"File=/tmp/x", "ToRecycle=1"}),
         Condition(TActionType::taIfFileExists, {"File=/data/flag"},
                   {Action(TActionType::taPause, {"Pause=1"}), Action(TActionType::taPause, {"Pause=2"})}, {})},
        {});
    // top(i) picks the i-th action of the before list. inBranch(i) picks the i-th action in the
    // yes branch of the condition at index 2.
    const auto top = [](int i) { return [i](ScriptEditorDriver& e) { return e.Header(true)->ChildRow(i); }; };
    const auto inBranch = [](int i) {
        return [i](ScriptEditorDriver& e) { return e.Header(true)->ChildRow(2)->ChildRow(0)->ChildRow(i); };
    };
    constexpr bool T = true, F = false;
    // The first row of a list disables Top and Up, and the last disables Down and Bottom. Rows in
    // a branch disable conditions and stops. Headers and branch rows allow only adding, and their
    // links offer only Add element.
    const EnablingCase cases[] = {
        {"no selection", nullptr, {F, F, F, F, F, F, F, F, F, F, F}, {F, F, F}},
        {"a header", [](ScriptEditorDriver& e) { return e.Header(false); }, {T, T, T, F, F, F, F, F, F, F, F}, {T, F, F}},
        {"a branch row", [](ScriptEditorDriver& e) { return e.Header(true)->ChildRow(2)->ChildRow(1); },
         {T, F, F, F, F, F, F, F, F, F, F}, {T, F, F}},
        {"the first action", top(0), {T, T, T, T, T, T, T, F, F, T, T}, {T, T, T}},
        {"a middle action", top(1), {T, T, T, T, T, T, T, T, T, T, T}, {T, T, T}},
        {"the last action", top(2), {T, T, T, T, T, T, T, T, T, F, F}, {T, T, T}},
        {"the first action of a branch", inBranch(0), {T, F, F, T, T, T, T, F, F, T, T}, {T, T, T}},
        {"the last action of a branch", inBranch(1), {T, F, F, T, T, T, T, T, T, F, F}, {T, T, T}},
    };
    // One editor serves all cases, because they only open the menu and change nothing.
    ScriptEditorDriver editor(f, uid);
    for (const EnablingCase& c : cases) {
        SCOPED_TRACE(c.label);
        TScriptRow* row = c.row ? c.row(editor) : nullptr;
        // Selects the row or, for null, clicks empty space, then raises the context menu.
        editor.RightClick(row);
        QMenu* menu = editor.Window().ContextMenu();
        ASSERT_TRUE(WaitUntil([menu] { return menu->isVisible(); }));
        ASSERT_EQ(editor.Tree()->SelectedRow(), row);
        // The grouped entries are true only when the submenu and every item sampled for the group
        // are enabled.
        const std::array<bool, 11> menuState = {
            editor.Window().AddMenu()->menuAction()->isEnabled() && editor.ActionNamed("miAddPause")->isEnabled() &&
                editor.ActionNamed("miRemoveFolder")->isEnabled(),
            editor.ActionNamed("miConditionFileExists")->isEnabled() &&
                editor.ActionNamed("miConditionProcessRunning")->isEnabled(),
            editor.ActionNamed("miAddBreakScript")->isEnabled() && editor.ActionNamed("miAddBreakTask")->isEnabled(),
            editor.ActionNamed("miEdit")->isEnabled(),
            editor.ActionNamed("miDublicate")->isEnabled(),
            editor.ActionNamed("miDelete")->isEnabled(),
            editor.Window().MoveMenu()->menuAction()->isEnabled(),
            editor.ActionNamed("miMoveTop")->isEnabled(),
            editor.ActionNamed("miMoveUp")->isEnabled(),
            editor.ActionNamed("miMoveDown")->isEnabled(),
            editor.ActionNamed("miMoveBottom")->isEnabled(),
        };
        EXPECT_EQ(menuState, c.menu);
        const std::array<bool, 3> linkState = {editor.Window().AddLink()->Link()->pEnabled,
                                               editor.Window().DeleteLink()->Link()->pEnabled,
                                               editor.Window().EditLink()->Link()->pEnabled};
        EXPECT_EQ(linkState, c.links);
        // Hides the menu so that the next case's wait sees it open again and does not pass on the
        // old popup.
        menu->hide();
    }
}

// The add glyph of a list row selects the row and opens the short add menu;
// the links add, edit and delete like the menu.
TEST_F(ScriptEditorCommands, TheAddGlyphAndTheLinksWorkOnTheRowTheyAreFor) {
    // Uses the PlacementProfile tree from kInitial; the empty no branch row is the target.
    ScriptEditorDriver editor(f, PlacementProfile());
    TScriptRow* no = RowAt(editor, Where::NoBranch);
    editor.ClickAddGlyph(no);
    EXPECT_EQ(editor.Tree()->SelectedRow(), no);
    // The answer is registered before choosing the item that opens the pause dialog.
    AnswerPause(9);
    ChooseInMenu(editor.Window().AddMenu(), editor.ActionNamed("miAddPause"));
    QStringList expected = kInitial;
    // Index 6 is the end of the empty no branch, after "    Condition is false", at depth 3.
    expected.insert(6, "      Pause 9 sec.");
    EXPECT_EQ(Describe(editor.Tree()), expected);

    // The Add element link opens the same short menu for the selection.
    editor.Click(editor.Header(false));
    QTest::mouseClick(editor.Window().AddLink()->Link()->pLabel, Qt::LeftButton);
    // The recycle-bin action needs no dialog. It lands at the end of the after list, which is the
    // end of the lines.
    ChooseInMenu(editor.Window().AddMenu(), editor.ActionNamed("miAddEmptyRecycleBin"));
    expected << "  Empty recycle bin";
    EXPECT_EQ(Describe(editor.Tree()), expected);

    // Edit through its link.
    editor.Click(RowAt(editor, Where::TopAction));
    AnswerPause(6);
    QTest::mouseClick(editor.Window().EditLink()->Link()->pLabel, Qt::LeftButton);
    // The edit replaces the top-level pause at index 1 in place.
    expected[1] = "  Pause 6 sec.";
    EXPECT_EQ(Describe(editor.Tree()), expected);

    // Deleting a condition through the link takes its branches with it.
    editor.Click(editor.Header(true)->ChildRow(1));
    QTest::mouseClick(editor.Window().DeleteLink()->Link()->pLabel, Qt::LeftButton);
    // Removes indices 2 to 6: the condition, its true row, the pause 1, its false row and the
    // pause 9 added above.
    expected.erase(expected.begin() + 2, expected.begin() + 7);
    EXPECT_EQ(Describe(editor.Tree()), expected);
    EXPECT_TRUE(editor.Window().Modified());
}

// Duplicate and the moves, by menu and by their keys.
TEST_F(ScriptEditorCommands, DuplicateAndMovesKeepTheListOrderAPersonExpects) {
    // The before list holds pauses 1 and 2 and a process condition whose yes branch holds pause 3.
    const QString uid = AddSyncWithScripts(
        f, {Action(TActionType::taPause, {"Pause=1"}), Action(TActionType::taPause, {"Pause=2"}),
            Condition(TActionType::taIfProcessRunning, {"Process=mail"}, {Action(TActionType::taPause, {"Pause=3"})},
                      {})},
        {});
    ScriptEditorDriver editor(f, uid);
    TScriptRow* before = editor.Header(true);
    // Lists only the top-level rows of the before list, read fresh on each call, so it follows the
    // moves.
    const auto texts = [before] {
        QStringList list;
        for (int i = 0; i < before->ChildRowCount(); ++i)
            list << before->ChildRow(i)->text(0);
        return list;
    };

    editor.Click(before->ChildRow(0));
    // Ctrl+C duplicates. The copy goes to the end of the list, not next to the original, and the
    // copy becomes the selection.
    QTest::keyClick(editor.Tree(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(texts(), QStringList({"Pause 1 sec.", "Pause 2 sec.", "If running process: mail", "Pause 1 sec."}));
    EXPECT_EQ(editor.Tree()->SelectedRow(), before->ChildRow(3));

    // The copy moves up by Ctrl+U, down by Ctrl+D, and to the top by the menu.
    QTest::keyClick(editor.Tree(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(texts(), QStringList({"Pause 1 sec.", "Pause 2 sec.", "Pause 1 sec.", "If running process: mail"}));
    QTest::keyClick(editor.Tree(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(texts(), QStringList({"Pause 1 sec.", "Pause 2 sec.", "If running process: mail", "Pause 1 sec."}));
    // Row 1 is pause 2 here, so it moves to the end.
    editor.Command(before->ChildRow(1), "miMoveBottom");
    EXPECT_EQ(texts(), QStringList({"Pause 1 sec.", "If running process: mail", "Pause 1 sec.", "Pause 2 sec."}));

    // A condition moves with its branches and cannot be duplicated.
    editor.Command(before->ChildRow(1), "miMoveTop");
    EXPECT_EQ(texts(), QStringList({"If running process: mail", "Pause 1 sec.", "Pause 1 sec.", "Pause 2 sec."}));
    EXPECT_EQ(before->ChildRow(0)->ChildRow(0)->ChildRow(0)->text(0), "Pause 3 sec.");
    editor.Command(before->ChildRow(0), "miDublicate");
    // Duplicating a condition leaves the count at 4.
    EXPECT_EQ(texts().size(), 4);

    // A branch action duplicates within its branch.
    TScriptRow* yes = before->ChildRow(0)->ChildRow(0);
    // The copy of pause 3 stays in the yes branch, after the original.
    editor.Command(yes->ChildRow(0), "miDublicate");
    EXPECT_EQ(yes->ChildRowCount(), 2);
    EXPECT_EQ(yes->ChildRow(1)->text(0), "Pause 3 sec.");
    EXPECT_TRUE(editor.Window().Modified());

    // The menu is in the program's language: Duplicate, not the old typo.
    EXPECT_EQ(editor.ActionNamed("miDublicate")->text(), "Duplicate");
}
