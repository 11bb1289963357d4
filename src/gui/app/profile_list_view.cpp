/*
 * Implements the profile list widget, which turns mouse input into signals for the window (action
 * button clicks, row double clicks and drops) and keeps fSelectionOrder, the selected UIDs in the
 * order they were chosen. A drag carries fSelectionOrder as newline-joined UIDs under a private
 * MIME type, and only that type is accepted. While dragging, dragMoveEvent places a drop line
 * through SetDropLine and paintEvent draws it. dropEvent decodes the UIDs and emits rowsDropped
 * with DropTarget's row and side, but it never moves rows itself. SetProfileModel attaches the
 * model and makes the selection order follow row removals and resets.
 */
#include "gui/app/profile_list_view.h"

#include "gui/app/profile_list_model.h"
#include "gui/app/profile_row_delegate.h"

#include <QDrag>

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
// A drop this close to a row's bottom edge goes after the row, otherwise before it.
constexpr int kDropAfterZone = 40;
// The drop line's thickness in pixels.
constexpr int kDropLineWidth = 3;
// Only this list's own rows are dropped here: they travel as UIDs under a type of their own.
const QString kRowsMime = QStringLiteral("application/x-norvane-profile-rows");
} // namespace

// ExtendedSelection allows Ctrl and Shift selection of several rows, which feeds the selection
// order. Mouse tracking delivers moves with no button held, so the cursor can change over the
// action button.
TProfileListView::TProfileListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    viewport()->setAttribute(Qt::WA_Hover);
}

void TProfileListView::SetProfileModel(TProfileListModel* model) {
    fModel = model;
    setModel(model);
    // The stored UIDs belong to the previous model, so they are dropped whenever the model is
    // replaced.
    fSelectionOrder.clear();
    if (!model)
        return;
    // Removes UIDs the model no longer has and signals only if something was actually removed.
    const auto prune = [this] {
        const qsizetype before = fSelectionOrder.size();
        fSelectionOrder.removeIf([this](const QString& uid) { return !fModel || fModel->RowOf(uid) < 0; });
        if (fSelectionOrder.size() != before)
            emit selectionOrderChanged();
    };
    connect(model, &QAbstractItemModel::rowsRemoved, this, prune);
    connect(model, &QAbstractItemModel::modelReset, this, prune);
}

bool TProfileListView::InActionButton(const QPoint& pos, QString* uid) const {
    const QModelIndex index = indexAt(pos);
    // A point counts as on the button when its x offset from the row's left edge is below
    // kActionButtonWidth. With a width of 28, offsets 0 to 27 are on the button and 28 is not.
    if (!index.isValid() || pos.x() - visualRect(index).left() >= TProfileRowDelegate::kActionButtonWidth)
        return false;
    if (uid)
        *uid = index.data(TProfileListModel::UIDRole).toString();
    return true;
}

void TProfileListView::mousePressEvent(QMouseEvent* event) {
    // The base press runs first, so the row's selection has already changed when
    // actionButtonClicked is emitted.
    QListView::mousePressEvent(event);
    QString uid;
    if (event->button() == Qt::LeftButton && InActionButton(event->position().toPoint(), &uid))
        emit actionButtonClicked(uid);
}

void TProfileListView::mouseMoveEvent(QMouseEvent* event) {
    if (InActionButton(event->position().toPoint(), nullptr))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QListView::mouseMoveEvent(event);
}

void TProfileListView::leaveEvent(QEvent* event) {
    // After the pointer leaves, no further move arrives to reset the cursor, so it is reset here.
    viewport()->unsetCursor();
    QListView::leaveEvent(event);
}

void TProfileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    // On the action button the press of this double click has toggled already.
    if (InActionButton(pos, nullptr))
        return;
    emit rowDoubleClicked(index.data(TProfileListModel::UIDRole).toString());
}

void TProfileListView::startDrag(Qt::DropActions) {
    // The drag carries the selection order rather than the view's indexes, so the receiver gets
    // the rows in the order they were selected. The supported actions passed in are ignored.
    if (fSelectionOrder.isEmpty())
        return;
    auto* mime = new QMimeData;
    mime->setData(kRowsMime, fSelectionOrder.join(QLatin1Char('\n')).toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The drop reorders the rows itself; whatever the drag reports, nothing is removed here.
    drag->exec(Qt::MoveAction);
}

void TProfileListView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(kRowsMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TProfileListView::dragMoveEvent(QDragMoveEvent* event) {
    // The base call keeps the view's own drag handling, such as scrolling near the edges.
    QListView::dragMoveEvent(event);
    if (!event->mimeData()->hasFormat(kRowsMime)) {
        SetDropLine({});
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // A line across the list at the edge of the target row where the rows will go.
    bool after = false;
    const QString target = DropTarget(event->position().toPoint(), &after);
    const int row = fModel && !target.isEmpty() ? fModel->RowOf(target) : -1;
    if (row < 0) {
        SetDropLine({});
        return;
    }
    const QRect rect = visualRect(fModel->index(row));
    // For example, if the target row spans y 40 to 79 and the drop goes after it, then y is 80 and
    // the 3-pixel line covers 79 to 81.
    const int y = after ? rect.bottom() + 1 : rect.top();
    SetDropLine(QRect(rect.left(), y - kDropLineWidth / 2, viewport()->width(), kDropLineWidth));
}

void TProfileListView::dragLeaveEvent(QDragLeaveEvent* event) {
    SetDropLine({});
    QListView::dragLeaveEvent(event);
}

void TProfileListView::SetDropLine(const QRect& line) {
    if (line == fDropLine)
        return;
    // Repaints both the old and the new line, each grown by one pixel above and below, so no trace
    // of the old line stays.
    viewport()->update(fDropLine.adjusted(0, -1, 0, 1));
    fDropLine = line;
    viewport()->update(fDropLine.adjusted(0, -1, 0, 1));
}

void TProfileListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    // The line is painted after the base paint, so it lies above the rows.
    if (fDropLine.isNull())
        return;
    QPainter painter(viewport());
    painter.fillRect(fDropLine, palette().color(QPalette::Highlight));
}

QString TProfileListView::DropTarget(const QPoint& pos, bool* after) const {
    QModelIndex target = indexAt(pos);
    // If there are no rows, nothing is returned and *after is left unchanged.
    if (!target.isValid() && fModel && fModel->rowCount() > 0) {
        // Below the last row: after the last row.
        target = fModel->index(fModel->rowCount() - 1);
        if (after)
            *after = true;
        return target.data(TProfileListModel::UIDRole).toString();
    }
    if (!target.isValid())
        return {};
    const QRect rect = visualRect(target);
    if (after)
        *after = rect.bottom() + 1 - pos.y() <= kDropAfterZone;
    return target.data(TProfileListModel::UIDRole).toString();
}

void TProfileListView::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasFormat(kRowsMime)) {
        event->ignore();
        return;
    }
    const QStringList moved =
        QString::fromUtf8(event->mimeData()->data(kRowsMime)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    bool after = false;
    const QString target = DropTarget(event->position().toPoint(), &after);
    SetDropLine({});
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The base dropEvent is not called, so the auto-scroll and drag state are ended here.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    // A drop onto an empty list finds no target and emits nothing.
    if (!target.isEmpty())
        emit rowsDropped(moved, target, after);
}

void TProfileListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QListView::selectionChanged(selected, deselected);
    // For example, select row 2 and then Shift-select back to row 0: rows 0 and 1 are added after
    // it, giving the order row 2, row 0, row 1.
    for (const QModelIndex& index : deselected.indexes())
        fSelectionOrder.removeAll(index.data(TProfileListModel::UIDRole).toString());
    // Rows selected together (a range) join in display order.
    QModelIndexList added = selected.indexes();
    std::sort(added.begin(), added.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : added) {
        const QString uid = index.data(TProfileListModel::UIDRole).toString();
        if (!fSelectionOrder.contains(uid))
            fSelectionOrder << uid;
    }
    // Rows that left the model leave the order too.
    if (fModel)
        fSelectionOrder.removeIf([this](const QString& uid) { return fModel->RowOf(uid) < 0; });
    // Emitted on every selection change, even when the order stayed the same.
    emit selectionOrderChanged();
}
