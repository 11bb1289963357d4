/*
 * Paints each row of the scheduler tree, reading kind, text, title width and enabled state through
 * TSchedulerItem's roles and asking the tree, which is also the delegate's QObject parent, for the
 * hover row, the add-glyph row and expansion. paint lays down the shared background and bottom
 * separator and hands the row body to PaintProfileRow or PaintEntryRow, which get their pictures
 * from PaintSchedulerGlyph. Row heights come from the tree's constants, not from the content.
 */
#include "gui/scheduler/scheduler_row_delegate.h"

#include "gui/scheduler/scheduler_glyphs.h"
#include "gui/scheduler/scheduler_tree.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kKindImageSize = 20;
constexpr int kAddGlyphSize = 20;
constexpr int kLinesImageSize = 20;
constexpr int kLineEndFromRight = 32;

// Any kind other than the two archive kinds, bcNone included, shows the sync picture.
TSchedulerGlyph KindGlyph(TBackupClass kind) {
    switch (kind) {
    case TBackupClass::bcZip: return TSchedulerGlyph::Zip;
    case TBackupClass::bcFolderZip: return TSchedulerGlyph::FolderZip;
    default: return TSchedulerGlyph::Sync;
    }
}

// Hover lightens the highlight by 8 percent on a selected row and darkens the alternate base by 3
// percent on an unselected one.
QColor Background(const QPalette& palette, bool selected, bool hover) {
    if (selected) {
        const QColor c = palette.color(QPalette::Highlight);
        return hover ? c.lighter(108) : c;
    }
    return hover ? palette.color(QPalette::AlternateBase).darker(103) : palette.color(QPalette::Base);
}

// Text is elided at the right to the box width so it never runs into the marks after it; a
// negative width is clamped to 0 first.
void DrawLine(QPainter& p, const QFont& font, const QRect& box, const QString& text) {
    p.setFont(font);
    const QFontMetrics metrics(font);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               metrics.elidedText(text, Qt::ElideRight, std::max(0, box.width())));
}

} // namespace

TSchedulerRowDelegate::TSchedulerRowDelegate(TSchedulerTree* tree) : QStyledItemDelegate(tree), fTree(tree) {}

QSize TSchedulerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool profile = index.data(TSchedulerItem::IsProfileRole).toBool();
    // Width follows the view; height is 50 for a profile and 36 for an entry, whatever the text.
    return {option.rect.width(), profile ? TSchedulerTree::kProfileRowHeight : TSchedulerTree::kEntryRowHeight};
}

void TSchedulerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const TSchedulerItem* mouseOn = fTree->MouseOnRow();
    // Hover comes from the tree's own record of the row under the mouse, compared by index, not
    // from the option's state.
    const bool hover = mouseOn && fTree->indexFromItem(mouseOn) == index;
    painter->save();
    // Clipping keeps glyphs and text inside the row.
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, Background(option.palette, selected, hover));
    if (index.data(TSchedulerItem::IsProfileRole).toBool())
        PaintProfileRow(*painter, option, index);
    else
        PaintEntryRow(*painter, option, index);
    // The separator is drawn last, over anything the row body left on its bottom line.
    painter->setPen(option.palette.color(QPalette::Midlight));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

void TSchedulerRowDelegate::PaintProfileRow(QPainter& p, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    const QRect r = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const int middle = r.top() + r.height() / 2;
    const auto kind = static_cast<TBackupClass>(index.data(TSchedulerItem::KindRole).toInt());
    PaintSchedulerGlyph(p, KindGlyph(kind), QRectF(r.left() + 4, middle - kKindImageSize / 2, kKindImageSize, kKindImageSize));

    QFont title = option.font;
    title.setPointSize(kTitlePointSize);
    // Room for the title ends before the add zone, gaps and mark: addLeft = right - 36 and
    // titleRight = addLeft - 8 - 16 - 8, so on a 555-pixel row from x 0 the title box spans 28 to
    // 487.
    const int addLeft = r.left() + r.width() - 36;
    const int titleRight = addLeft - kMarkGap - kMarkSize - 8;
    p.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    DrawLine(p, title, QRect(r.left() + kTitleLeft, r.top(), titleRight - r.left() - kTitleLeft, r.height()),
             index.data(Qt::DisplayRole).toString());

    // The mark follows the title's measured width, which already counts kTitleLeft, but never
    // starts past titleRight + 8; a title 100 pixels wide gives TitleWidth 128 and a mark at 136.
    const int markLeft =
        std::min(r.left() + index.data(TSchedulerItem::TitleWidthRole).toInt() + kMarkGap, titleRight + kMarkGap);
    TSchedulerGlyph mark = TSchedulerGlyph::ExpandNone;
    // No children means no entries, shown by the faint chevron; otherwise the chevron follows
    // expansion.
    if (index.model()->hasChildren(index))
        mark = fTree->isExpanded(index) ? TSchedulerGlyph::ExpandUp : TSchedulerGlyph::ExpandDown;
    PaintSchedulerGlyph(p, mark, QRectF(markLeft, middle - kMarkSize / 2, kMarkSize, kMarkSize), false, selected);

    const int lineLeft = markLeft + kMarkSize + 6;
    const int lineRight = r.left() + r.width() - kLineEndFromRight - 4;
    // On a narrow row the line is skipped rather than drawn backwards; in the 555-pixel example it
    // runs from 158 to 519.
    if (lineRight > lineLeft) {
        QColor line = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Mid);
        line.setAlphaF(0.5);
        p.setPen(QPen(line, 1));
        p.drawLine(lineLeft, middle, lineRight, middle);
    }

    const TSchedulerItem* action = fTree->ActionRow();
    const bool hot = action && fTree->indexFromItem(action) == index;
    // The glyph is centred in the same zone the tree tests for clicks: for a 555 by 50 row at the
    // origin the zone is (520, 11) to (550, 39), centre (535, 25), and the 20-pixel glyph box
    // starts at (525.5, 15.5).
    const QRect zone = TSchedulerTree::AddGlyphZone(r);
    PaintSchedulerGlyph(p, TSchedulerGlyph::Add,
                        QRectF(zone.center().x() - kAddGlyphSize / 2.0 + 0.5, zone.center().y() - kAddGlyphSize / 2.0 + 0.5,
                               kAddGlyphSize, kAddGlyphSize),
                        hot);
}

void TSchedulerRowDelegate::PaintEntryRow(QPainter& p, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const QRect r = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool enabled = index.data(TSchedulerItem::EnabledRole).toBool();
    const int middle = r.top() + r.height() / 2;
    PaintSchedulerGlyph(p, TSchedulerGlyph::EntryLines,
                        QRectF(r.left() + kTitleLeft, middle - kLinesImageSize / 2, kLinesImageSize, kLinesImageSize),
                        false, selected);
    QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // An inactive entry's line uses the disabled text colour, or on the highlight a darker
    // highlighted text.
    if (!enabled)
        text = selected ? text.darker(125) : option.palette.color(QPalette::Disabled, QPalette::Text);
    p.setPen(text);
    // Text starts 60 pixels in, past the branch mark drawn from 28, and ends 8 pixels before the
    // right edge.
    DrawLine(p, option.font, QRect(r.left() + kEntryTextLeft, r.top(), r.width() - kEntryTextLeft - 8, r.height()),
             index.data(Qt::DisplayRole).toString());
}
