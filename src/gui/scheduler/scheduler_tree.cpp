/*
 * Keeps the scheduler's rows as TSchedulerItem objects that expose their TSchedulerRow through
 * custom data roles for the delegate, inside a QTreeWidget that tracks the mouse. Moves, presses
 * and double-clicks all pass through FollowMouse first, which records the row under the pointer
 * and, on a profile row, whether the pointer is in the add glyph's zone, repainting only rows
 * whose look changes. Both records are persistent indexes, so they go invalid rather than dangling
 * when items go away; ForgetMouse and leaveEvent clear them. Zone clicks and the bare Insert and
 * Delete keys become signals instead of default tree behaviour.
 */
#include "gui/scheduler/scheduler_tree.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

TSchedulerItem::TSchedulerItem(TSchedulerRow row) : QTreeWidgetItem(UserType), Row(std::move(row)) {}

QVariant TSchedulerItem::data(int column, int role) const {
    // Only column 0 carries data; other columns give an empty variant.
    if (column != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole: return Row.Text;
    case IsProfileRole: return Row.IsProfile;
    case KindRole: return static_cast<int>(Row.Kind);
    // Profile rows always count as enabled, so only entry rows can be drawn greyed.
    case EnabledRole: return Row.IsProfile || Row.Entry.Values.Enabled;
    case TitleWidthRole: return Row.TitleWidth;
    default: return QTreeWidgetItem::data(column, role);
    }
}

TSchedulerItem* TSchedulerItem::ProfileItem() {
    // The tree has two levels, so an entry's parent is its profile row.
    return Row.IsProfile ? this : static_cast<TSchedulerItem*>(parent());
}

TSchedulerTree::TSchedulerTree(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    header()->hide();
    // No root decoration or indentation: the delegate draws its own expand mark and branch across
    // the full row width.
    setRootIsDecorated(false);
    setIndentation(0);
    // Rows differ in height, 50 for profiles and 36 for entries.
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(true);
    // Tracking delivers moves with no button pressed, which the hover look and the hand cursor
    // need.
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The menu is left to whoever handles customContextMenuRequested.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

TSchedulerItem* TSchedulerTree::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // With single selection the first selected item is the only one.
    return selected.isEmpty() ? nullptr : RowOf(selected.first());
}

TSchedulerItem* TSchedulerTree::MouseOnRow() const {
    return fMouseOn.isValid() ? RowOf(itemFromIndex(fMouseOn)) : nullptr;
}

TSchedulerItem* TSchedulerTree::ActionRow() const {
    return fAction.isValid() ? RowOf(itemFromIndex(fAction)) : nullptr;
}

QRect TSchedulerTree::AddGlyphZone(const QRect& row) {
    // Strictly between right - 36 and right - 4, bottom - 40 and bottom - 10,
    // with right and bottom just past the row.
    const int right = row.left() + row.width();
    const int bottom = row.top() + row.height();
    // For a 555 by 50 row at the origin: right 555, bottom 50, zone corners (520, 11) and (550,
    // 39), both inclusive.
    return QRect(QPoint(right - 35, bottom - 39), QPoint(right - 5, bottom - 11));
}

void TSchedulerTree::ForgetMouse() {
    fMouseOn = QPersistentModelIndex();
    fAction = QPersistentModelIndex();
    viewport()->unsetCursor();
}

void TSchedulerTree::RepaintIndex(const QModelIndex& index) {
    if (index.isValid())
        viewport()->update(visualRect(index));
}

void TSchedulerTree::FollowMouse(const QPoint& pos) {
    const QModelIndex index = indexAt(pos);
    // Old and new rows both repaint, so the hover background moves from one to the other.
    if (QModelIndex(fMouseOn) != index) {
        const QModelIndex left = fMouseOn;
        fMouseOn = index;
        RepaintIndex(left);
        RepaintIndex(index);
    }
    QModelIndex action;
    // The zone is tested only on profile rows; entry rows never get the hand cursor or a hot
    // glyph.
    if (index.isValid() && index.data(TSchedulerItem::IsProfileRole).toBool() &&
        AddGlyphZone(visualRect(index)).contains(pos))
        action = index;
    if (QModelIndex(fAction) != action) {
        const QModelIndex old = fAction;
        fAction = action;
        RepaintIndex(old);
        RepaintIndex(action);
    }
    if (action.isValid())
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void TSchedulerTree::mouseMoveEvent(QMouseEvent* event) {
    FollowMouse(event->position().toPoint());
    QTreeWidget::mouseMoveEvent(event);
}

void TSchedulerTree::mousePressEvent(QMouseEvent* event) {
    FollowMouse(event->position().toPoint());
    // A left press in the zone selects the profile first, which reaches the window through
    // itemSelectionChanged, then emits the signal and skips the base handler so no ordinary press
    // handling follows.
    if (event->button() == Qt::LeftButton && fAction.isValid()) {
        selectionModel()->setCurrentIndex(fAction, QItemSelectionModel::ClearAndSelect);
        emit addGlyphClicked();
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void TSchedulerTree::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click on the add glyph adds nothing more and folds nothing.
    FollowMouse(event->position().toPoint());
    if (event->button() == Qt::LeftButton && fAction.isValid()) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void TSchedulerTree::leaveEvent(QEvent* event) {
    // The indexes are copied first because ForgetMouse clears them while the old rows still need a
    // repaint.
    const QModelIndex left = fMouseOn;
    const QModelIndex action = fAction;
    ForgetMouse();
    RepaintIndex(left);
    RepaintIndex(action);
    QTreeWidget::leaveEvent(event);
}

void TSchedulerTree::keyPressEvent(QKeyEvent* event) {
    // Only bare keys are taken; with any modifier they go to the base handler.
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Insert) {
        emit addKeyPressed();
        event->accept();
        return;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Delete) {
        emit deleteKeyPressed();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
