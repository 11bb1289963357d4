/*
 * Sets up the result list view and supplies drawing helpers shared by its rows. The constructor
 * prepares the view for rows of uniform size that track the mouse, with pixel scrolling and no
 * in-place editing. The helpers in result_rows take every colour from the row option's palette and
 * state, so rows follow the current palette and selection. They keep no state and can be called in
 * any order while a row paints.
 */
#include "gui/ui/result_list_view.h"

#include <QPainter>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cmath>

TResultListView::TResultListView(QAbstractItemView::SelectionMode selection, QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("VDT"));
    setSelectionMode(selection);
    setUniformItemSizes(true);
    // Mouse tracking, together with WA_Hover on the viewport, reports the mouse without a pressed
    // button; the State_MouseOver tests in the row helpers rely on this.
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // CustomContextMenu makes a right click emit customContextMenuRequested instead of delivering
    // a context menu event.
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_Hover);
}

namespace result_rows {

QColor Background(const QStyleOptionViewItem& option) {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hover = option.state.testFlag(QStyle::State_MouseOver);
    const QPalette& palette = option.palette;
    if (selected) {
        const QColor c = palette.color(QPalette::Highlight);
        // A hovered selected row is drawn 8% lighter than the highlight. A hovered unselected row
        // uses the alternate base colour 3% darker.
        return hover ? c.lighter(108) : c;
    }
    return hover ? palette.color(QPalette::AlternateBase).darker(103) : palette.color(QPalette::Base);
}

QColor TextColour(const QStyleOptionViewItem& option, bool dimmed) {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    QColor colour = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    if (dimmed)
        colour.setAlphaF(selected ? 0.6 : 0.45);
    return colour;
}

void DrawBottomLine(QPainter& painter, const QStyleOptionViewItem& option) {
    const QRect& r = option.rect;
    painter.setPen(option.palette.color(QPalette::Midlight).darker(110));
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

void DrawThinBar(QPainter& painter, const QStyleOptionViewItem& option, const QRect& bar, int percent) {
    if (bar.width() <= 0)
        return;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    QColor track = option.palette.color(QPalette::Mid);
    track.setAlphaF(0.45);
    painter.fillRect(bar, track);
    // The percent is clamped to 0..100 and rounded to whole pixels. For example, 25% of a 30-pixel
    // bar is 7.5, which nearbyint rounds to 8 under the default round-to-even mode.
    const int filled = static_cast<int>(std::nearbyint(std::clamp(percent, 0, 100) / 100.0 * bar.width()));
    // A zero fill draws nothing over the track. On a selected row the fill takes the
    // highlighted-text colour so it stands apart from the highlight.
    if (filled > 0)
        painter.fillRect(QRect(bar.left(), bar.top(), filled, bar.height()),
                         option.palette.color(selected ? QPalette::HighlightedText : QPalette::Highlight));
}

// Falls back to 1.0 when the painter has no device.
qreal DeviceRatio(const QPainter& painter) { return painter.device() ? painter.device()->devicePixelRatioF() : 1.0; }

} // namespace result_rows
