/*
 * Paints each scheduler glyph from QPainter primitives on a 24-unit grid that TGrid scales to the
 * smaller side of the box and centres in it, so a glyph keeps its proportions in any box.
 * PaintSchedulerGlyph picks the selection-dependent colours, saves the painter state, turns on
 * antialiasing and hands a TGrid to one helper per glyph, then restores the state, so the caller's
 * pen, brush and hints are left as they were. Line widths are given in grid units, so strokes
 * scale with the box.
 */
#include "gui/scheduler/scheduler_glyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const QColor kSyncGreen(63, 154, 91);
const QColor kZipAmber(201, 138, 43);
const QColor kFolderYellow(224, 165, 38);
const QColor kMarkSlate(74, 106, 124);
const QColor kMarkFaint(190, 198, 204);
const QColor kLineGrey(150, 160, 168);

// Coordinates on a 24-unit grid inside box.
class TGrid {
public:
    // fUnit is a 24th of the smaller side: for a 20 by 30 box it is 20/24, about 0.83 pixels, and
    // the grid is a 20-pixel square.
    explicit TGrid(const QRectF& box) : fBox(box), fUnit(std::min(box.width(), box.height()) / 24.0) {}
    // Grid origin is 12 units left of and above the box centre; in a 20 by 20 box at the origin,
    // P(12, 12) is (10, 10), the centre.
    QPointF P(qreal x, qreal y) const {
        const qreal left = fBox.center().x() - 12 * fUnit;
        const qreal top = fBox.center().y() - 12 * fUnit;
        return {left + x * fUnit, top + y * fUnit};
    }
    // The rectangle runs from grid point (x, y) to (x + w, y + h), both mapped through P.
    QRectF R(qreal x, qreal y, qreal w, qreal h) const { return {P(x, y), P(x + w, y + h)}; }
    qreal U(qreal units) const { return units * fUnit; }

private:
    QRectF fBox;
    qreal fUnit;
};

// Round caps and joins keep short strokes and corners soft at small sizes.
QPen Stroke(const QColor& colour, qreal width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Arrow(QPainter& p, const TGrid& g, qreal fromX, qreal toX, qreal y) {
    // The barbs point back from the tip: for a rightward arrow head is -3.5, so Arrow(6, 18, 8.5)
    // draws barbs from the tip at 18 to (14.5, 5) and (14.5, 12).
    const qreal head = fromX < toX ? -3.5 : 3.5;
    p.drawLine(g.P(fromX, y), g.P(toX, y));
    p.drawLine(g.P(toX, y), g.P(toX + head, y - 3.5));
    p.drawLine(g.P(toX, y), g.P(toX + head, y + 3.5));
}

void PaintSync(QPainter& p, const TGrid& g) {
    p.setPen(Qt::NoPen);
    p.setBrush(kSyncGreen);
    p.drawRoundedRect(g.R(1, 1, 22, 22), g.U(5), g.U(5));
    p.setPen(Stroke(Qt::white, g.U(2.2)));
    Arrow(p, g, 6, 18, 8.5);
    Arrow(p, g, 18, 6, 15.5);
}

void PaintZip(QPainter& p, const TGrid& g) {
    p.setPen(Stroke(kZipAmber.darker(130), g.U(1.4)));
    p.setBrush(kZipAmber);
    p.drawRoundedRect(g.R(3, 2, 18, 20), g.U(2.5), g.U(2.5));
    // The zipper down the middle.
    p.setPen(Stroke(Qt::white, g.U(1.8)));
    for (int i = 0; i < 4; ++i) {
        const qreal y = 4 + i * 2.6;
        p.drawLine(g.P(i % 2 ? 12 : 10, y), g.P(i % 2 ? 14 : 12, y));
    }
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(g.R(9.5, 14, 5, 5), g.U(1), g.U(1));
}

void PaintFolderZip(QPainter& p, const TGrid& g) {
    QPainterPath folder;
    folder.moveTo(g.P(2, 6));
    folder.lineTo(g.P(9, 6));
    folder.lineTo(g.P(11, 8));
    folder.lineTo(g.P(22, 8));
    folder.lineTo(g.P(22, 20));
    folder.lineTo(g.P(2, 20));
    // Closing the subpath joins (2, 20) back to (2, 6), so the fill covers the body and the tab.
    folder.closeSubpath();
    p.setPen(Stroke(kFolderYellow.darker(135), g.U(1.4)));
    p.setBrush(kFolderYellow);
    p.drawPath(folder);
    // A small archive in the folder.
    p.setPen(Stroke(kZipAmber.darker(140), g.U(1.2)));
    p.setBrush(kZipAmber);
    p.drawRoundedRect(g.R(13, 11, 7, 7.5), g.U(1.2), g.U(1.2));
    p.setPen(Stroke(Qt::white, g.U(1.2)));
    p.drawLine(g.P(16.5, 12.2), g.P(16.5, 17.3));
}

void PaintChevron(QPainter& p, const TGrid& g, bool down, const QColor& colour) {
    p.setPen(Stroke(colour, g.U(2.6)));
    p.setBrush(Qt::NoBrush);
    if (down) {
        p.drawLine(g.P(6, 9), g.P(12, 15));
        p.drawLine(g.P(12, 15), g.P(18, 9));
    } else {
        p.drawLine(g.P(6, 15), g.P(12, 9));
        p.drawLine(g.P(12, 9), g.P(18, 15));
    }
}

void PaintAdd(QPainter& p, const TGrid& g, bool hot) {
    p.setPen(Qt::NoPen);
    p.setBrush(hot ? kSyncGreen.lighter(115) : kSyncGreen);
    p.drawEllipse(g.R(1.5, 1.5, 21, 21));
    p.setPen(Stroke(Qt::white, g.U(2.6)));
    p.drawLine(g.P(12, 7), g.P(12, 17));
    p.drawLine(g.P(7, 12), g.P(17, 12));
}

void PaintEntryLines(QPainter& p, const TGrid& g, bool onSelection) {
    // The branch from the profile down to its entry.
    p.setPen(Stroke(onSelection ? QColor(255, 255, 255, 160) : kLineGrey, g.U(1.6)));
    p.setBrush(Qt::NoBrush);
    p.drawLine(g.P(6, 1), g.P(6, 12));
    p.drawLine(g.P(6, 12), g.P(15, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(onSelection ? QColor(Qt::white) : kMarkSlate);
    p.drawEllipse(g.P(18, 12), g.U(3.2), g.U(3.2));
}

} // namespace

void PaintSchedulerGlyph(QPainter& painter, TSchedulerGlyph glyph, const QRectF& box, bool hot, bool onSelection) {
    // These colours only reach the chevrons; on the selection both turn white, the faint one
    // partly transparent (alpha 110) so an empty profile's mark still differs from a live one.
    const QColor mark = onSelection ? QColor(Qt::white) : kMarkSlate;
    const QColor faint = onSelection ? QColor(255, 255, 255, 110) : kMarkFaint;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const TGrid grid(box);
    switch (glyph) {
    case TSchedulerGlyph::Sync: PaintSync(painter, grid); break;
    case TSchedulerGlyph::Zip: PaintZip(painter, grid); break;
    case TSchedulerGlyph::FolderZip: PaintFolderZip(painter, grid); break;
    case TSchedulerGlyph::ExpandDown: PaintChevron(painter, grid, true, mark); break;
    case TSchedulerGlyph::ExpandUp: PaintChevron(painter, grid, false, mark); break;
    case TSchedulerGlyph::ExpandNone: PaintChevron(painter, grid, true, faint); break;
    case TSchedulerGlyph::Add: PaintAdd(painter, grid, hot); break;
    case TSchedulerGlyph::EntryLines: PaintEntryLines(painter, grid, onSelection); break;
    }
    painter.restore();
}
