#pragma once

// Drives the script editor as a person does: clicks on rows, right clicks,
// choices in the open menus, drags, and reads the tree back as text.

#include "editor_test_support.h"
#include "qt_app.h"

#include "gui/scripts/script_editor.h"
#include "gui/scripts/script_tree.h"
#include "scripts/script_list.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Actions made shortly, with their parameter lines.
TLumo_ProfileScript Action(TActionType type, const QStringList& lines = {});
TLumo_ProfileScript Condition(TActionType type, const QStringList& lines, const TLumo_ScriptList& yes,
                              const TLumo_ScriptList& no);

// A sync profile in the fixture's context with these lists; its UID.
QString AddSyncWithScripts(EditorFixture& f, const TLumo_ScriptList& before, const TLumo_ScriptList& after,
                           const QString& title = QStringLiteral("Documents"));

// The tree as lines, two blanks of indent per level.
QStringList Describe(const TScriptTree* tree);
// A list as the same lines (without its header), for comparing what was stored.
QStringList DescribeList(const TLumo_ScriptList& list);

// An editor shown (not modal, so that the tests' dialogs are the modal ones)
// over the profile.
class ScriptEditorDriver {
public:
    ScriptEditorDriver(EditorFixture& f, const QString& uid);
    ~ScriptEditorDriver();

    TfrmScript& Window() { return *fWindow; }
    TScriptTree* Tree() const { return fWindow->Tree(); }
    TScriptRow* Header(bool before) const { return Tree()->HeaderRow(before); }

    // A point in the row a person would aim at: left of its text, or y pixels
    // below its top. The row is scrolled into view first.
    QPoint PointIn(TScriptRow* row, int y = -1) const;
    void Click(TScriptRow* row);
    void DoubleClick(TScriptRow* row);
    // Clicks where no row is.
    void ClickEmptyArea();
    // Right click on the row: the context menu opens.
    void RightClick(TScriptRow* row);
    // Clicks the add glyph of a list row: the short add menu opens.
    void ClickAddGlyph(TScriptRow* row);

    // Drags the row and drops it y pixels below the target's top.
    void Drag(TScriptRow* row, TScriptRow* target, int y);
    // Drops what a drag from anywhere carries y pixels below the target's top.
    void Drop(const QMimeData& carried, TScriptRow* target, int y);

    // Right-clicks the row and chooses the command ("miAddPause", "miEdit",
    // "miMoveUp"), reaching it through its submenu like a person.
    void Command(TScriptRow* row, const char* action);
    // Whether the command is enabled in the context menu opened on the row
    // (the menu is closed again); none: the empty area.
    bool Enabled(TScriptRow* row, const char* action);

    QAction* ActionNamed(const char* name) const;

private:
    EditorFixture& fFixture;
    std::unique_ptr<TfrmScript> fWindow;
};

// Answers the number dialog that the next command opens with these seconds.
void AnswerPause(int seconds);

// Chooses an item of an open popup menu with the mouse; an item of a
// submenu is reached by first clicking the submenu's own item.
void ChooseInMenu(QMenu* menu, QAction* action);

