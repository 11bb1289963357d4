#pragma once

#include <QListView>

class QPainter;
class QStyleOptionViewItem;

// The list of a result window: rows of one fixed height, the row under the
// mouse drawn highlighted, scrolling by pixels, no horizontal scroll bar, and
// a context menu (customContextMenuRequested) after a right click has
// selected the row under the mouse.
class TResultListView : public QListView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 36;

    TResultListView(QAbstractItemView::SelectionMode selection, QWidget* parent);
};

// What the rows of both result lists share in their drawing.
namespace result_rows {

// The background of a row: selected or not, under the mouse or not.
QColor Background(const QStyleOptionViewItem& option);
// The colour of a name: normal, or dimmed for an entry shown as excluded.
QColor TextColour(const QStyleOptionViewItem& option, bool dimmed);
// The thin line along a row's bottom edge.
void DrawBottomLine(QPainter& painter, const QStyleOptionViewItem& option);
// A bar 2 pixels high: outlined over its whole length, filled over percent
// of it from its left end.
void DrawThinBar(QPainter& painter, const QStyleOptionViewItem& option, const QRect& bar, int percent);
// The ratio of the device the row is painted on.
qreal DeviceRatio(const QPainter& painter);

} // namespace result_rows
