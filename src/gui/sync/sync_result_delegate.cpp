/*
 * Paints each result row directly from the model's TRow instead of through item roles. It draws
 * the entry icon and the path, elided in the middle, then a fixed-width right column with a
 * separator, the status picture and the size. Only the row being copied gets the progress bar.
 * sizeHint gives every row the list view's fixed height. ProgressBarRect is static, so the bar's
 * place can be computed without a delegate. Whether desktop icons are used is asked of the
 * callback on each paint, so a changed option shows on the next repaint.
 */
#include "gui/sync/sync_result_delegate.h"

#include "gui/images/result_images.h"
#include "gui/sync/sync_result_model.h"
#include "gui/ui/result_list_view.h"
#include "gui/util/file_type_icons.h"
#include "util/path_delim.h"
#include "util/text_format.h"

#include <QPainter>

#include <algorithm>

namespace {

// Pixel offsets. kStatusIconLeft, kSeparatorLeft and kSizeLeft count from the right column's left
// edge; the others count from the row's left edge.
constexpr int kIconLeft = 8;
constexpr int kTop = 10;
constexpr int kIconSize = 16;
constexpr int kNameGap = 8;
constexpr int kStatusIconLeft = 10;
constexpr int kSeparatorLeft = 35;
constexpr int kSizeLeft = 45;
constexpr int kSeparatorInset = 5;

QFont FontOfSize(const QFont& base, int points) {
    QFont font(base);
    font.setPointSize(points);
    return font;
}

// Draws one line of text at (left, top), elided to fit up to right and one font line high. A
// negative span is clamped to width 0, so a very narrow row draws no text rather than getting a
// reversed rectangle.
void DrawText(QPainter& p, const QFont& font, int left, int top, int right, const QString& text,
              Qt::TextElideMode elide) {
    p.setFont(font);
    const QFontMetrics metrics(font);
    const int width = std::max(0, right - left);
    p.drawText(QRect(left, top, width, metrics.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               metrics.elidedText(text, elide, width));
}

} // namespace

TSyncResultDelegate::TSyncResultDelegate(TFileTypeIcons& icons, std::function<bool()> showSystemIcons,
                                         QObject* parent)
    : QStyledItemDelegate(parent), fIcons(icons), fShowSystemIcons(std::move(showSystemIcons)) {}

QSize TSyncResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), TResultListView::kRowHeight};
}

// Worked example for a row at x 0 with width 500 and y 0 with height 36: left 34, right 500 - 136
// = 364, bottom 36, which gives (34, 29, 330, 2). The bar ends one pixel short of the right
// column, which starts at 365.
QRect TSyncResultDelegate::ProgressBarRect(const QRect& row) {
    const int left = row.left() + kNameLeft;
    const int right = row.right() + 1 - (kRightColumn + 1);
    const int bottom = row.bottom() + 1;
    return {left, bottom - 7, std::max(0, right - left), 2};
}

void TSyncResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The delegate relies on the model's own rows. Another model, or an index past the rows the
    // view knows, paints nothing.
    const auto* model = qobject_cast<const TSyncResultModel*>(index.model());
    if (!model || index.row() >= model->rowCount())
        return;
    const TSyncResultModel::TRow& row = model->Row(index.row());
    const QRect& r = option.rect;
    const int right = r.right() + 1;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const qreal ratio = result_rows::DeviceRatio(*painter);
    const QColor background = result_rows::Background(option);

    // Clipping keeps the drawing inside the row, and restore at the end undoes the font and pen
    // changes made below.
    painter->save();
    painter->setClipRect(r);
    painter->fillRect(r, background);

    // With no delimiter, lastIndexOf gives -1 and mid(0) keeps the whole path as the name.
    const QString name = row.Path.mid(row.Path.lastIndexOf(kPathDelim) + 1);
    // An empty callback counts as no desktop icons.
    const bool systemIcons = fShowSystemIcons && fShowSystemIcons();
    painter->drawPixmap(r.left() + kIconLeft, r.top() + kTop, fIcons.EntryPixmap(name, row.IsFolder, systemIcons, ratio));

    // The left edge of the right column; for a row 500 pixels wide it is 365.
    const int column = right - kRightColumn;
    painter->setPen(result_rows::TextColour(option, row.Disabled));
    // The path runs up to 8 pixels before the right column. Middle elision keeps both its start
    // and its final name visible.
    DrawText(*painter, FontOfSize(option.font, 9), r.left() + kNameLeft, r.top() + kTop, column - kNameGap, row.Path,
             Qt::ElideMiddle);

    // The right column: status picture, separator, size.
    painter->fillRect(QRect(column, r.top(), kRightColumn, r.height()), background);
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(column + kSeparatorLeft, r.top() + kSeparatorInset, column + kSeparatorLeft,
                      r.bottom() + 1 - kSeparatorInset);
    // The last argument is set for selected or excluded rows, so their status picture is drawn in
    // that variant.
    painter->drawPixmap(column + kStatusIconLeft, r.top() + kTop,
                        ResultPixmap(StatusImage(row.Status), kIconSize, ratio, selected || row.Disabled));
    painter->setPen(result_rows::TextColour(option, row.Disabled));
    // Folders show no size. The text stops 4 pixels before the row's right edge.
    DrawText(*painter, FontOfSize(option.font, 8), column + kSizeLeft, r.top() + kTop, right - 4,
             row.IsFolder ? QString() : SizeToText(row.Size), Qt::ElideRight);

    // Progress is one value for the whole model, so only rows in the active state draw it.
    if (row.Status == TLumo_FileStatus::flsActive)
        result_rows::DrawThinBar(*painter, option, ProgressBarRect(r), model->Progress());

    result_rows::DrawBottomLine(*painter, option);
    painter->restore();
}
