/*
 * Builds and edits the script editor's tree. Two header rows hold the before and after lists, each
 * condition row holds a yes branch row and a no branch row, and those hold branch action rows.
 * Fill turns stored lists into rows and List walks the rows back into lists, rebuilding each
 * condition's branches from its branch rows. The edit commands and drag and drop all act on the
 * selected row, reinsert through InsertRow so rows stay expanded, and reselect through SelectRow.
 * A drag carries only the row's index path, which is resolved again in this tree at each drag
 * event.
 */
#include "gui/scripts/script_tree.h"

#include "gui/scripts/script_row_delegate.h"
#include "gui/scripts/script_row_texts.h"
#include "lang/language.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Rows travel in a drag as their place in the tree ("0/2/1/0": header, action,
// branch row, branch action), under a type of their own.
const QString kRowMimeType = QStringLiteral("application/x-norvane-script-row");

// Only header rows get this size; other rows keep the tree's font.
constexpr int kHeaderPointSize = 11;

// Yields null for a null item or any item whose type is not kType, so callers test the result
// instead of casting blindly.
TScriptRow* AsRow(QTreeWidgetItem* item) {
    return item && item->type() == TScriptRow::kType ? static_cast<TScriptRow*>(item) : nullptr;
}

// Whether a list row takes an action of this kind: a header any stored kind,
// a branch only the simple ones (a stop in a branch would be lost on saving).
bool ListTakes(const TScriptRow* list, TActionType type) {
    // A header refuses only taBlank, so conditions and stop actions may go there; a branch defers
    // entirely to IsSimpleAction.
    if (list->Kind() == TScriptRowKind::Header)
        return type != TActionType::taBlank;
    return IsSimpleAction(type);
}

} // namespace

// ---------------------------------------------------------------- rows

TScriptRow::TScriptRow(TScriptRowKind kind, bool flag) : QTreeWidgetItem(kType), fKind(kind), fFlag(flag) {
    // The kind and the flag are stored as item data so the delegate can draw the row from its
    // model index alone.
    setData(0, kScriptRowKindRole, static_cast<int>(kind));
    setData(0, kScriptRowDetailRole, flag ? 1 : 0);
    // List rows are not drag-enabled, so no drag can start on a header or a branch row.
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (kind == TScriptRowKind::Header) {
        QFont font;
        font.setPointSize(kHeaderPointSize);
        setFont(0, font);
    }
    RefreshText();
}

// Every action row is drag-enabled here; CanDrag decides later whether this particular action may
// actually move.
TScriptRow::TScriptRow(TScriptRowKind kind, const TLumo_ProfileScript& action) : QTreeWidgetItem(kType), fKind(kind) {
    setData(0, kScriptRowKindRole, static_cast<int>(kind));
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    SetAction(action);
}

void TScriptRow::SetAction(const TLumo_ProfileScript& action) {
    // Rebuilding from the type and copying only fValues leaves fIfYesList and fIfNoList empty, so
    // a condition's branches exist only as child rows.
    fAction = TLumo_ProfileScript(action.ActionType());
    fAction.fValues = action.fValues;
    // For action rows the detail role holds the action type instead of a flag.
    setData(0, kScriptRowDetailRole, static_cast<int>(action.ActionType()));
    RefreshText();
}

void TScriptRow::RefreshText() {
    switch (fKind) {
    case TScriptRowKind::Header:
        // The label is looked up again on every call, so RefreshTexts only has to call this after
        // a language change.
        setText(0, LngText(fFlag ? Lng::lng_ScriptForm_lstBeforeTask : Lng::lng_ScriptForm_lstAfterTask));
        break;
    case TScriptRowKind::Branch:
        setText(0, LngText(fFlag ? Lng::lng_ScriptForm_txtIfTrue : Lng::lng_ScriptForm_txtIfFalse));
        break;
    case TScriptRowKind::Action:
    case TScriptRowKind::BranchAction: setText(0, ScriptActionText(fAction)); break;
    }
}

TScriptRow* TScriptRow::ListRow() const {
    if (IsListRow())
        return const_cast<TScriptRow*>(this);
    // An action row's parent is its header or branch row.
    return AsRow(parent());
}

TScriptRow* TScriptRow::TopHeader() const {
    const QTreeWidgetItem* item = this;
    // From a branch action row this takes three steps: branch row, condition row, header.
    while (item->parent())
        item = item->parent();
    return AsRow(const_cast<QTreeWidgetItem*>(item));
}

TScriptRow* TScriptRow::ChildRow(int index) const { return AsRow(child(index)); }

// ---------------------------------------------------------------- commands

TScriptCommandState ScriptCommandsFor(const TScriptRow* selected) {
    TScriptCommandState state;
    // A null selection leaves every command off.
    if (!selected)
        return state;
    // Conditions and stop actions belong to the two lists themselves: no
    // nesting of conditions, and a stop inside a branch would not be kept.
    const bool topLevel =
        selected->Kind() == TScriptRowKind::Header || selected->Kind() == TScriptRowKind::Action;
    // Each kind of row allows plain adds. A branch or branch action selection still leaves
    // AddCondition and AddStop off.
    state.Add = true;
    state.AddCondition = topLevel;
    state.AddStop = topLevel;
    // List rows only take additions; they cannot be edited, moved or deleted.
    if (selected->IsListRow())
        return state;
    state.Edit = state.Duplicate = state.Delete = state.Move = true;
    const QTreeWidgetItem* list = selected->parent();
    // For the third of three rows, position is 2 and last is 2, so Top and Up are on while Down
    // and Bottom are off.
    const int position = list ? list->indexOfChild(const_cast<TScriptRow*>(selected)) : 0;
    const int last = list ? list->childCount() - 1 : 0;
    state.Top = state.Up = position > 0;
    state.Down = state.Bottom = position < last;
    return state;
}

// ---------------------------------------------------------------- tree

TScriptTree::TScriptTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("tvScript"));
    setColumnCount(1);
    header()->hide();
    // With no root decoration, no expanding and an empty drawBranches, rows cannot be collapsed.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(22);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setItemDelegate(new TScriptRowDelegate(this));
    setDragEnabled(true);
    setAcceptDrops(true);
    // paintEvent draws its own indicator from fDropLine instead.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

TScriptRow* TScriptTree::NewActionRow(const TLumo_ProfileScript& action, bool inBranch) const {
    auto* row = new TScriptRow(inBranch ? TScriptRowKind::BranchAction : TScriptRowKind::Action, action);
    // Branch actions and non-conditions get no child rows.
    if (inBranch || !action.IsIf())
        return row;
    // The yes row is added first and the no row second; List tells them apart by Flag, not by
    // position.
    auto* yes = new TScriptRow(TScriptRowKind::Branch, true);
    auto* no = new TScriptRow(TScriptRowKind::Branch, false);
    row->addChild(yes);
    row->addChild(no);
    // A branch action that is not simple is left out of the tree, and therefore out of whatever
    // List later returns.
    for (const TLumo_ProfileScript& branchAction : action.fIfYesList)
        if (IsSimpleAction(branchAction.ActionType()))
            yes->addChild(NewActionRow(branchAction, true));
    for (const TLumo_ProfileScript& branchAction : action.fIfNoList)
        if (IsSimpleAction(branchAction.ActionType()))
            no->addChild(NewActionRow(branchAction, true));
    return row;
}

void TScriptTree::Fill(const TLumo_ScriptList& before, const TLumo_ScriptList& after) {
    clear();
    // The before header is added first, so it is top-level item 0 and the after header is item 1,
    // as HeaderRow expects.
    for (const bool isBefore : {true, false}) {
        auto* header = new TScriptRow(TScriptRowKind::Header, isBefore);
        addTopLevelItem(header);
        for (const TLumo_ProfileScript& action : isBefore ? before : after)
            // taBlank does nothing and is never stored.
            if (action.ActionType() != TActionType::taBlank)
                header->addChild(NewActionRow(action, false));
    }
    // Everything is expanded and nothing is selected, so ScriptCommandsFor(nullptr) turns all
    // commands off.
    expandAll();
    clearSelection();
    setCurrentItem(nullptr);
}

TLumo_ScriptList TScriptTree::List(bool before) const {
    TLumo_ScriptList list;
    const TScriptRow* header = HeaderRow(before);
    // An empty tree, before any Fill, gives an empty list.
    if (!header)
        return list;
    for (int i = 0; i < header->ChildRowCount(); ++i) {
        const TScriptRow* row = header->ChildRow(i);
        // A condition's Action() has empty branch lists, so its branches come only from the rows
        // pushed below.
        TLumo_ProfileScript action = row->Action();
        for (int b = 0; b < row->ChildRowCount(); ++b) {
            const TScriptRow* branch = row->ChildRow(b);
            // Flag chooses the target list, so the order of the branch rows does not matter here.
            auto& target = branch->Flag() ? action.fIfYesList : action.fIfNoList;
            for (int k = 0; k < branch->ChildRowCount(); ++k)
                target.push_back(branch->ChildRow(k)->Action());
        }
        list.push_back(std::move(action));
    }
    return list;
}

// Yields null while the tree has no such top-level item.
TScriptRow* TScriptTree::HeaderRow(bool before) const { return AsRow(topLevelItem(before ? 0 : 1)); }

TScriptRow* TScriptTree::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Single selection makes the first selected item the only one.
    return selected.isEmpty() ? nullptr : AsRow(selected.front());
}

void TScriptTree::SelectRow(TScriptRow* row) {
    if (!row) {
        clearSelection();
        return;
    }
    // Setting the current item as well keeps keyboard navigation starting from the selected row.
    setCurrentItem(row);
    row->setSelected(true);
    scrollToItem(row);
    setFocus();
}

void TScriptTree::RefreshTexts() {
    // The iterator visits nested rows too, including branch rows and branch actions.
    QTreeWidgetItemIterator it(this);
    while (*it) {
        if (TScriptRow* row = AsRow(*it))
            row->RefreshText();
        ++it;
    }
    // The header font may have come with the language's texts; the rows'
    // widths follow their new texts.
    doItemsLayout();
}

void TScriptTree::InsertRow(TScriptRow* list, int index, TScriptRow* row) {
    // An index equal to childCount appends the row at the end.
    list->insertChild(index, row);
    // A row taken out and put back comes collapsed; every row stays open.
    list->setExpanded(true);
    row->setExpanded(true);
    for (int i = 0; i < row->childCount(); ++i)
        row->child(i)->setExpanded(true);
}

TScriptRow* TScriptTree::AddAction(const TLumo_ProfileScript& action) {
    TScriptRow* selected = SelectedRow();
    if (!selected)
        return nullptr;
    // A condition always goes to the end of its top-level list. With a branch action under the
    // after header selected, the new condition ends up at the end of the after list.
    TScriptRow* list = action.IsIf() ? selected->TopHeader() : selected->ListRow();
    // This refuses, for example, a stop action while a branch row is selected, even if a caller
    // ignores ScriptCommandsFor.
    if (!list || !ListTakes(list, action.ActionType()))
        return nullptr;
    // The row's kind follows the list it lands in.
    TScriptRow* row = NewActionRow(action, list->Kind() == TScriptRowKind::Branch);
    InsertRow(list, list->childCount(), row);
    SelectRow(row);
    return row;
}

TScriptRow* TScriptTree::DuplicateSelected() {
    TScriptRow* selected = SelectedRow();
    // List rows and conditions are never duplicated, so the copy never needs branch rows.
    if (!selected || !selected->IsActionRow() || selected->Action().IsIf())
        return nullptr;
    TScriptRow* list = selected->ListRow();
    TScriptRow* row = NewActionRow(selected->Action(), list->Kind() == TScriptRowKind::Branch);
    InsertRow(list, list->childCount(), row);
    SelectRow(row);
    return row;
}

bool TScriptTree::DeleteSelected() {
    TScriptRow* selected = SelectedRow();
    if (!selected || !selected->IsActionRow())
        return false;
    TScriptRow* list = selected->ListRow();
    const int index = list->indexOfChild(selected);
    // takeChild detaches the row and delete frees it together with its children.
    delete list->takeChild(index);
    // The row that took its place, else the one before it, else its list.
    TScriptRow* next = list->ChildRow(std::min(index, list->childCount() - 1));
    SelectRow(next ? next : list);
    return true;
}

bool TScriptTree::MoveSelected(TScriptMove move) {
    TScriptRow* selected = SelectedRow();
    if (!selected || !selected->IsActionRow())
        return false;
    TScriptRow* list = selected->ListRow();
    const int from = list->indexOfChild(selected);
    const int last = list->childCount() - 1;
    int to = from;
    switch (move) {
    case TScriptMove::Top: to = 0; break;
    case TScriptMove::Up: to = from - 1; break;
    case TScriptMove::Down: to = from + 1; break;
    case TScriptMove::Bottom: to = last; break;
    }
    // Up on the first row gives -1 and Top on the first row equals from; both return false and
    // leave the tree unchanged.
    if (to < 0 || to > last || to == from)
        return false;
    // The row is detached but kept alive, and to is then an index in the shortened list. Moving
    // index 0 to Bottom in a list of 3 inserts it at 2, which is the end.
    list->takeChild(from);
    InsertRow(list, to, selected);
    SelectRow(selected);
    return true;
}

// ---------------------------------------------------------------- drag and drop

bool TScriptTree::CanDrag(const TScriptRow* row) {
    // Static, so it also answers for a null row resolved from a stale path.
    return row && row->IsActionRow() && !row->Action().IsIf();
}

QString TScriptTree::RowPath(const TScriptRow* row) const {
    QStringList parts;
    const QTreeWidgetItem* item = row;
    while (item) {
        const QTreeWidgetItem* parent = item->parent();
        parts.prepend(QString::number(parent ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(item))
                                             : indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item))));
        item = parent;
    }
    // For the first action of the yes branch under the third action of the before list, this gives
    // "0/2/0/0".
    return parts.join(QLatin1Char('/'));
}

TScriptRow* TScriptTree::RowOfPath(const QString& path) const {
    QTreeWidgetItem* item = nullptr;
    for (const QString& part : path.split(QLatin1Char('/'))) {
        bool ok = false;
        const int index = part.toInt(&ok);
        // A part that is not a number, including the single empty part of an empty path, gives
        // null.
        if (!ok)
            return nullptr;
        item = item ? item->child(index) : topLevelItem(index);
        // An index that is out of range at any level gives null.
        if (!item)
            return nullptr;
    }
    return AsRow(item);
}

QMimeData* TScriptTree::DragData() const {
    const TScriptRow* row = SelectedRow();
    if (!CanDrag(row))
        return nullptr;
    auto* data = new QMimeData;
    // The path holds only digits and slashes, so Latin-1 carries it unchanged.
    data->setData(kRowMimeType, RowPath(row).toLatin1());
    return data;
}

TScriptRow* TScriptTree::DraggedRow(const QMimeData* data) const {
    if (!data || !data->hasFormat(kRowMimeType))
        return nullptr;
    TScriptRow* row = RowOfPath(QString::fromLatin1(data->data(kRowMimeType)));
    // CanDrag is checked again because the path may now point at a list row or a condition.
    return CanDrag(row) ? row : nullptr;
}

TScriptRow* TScriptTree::RowAt(const QPoint& point, bool* after) const {
    TScriptRow* row = AsRow(itemAt(point));
    if (row && after) {
        const QRect rect = visualItemRect(row);
        *after = rect.bottom() + 1 - point.y() <= kDropAfterZone;
    }
    return row;
}

std::optional<TScriptTree::TPlace> TScriptTree::DropPlace(const TScriptRow* dragged, TScriptRow* target,
                                                          bool after) const {
    if (!CanDrag(dragged) || !target || target == dragged)
        return std::nullopt;
    TPlace place{nullptr, 0};
    switch (target->Kind()) {
    // A drop on a branch row appends to that branch.
    case TScriptRowKind::Branch: place = {target, target->childCount()}; break;
    case TScriptRowKind::Header:
        // On a header with actions the row goes right after its first action.
        place = {target, target->childCount() == 0 ? 0 : 1};
        break;
    case TScriptRowKind::Action:
    case TScriptRowKind::BranchAction: {
        TScriptRow* list = target->ListRow();
        // A drop on an action goes into that action's list, just before it or, when after is set,
        // just after it.
        place = {list, list->indexOfChild(target) + (after ? 1 : 0)};
        break;
    }
    }
    // This refuses, for example, a stop action dropped into a branch.
    if (!ListTakes(place.List, dragged->Action().ActionType()))
        return std::nullopt;
    // Taking the row out first shifts the places after it by one.
    if (dragged->parent() == place.List && place.List->indexOfChild(const_cast<TScriptRow*>(dragged)) < place.Index)
        --place.Index;
    // A drop right before or right after the row itself comes back to the row's own index and
    // changes nothing.
    if (dragged->parent() == place.List && place.List->indexOfChild(const_cast<TScriptRow*>(dragged)) == place.Index)
        return std::nullopt;
    return place;
}

bool TScriptTree::DropRow(TScriptRow* dragged, TScriptRow* target, bool after) {
    const std::optional<TPlace> place = DropPlace(dragged, target, after);
    if (!place)
        return false;
    // The action is copied before the row is deleted; from then on, dragged no longer points at a
    // live row.
    const TLumo_ProfileScript action = dragged->Action();
    QTreeWidgetItem* oldList = dragged->parent();
    // The new row is inserted at an index that already accounts for this removal.
    delete oldList->takeChild(oldList->indexOfChild(dragged));
    // The row changes its kind when it moves between a list and a branch.
    TScriptRow* row = NewActionRow(action, place->List->Kind() == TScriptRowKind::Branch);
    InsertRow(place->List, place->Index, row);
    SelectRow(row);
    return true;
}

void TScriptTree::startDrag(Qt::DropActions) {
    QMimeData* data = DragData();
    // When the selected row cannot be dragged, no drag starts at all.
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QRect rect = visualItemRect(SelectedRow());
    drag->setPixmap(viewport()->grab(rect));
    // The hotspot sits 16 pixels in from the left edge, halfway down the row.
    drag->setHotSpot(QPoint(16, rect.height() / 2));
    // The drop moves the row itself; whatever the drag reports, nothing else goes.
    drag->exec(Qt::MoveAction);
}

void TScriptTree::dragEnterEvent(QDragEnterEvent* event) {
    // Only data that resolves to a draggable row in this tree is accepted.
    if (DraggedRow(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TScriptTree::dragMoveEvent(QDragMoveEvent* event) {
    // The view scrolls near its edges; whether the drop is taken is decided here.
    QTreeWidget::dragMoveEvent(event);
    const QPoint point = event->position().toPoint();
    bool after = false;
    TScriptRow* target = RowAt(point, &after);
    const std::optional<TPlace> place = DropPlace(DraggedRow(event->mimeData()), target, after);
    QRect line;
    if (place) {
        const QRect rect = visualItemRect(target);
        // A list row target is framed whole; an action target gets a 2-pixel line at its bottom
        // edge (after) or its top edge (before).
        line = target->IsListRow() ? rect : QRect(rect.left(), after ? rect.bottom() - 1 : rect.top(), rect.width(), 2);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    // The viewport is repainted only when the indicator has actually moved.
    if (line != fDropLine) {
        fDropLine = line;
        viewport()->update();
    }
}

void TScriptTree::dragLeaveEvent(QDragLeaveEvent* event) {
    // The indicator is removed when the drag leaves the view.
    fDropLine = QRect();
    viewport()->update();
    QTreeWidget::dragLeaveEvent(event);
}

void TScriptTree::dropEvent(QDropEvent* event) {
    // The indicator is cleared whether or not the drop succeeds.
    fDropLine = QRect();
    viewport()->update();
    bool after = false;
    TScriptRow* target = RowAt(event->position().toPoint(), &after);
    if (DropRow(DraggedRow(event->mimeData()), target, after)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        // The signal is emitted only after a row has really moved.
        emit rowsDropped();
    } else {
        event->ignore();
    }
}

void TScriptTree::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    if (fDropLine.isNull())
        return;
    QPainter painter(viewport());
    const QColor colour = palette().color(QPalette::Highlight);
    // A height of at most 2 marks the insertion line; list rows are taller, so their frames take
    // the branch below.
    if (fDropLine.height() <= 2) {
        painter.fillRect(fDropLine, colour);
        return;
    }
    // A drop into a list row's list: the whole row is framed.
    painter.setPen(QPen(colour, 2));
    // The 2-pixel pen is inset by 1 pixel so the frame stays inside the row.
    painter.drawRect(fDropLine.adjusted(1, 1, -1, -1));
}

QRect TScriptTree::AddGlyphRect(const TScriptRow* row) const {
    if (!row || !row->IsListRow())
        return {};
    const QVariant own = row->data(0, Qt::FontRole);
    // Headers carry their own font, resolved against the tree's font for any unset attributes, so
    // the rectangle matches the one the delegate paints.
    const QFont rowFont = own.isValid() ? own.value<QFont>().resolve(font()) : font();
    return TScriptRowDelegate::AddGlyphRect(visualItemRect(row), rowFont, row->text(0));
}

void TScriptTree::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        TScriptRow* row = AsRow(itemAt(point));
        // A glyph click selects the row and stops there, so the base class starts no selection
        // change or drag.
        if (row && AddGlyphRect(row).contains(point)) {
            SelectRow(row);
            emit addGlyphClicked(event->globalPosition().toPoint());
            event->accept();
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}
