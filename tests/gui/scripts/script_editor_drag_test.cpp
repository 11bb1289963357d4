// Dragging actions in the script tree: where each kind of drop puts the row,
// and the drags that are refused.

#include "script_editor_driver.h"

#include "gui/scripts/script_row_delegate.h"

#include <gtest/gtest.h>

namespace {

// The rows of the fixture: the before list holds two pauses, a stop and a
// condition with a pause in its yes branch; the after list is empty.
enum class Row { BeforeHeader, AfterHeader, Pause1, Pause2, Stop, Condition, YesBranch, NoBranch, Pause3 };

// Maps each Row to the fixture tree. The condition is child 3 of the before header; its children
// are the yes and no branch rows, and pause 3 is in the yes branch. The final nullptr is reached
// only for a value outside the enum.
TScriptRow* Find(ScriptEditorDriver& editor, Row row) {
    TScriptRow* before = editor.Header(true);
    switch (row) {
    case Row::BeforeHeader: return before;
    case Row::AfterHeader: return editor.Header(false);
    case Row::Pause1: return before->ChildRow(0);
    case Row::Pause2: return before->ChildRow(1);
    case Row::Stop: return before->ChildRow(2);
    case Row::Condition: return before->ChildRow(3);
    case Row::YesBranch: return before->ChildRow(3)->ChildRow(0);
    case Row::NoBranch: return before->ChildRow(3)->ChildRow(1);
    case Row::Pause3: return before->ChildRow(3)->ChildRow(0)->ChildRow(0);
    }
    return nullptr;
}

// Height of an action row. Drop offsets measured up from the bottom edge are given relative to it.
constexpr int kRow = TScriptRowDelegate::kActionHeight;

struct DragCase {
    const char* label;
    Row dragged;
    Row target;
    // Offsets within the lower 20 pixels of the row count as "after" and higher ones as "before".
    // For example, kRow - 20 places Pause 1 after Stop, while kRow - 21 places it before.
    int y; // pixels below the target row's top
    QStringList expected; // empty: the tree stays as it was
};

// The fixture tree as Describe renders it; the after header has no children.
const QStringList kStart = {
    "Before performing the task", "  Pause 1 sec.",       "  Pause 2 sec.",      "  Stop script execution",
    "  If running process: mail", "    Condition is true", "      Pause 3 sec.", "    Condition is false",
    "After completing the task",
};

// Turns the literals into a QStringList by reading each as UTF-8.
QStringList Lines(std::initializer_list<const char*> lines) {
    QStringList result;
    for (const char* line : lines)
        result << QString::fromUtf8(line);
    return result;
}

} // namespace

TEST(ScriptEditorDrag, EachDropPutsTheRowWhereThePersonAimed) {
    // A drop on a header with actions inserts after its first action, so Stop lands after Pause 1.
    // A drop on an empty header or on a branch row appends to that list. Refused drags leave the
    // tree unchanged.
    const DragCase cases[] = {
        {"lower part of an action: after it", Row::Pause1, Row::Pause2, kRow - 5,
         Lines({"Before performing the task", "  Pause 2 sec.", "  Pause 1 sec.", "  Stop script execution",
                "  If running process: mail", "    Condition is true", "      Pause 3 sec.", "    Condition is false",
                "After completing the task"})},
        {"upper part of an action: before it", Row::Pause2, Row::Pause1, 5,
         Lines({"Before performing the task", "  Pause 2 sec.", "  Pause 1 sec.", "  Stop script execution",
                "  If running process: mail", "    Condition is true", "      Pause 3 sec.", "    Condition is false",
                "After completing the task"})},
        {"21 pixels above the bottom edge: still before", Row::Pause1, Row::Stop, kRow - 21,
         Lines({"Before performing the task", "  Pause 2 sec.", "  Pause 1 sec.", "  Stop script execution",
                "  If running process: mail", "    Condition is true", "      Pause 3 sec.", "    Condition is false",
                "After completing the task"})},
        {"20 pixels above the bottom edge: after", Row::Pause1, Row::Stop, kRow - 20,
         Lines({"Before performing the task", "  Pause 2 sec.", "  Stop script execution", "  Pause 1 sec.",
                "  If running process: mail", "    Condition is true", "      Pause 3 sec.", "    Condition is false",
                "After completing the task"})},
        {"an empty header: into its list", Row::Pause1, Row::AfterHeader, 10,
         Lines({"Before performing the task", "  Pause 2 sec.", "  Stop script execution", "  If running process: mail",
                "    Condition is true", "      Pause 3 sec.", "    Condition is false", "After completing the task",
                "  Pause 1 sec."})},
        {"a header with actions: after its first action", Row::Stop, Row::BeforeHeader, 10,
         Lines({"Before performing the task", "  Pause 1 sec.", "  Stop script execution", "  Pause 2 sec.",
                "  If running process: mail", "    Condition is true", "      Pause 3 sec.", "    Condition is false",
                "After completing the task"})},
        {"a branch row: the end of that branch", Row::Pause1, Row::YesBranch, 10,
         Lines({"Before performing the task", "  Pause 2 sec.", "  Stop script execution", "  If running process: mail",
                "    Condition is true", "      Pause 3 sec.", "      Pause 1 sec.", "    Condition is false",
                "After completing the task"})},
        {"an empty branch row", Row::Pause2, Row::NoBranch, 10,
         Lines({"Before performing the task", "  Pause 1 sec.", "  Stop script execution", "  If running process: mail",
                "    Condition is true", "      Pause 3 sec.", "    Condition is false", "      Pause 2 sec.",
                "After completing the task"})},
        {"out of a branch onto a top-level action", Row::Pause3, Row::Pause1, 5,
         Lines({"Before performing the task", "  Pause 3 sec.", "  Pause 1 sec.", "  Pause 2 sec.",
                "  Stop script execution", "  If running process: mail", "    Condition is true",
                "    Condition is false", "After completing the task"})},
        {"a stop onto a branch row is refused", Row::Stop, Row::NoBranch, 10, {}},
        {"a stop among branch actions is refused", Row::Stop, Row::Pause3, 5, {}},
        {"a condition is not dragged", Row::Condition, Row::AfterHeader, 10, {}},
        {"a header is not dragged", Row::AfterHeader, Row::Pause1, 5, {}},
        {"a row dropped on itself stays", Row::Pause2, Row::Pause2, kRow - 5, {}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fixture and task per case, so each drag starts from kStart.
        EditorFixture f;
        const QString uid = AddSyncWithScripts(
            f,
            {Action(TActionType::taPause, {"Pause=1"}), Action(TActionType::taPause, {"Pause=2"}),
             Action(TActionType::taBreakScript),
             Condition(TActionType::taIfProcessRunning, {"Process=mail"}, {Action(TActionType::taPause, {"Pause=3"})},
                       {})},
            {});
        ScriptEditorDriver editor(f, uid);
        ASSERT_EQ(Describe(editor.Tree()), kStart);
        editor.Drag(Find(editor, c.dragged), Find(editor, c.target), c.y);
        // An empty expected list means the drop was refused. The tree must then equal kStart, and
        // Modified must be false exactly in those cases.
        EXPECT_EQ(Describe(editor.Tree()), c.expected.isEmpty() ? kStart : c.expected);
        EXPECT_EQ(editor.Window().Modified(), !c.expected.isEmpty());
    }
}

// What was dragged is stored as it now stands: a pause taken out of a branch
// is an action of the list, and one dropped into a branch is in the branch.
TEST(ScriptEditorDrag, DroppedRowsAreWhereTheListsSayTheyAre) {
    EditorFixture f;
    const QString uid = AddSyncWithScripts(
        f,
        {Action(TActionType::taPause, {"Pause=1"}),
         Condition(TActionType::taIfProcessRunning, {"Process=mail"}, {Action(TActionType::taPause, {"Pause=3"})},
                   {})},
        {});
    // The before list is pause 1 followed by a process condition with pause 3 in its yes branch;
    // the after list is empty.
    ScriptEditorDriver editor(f, uid);
    TScriptRow* before = editor.Header(true);
    // Pause 3 leaves the yes branch for the empty after list.
    editor.Drag(before->ChildRow(1)->ChildRow(0)->ChildRow(0), editor.Header(false), 10);
    // Pause 1 goes onto the no branch row. That is child 1 of the condition, which is still before
    // index 1 because the previous drag changed only the branch.
    editor.Drag(before->ChildRow(0), before->ChildRow(1)->ChildRow(1), 10);
    // The stored lists show each action as its type number followed by its values. The yes branch
    // is now empty, and pause 1 appears under "no".
    EXPECT_EQ(DescribeList(editor.Tree()->List(true)), QStringList({"10 Process=mail", "  no 0 Pause=1"}));
    EXPECT_EQ(DescribeList(editor.Tree()->List(false)), QStringList({"0 Pause=3"}));
}
