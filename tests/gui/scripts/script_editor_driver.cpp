/*
 * Test helpers for the script editor: they build script lists, store them in a new sync task, and
 * render the editor tree or a stored list as text lines for comparison. ScriptEditorDriver opens
 * the script window for a task uid and drives it with synthetic clicks, context-menu requests and
 * drag events. A test first creates the task with AddSyncWithScripts and passes its uid to the
 * driver. It registers a dialog answer before the command that opens the dialog. Command and
 * Enabled both go through the context menu that RightClick raises.
 */
#include "script_editor_driver.h"

#include "profiles/backup_profile.h"
#include "sync/sync_task.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidgetItemIterator>

// Builds an action of the given type, adding each "Key=value" line as a string.
TLumo_ProfileScript Action(TActionType type, const QStringList& lines) {
    TLumo_ProfileScript action(type);
    for (const QString& line : lines)
        action.AddString(line);
    return action;
}

// Builds a condition action and gives it copies of the yes and no lists as its branches.
TLumo_ProfileScript Condition(TActionType type, const QStringList& lines, const TLumo_ScriptList& yes,
                              const TLumo_ScriptList& no) {
    TLumo_ProfileScript action = Action(type, lines);
    action.fIfYesList = yes;
    action.fIfNoList = no;
    return action;
}

// Creates a task whose title and two folder paths under the fixture's box come from the arguments.
// It stores both script lists in its profile and returns the uid that ScriptEditorDriver opens.
QString AddSyncWithScripts(EditorFixture& f, const TLumo_ScriptList& before, const TLumo_ScriptList& after,
                           const QString& title) {
    TLumo_Sync& task = TLumo_Sync::Create(*f.context, QString());
    TSyncSettings settings;
    settings.nTitle = title;
    settings.nValueList = {f.box.file(QStringLiteral("source/")), f.box.file(QStringLiteral("storage/"))};
    // Stored with the next save pass, so that a reload finds the profile.
    task.ApplyNewSettings(settings, true);
    task.Profile()->SetScriptLists(before, after, false);
    return task.UID();
}

// Walks every item in pre-order, parents before children. Each line gets two spaces per ancestor,
// so headers have none and branch actions have six. The const_cast is there because the iterator
// takes a non-const tree.
QStringList Describe(const TScriptTree* tree) {
    QStringList lines;
    for (QTreeWidgetItemIterator it(const_cast<TScriptTree*>(tree)); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        lines << QString(depth * 2, QLatin1Char(' ')) + (*it)->text(0);
    }
    return lines;
}

namespace {

// The action's type as an integer followed by its values, joined with spaces.
QString ActionLine(const TLumo_ProfileScript& action) {
    QStringList parts{QString::number(static_cast<int>(action.ActionType()))};
    parts += action.fValues;
    return parts.join(QLatin1Char(' '));
}

} // namespace

// One line per top-level action, followed by its branch actions prefixed "  yes " or "  no ".
// Branches are printed one level deep only.
QStringList DescribeList(const TLumo_ScriptList& list) {
    QStringList lines;
    for (const TLumo_ProfileScript& action : list) {
        lines << ActionLine(action);
        for (const TLumo_ProfileScript& yes : action.fIfYesList)
            lines << QStringLiteral("  yes ") + ActionLine(yes);
        for (const TLumo_ProfileScript& no : action.fIfNoList)
            lines << QStringLiteral("  no ") + ActionLine(no);
    }
    return lines;
}

// Registers an answer for the next modal dialog. Select-all makes the typed digits replace the
// spin box's value rather than add to it, and the Apply button is clicked afterwards.
void AnswerPause(int seconds) {
    WhenModalOpens([seconds](QWidget* modal) {
        auto* field = modal->findChild<QSpinBox*>();
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::number(seconds));
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("pButtonApply")), Qt::LeftButton);
    });
}

// Waits for the menu to show, then clicks the action. If the action is not in this menu, it clicks
// the submenu entry that holds it and recurses into that submenu, looking one level down. The test
// fails if neither holds the action.
void ChooseInMenu(QMenu* menu, QAction* action) {
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(WaitUntil([menu] { return menu->isVisible(); })) << menu->objectName().toStdString();
    if (!menu->actions().contains(action)) {
        // Through the submenu that holds it.
        for (QAction* item : menu->actions()) {
            if (item->menu() && item->menu()->actions().contains(action)) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
                ChooseInMenu(item->menu(), action);
                return;
            }
        }
        FAIL() << "no item " << action->objectName().toStdString() << " in " << menu->objectName().toStdString();
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// The window is created for the fixture's context and loaded from the task's uid. The exposed wait
// makes row geometry valid before any click.
ScriptEditorDriver::ScriptEditorDriver(EditorFixture& f, const QString& uid)
    : fFixture(f), fWindow(std::make_unique<TfrmScript>(*f.context)) {
    // Shown without its modality, so that the dialogs it opens are the modal ones.
    fWindow->setModal(false);
    EXPECT_TRUE(fWindow->SetDataToForm(uid));
    fWindow->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(fWindow.get()));
}

// Hides every child menu and the window, so no popup outlives the driver.
ScriptEditorDriver::~ScriptEditorDriver() {
    for (QMenu* menu : fWindow->findChildren<QMenu*>())
        menu->hide();
    fWindow->hide();
}

// Looks the action up by object name. A missing one is recorded as a failure but still returned as
// nullptr, which callers must tolerate.
QAction* ScriptEditorDriver::ActionNamed(const char* name) const {
    QAction* action = fWindow->findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
}

// Scrolls the row into view first, because visualItemRect is invalid for rows off the viewport.
// The x offset is 12 pixels from the left edge. A negative y means the row's vertical middle;
// otherwise y is measured from the row's top.
QPoint ScriptEditorDriver::PointIn(TScriptRow* row, int y) const {
    Tree()->scrollToItem(row);
    const QRect rect = Tree()->visualItemRect(row);
    EXPECT_TRUE(rect.isValid());
    return {rect.left() + 12, rect.top() + (y < 0 ? rect.height() / 2 : y)};
}

void ScriptEditorDriver::Click(TScriptRow* row) {
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, PointIn(row));
}

// A single click first, then the double click, at the same point.
void ScriptEditorDriver::DoubleClick(TScriptRow* row) {
    const QPoint point = PointIn(row);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {}, point);
}

// Descends through last children to the bottom-most row, then clicks 30 pixels below it. The
// asserts make sure that point is inside the viewport and hits no item.
void ScriptEditorDriver::ClickEmptyArea() {
    QTreeWidgetItem* last = Tree()->HeaderRow(false);
    while (last->childCount() > 0)
        last = last->child(last->childCount() - 1);
    const QPoint point(20, Tree()->visualItemRect(last).bottom() + 30);
    ASSERT_LT(point.y(), Tree()->viewport()->height());
    ASSERT_EQ(Tree()->itemAt(point), nullptr);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, point);
}

// A right click on a row selects it. With no row, it clicks empty space instead, which leaves
// nothing selected, and aims the request at the same point.
void ScriptEditorDriver::RightClick(TScriptRow* row) {
    QPoint point(20, 0);
    if (row) {
        point = PointIn(row);
        QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, point);
    } else {
        ClickEmptyArea();
        QTreeWidgetItem* last = Tree()->HeaderRow(false);
        while (last->childCount() > 0)
            last = last->child(last->childCount() - 1);
        point.setY(Tree()->visualItemRect(last).bottom() + 30);
    }
    // The window system turns the right click into a context menu request.
    QContextMenuEvent request(QContextMenuEvent::Mouse, point, Tree()->viewport()->mapToGlobal(point));
    QApplication::sendEvent(Tree()->viewport(), &request);
}

void ScriptEditorDriver::ClickAddGlyph(TScriptRow* row) {
    // An empty rect means the row has no add glyph, so the click would miss.
    const QRect glyph = Tree()->AddGlyphRect(row);
    ASSERT_FALSE(glyph.isEmpty());
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, glyph.center());
}

// Selects the row first, since the tree's drag data comes from the selection. The unique_ptr takes
// the returned data and frees it after the drop.
void ScriptEditorDriver::Drag(TScriptRow* row, TScriptRow* target, int y) {
    Click(row);
    std::unique_ptr<QMimeData> data(Tree()->DragData());
    // A row that cannot be dragged carries nothing; the drop then finds nothing to move.
    QMimeData empty;
    Drop(data ? *data : empty, target, y);
}

// Sends enter, move and drop at one point, in that order, as a real drag would. Each event points
// at carried, which lives until this function returns.
void ScriptEditorDriver::Drop(const QMimeData& carried, TScriptRow* target, int y) {
    const QPoint at = PointIn(target, y);
    QDragEnterEvent enter(at, Qt::MoveAction, &carried, Qt::LeftButton, Qt::NoModifier);
    QDragMoveEvent move(at, Qt::MoveAction, &carried, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &carried, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tree()->viewport(), &enter);
    QApplication::sendEvent(Tree()->viewport(), &move);
    QApplication::sendEvent(Tree()->viewport(), &drop);
}

void ScriptEditorDriver::Command(TScriptRow* row, const char* action) {
    RightClick(row);
    ChooseInMenu(fWindow->ContextMenu(), ActionNamed(action));
}

// Opens the menu for the row, reads whether the named item is enabled, and hides the menu so the
// next RightClick starts with it closed. A missing item reads as disabled.
bool ScriptEditorDriver::Enabled(TScriptRow* row, const char* action) {
    RightClick(row);
    QMenu* menu = fWindow->ContextMenu();
    EXPECT_TRUE(WaitUntil([menu] { return menu->isVisible(); }));
    QAction* item = ActionNamed(action);
    const bool enabled = item && item->isEnabled();
    menu->hide();
    return enabled;
}
