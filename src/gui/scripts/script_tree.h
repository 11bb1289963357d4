#pragma once

#include "scripts/script_list.h"

#include <QRect>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <optional>

class QMimeData;

// The four kinds of row of the script tree, by level: the two list headers,
// the actions of a list, the two branch rows under a condition (yes first),
// and the actions of a branch.
enum class TScriptRowKind { Header, Action, Branch, BranchAction };

// One row of the script tree. A list row (a header or a branch row) holds a
// list of action rows; an action row holds its action. The branches of a
// condition are the rows under its branch rows: the action's own branch lists
// stay empty while it is in the tree.
class TScriptRow : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    // A header (flag: the before list) or a branch row (flag: the yes branch).
    TScriptRow(TScriptRowKind kind, bool flag);
    // An action row or a branch action row.
    TScriptRow(TScriptRowKind kind, const TLumo_ProfileScript& action);

    TScriptRowKind Kind() const { return fKind; }
    bool IsListRow() const { return fKind == TScriptRowKind::Header || fKind == TScriptRowKind::Branch; }
    bool IsActionRow() const { return !IsListRow(); }
    // The before list of a header, the yes branch of a branch row.
    bool Flag() const { return fFlag; }
    // The action of an action row (empty parameters for a list row).
    const TLumo_ProfileScript& Action() const { return fAction; }
    // Gives an action row new values of its kind and refreshes its text.
    void SetAction(const TLumo_ProfileScript& action);
    // The row text in the current language.
    void RefreshText();

    // The list row whose list holds this action row; a list row itself.
    TScriptRow* ListRow() const;
    // The header of the list this row belongs to.
    TScriptRow* TopHeader() const;
    TScriptRow* ChildRow(int index) const;
    int ChildRowCount() const { return childCount(); }

private:
    TScriptRowKind fKind;
    bool fFlag = false;
    TLumo_ProfileScript fAction{TActionType::taBlank};
};

// Which commands the selected row allows (none selected: null).
struct TScriptCommandState {
    bool Add = false;          // the simple actions
    bool AddCondition = false; // the five conditions
    bool AddStop = false;      // the two list-control actions
    bool Edit = false;
    bool Duplicate = false;
    bool Delete = false;
    bool Move = false;
    bool Top = false;
    bool Up = false;
    bool Down = false;
    bool Bottom = false;
};
TScriptCommandState ScriptCommandsFor(const TScriptRow* selected);

enum class TScriptMove { Top, Up, Down, Bottom };

// The tree of the script editor: the before and after lists with their
// actions and the branches of their conditions. It keeps the structure's
// rules: conditions only in the two lists, stop actions never in a branch.
class TScriptTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TScriptTree(QWidget* parent = nullptr);

    // Shows the two lists (deep copies), everything expanded, nothing selected.
    void Fill(const TLumo_ScriptList& before, const TLumo_ScriptList& after);
    // The list of a header as it stands, with the conditions' branches.
    TLumo_ScriptList List(bool before) const;

    TScriptRow* HeaderRow(bool before) const;
    TScriptRow* SelectedRow() const;
    void SelectRow(TScriptRow* row);
    void RefreshTexts();

    // Adds an action where the selection says: a condition at the end of the
    // top-level list holding the selection; any other action at the end of
    // the selected list row's list, or of the list holding the selected
    // action. The new row is selected; null when nothing is selected or the
    // selection does not take the kind.
    TScriptRow* AddAction(const TLumo_ProfileScript& action);
    // A copy of the selected action (not a condition) at the end of its list.
    TScriptRow* DuplicateSelected();
    // Removes the selected action row with its branches.
    bool DeleteSelected();
    // Moves the selected action row within its list.
    bool MoveSelected(TScriptMove move);

    // A drop this close to an action row's bottom edge goes after the row,
    // otherwise before it.
    static constexpr int kDropAfterZone = 20;
    // Whether a person can drag the row: simple and stop actions only.
    static bool CanDrag(const TScriptRow* row);
    // What a drag of the selected row carries; null when it cannot be dragged.
    QMimeData* DragData() const;
    // Moves the dragged row to where a drop on target puts it (after: the drop
    // was on the lower part of an action row). False when that drop is not
    // allowed or changes nothing.
    bool DropRow(TScriptRow* dragged, TScriptRow* target, bool after);

    // The add glyph of a list row, in viewport coordinates; empty otherwise.
    QRect AddGlyphRect(const TScriptRow* row) const;

signals:
    // A drop moved a row.
    void rowsDropped();
    // The add glyph of a list row was clicked (the row is selected now).
    void addGlyphClicked(const QPoint& globalPos);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Every row stays open: no expand and collapse marks.
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

private:
    struct TPlace {
        TScriptRow* List;
        int Index;
    };
    std::optional<TPlace> DropPlace(const TScriptRow* dragged, TScriptRow* target, bool after) const;
    // The dragged row and the row under the point of a drag event.
    TScriptRow* DraggedRow(const QMimeData* data) const;
    TScriptRow* RowAt(const QPoint& point, bool* after) const;
    TScriptRow* NewActionRow(const TLumo_ProfileScript& action, bool inBranch) const;
    void InsertRow(TScriptRow* list, int index, TScriptRow* row);
    QString RowPath(const TScriptRow* row) const;
    TScriptRow* RowOfPath(const QString& path) const;

    // Where the last drag movement would drop, drawn as a line.
    QRect fDropLine;
};
