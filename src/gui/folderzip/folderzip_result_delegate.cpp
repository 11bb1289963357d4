/*
 * Paints one folder archiving result row from the TFolderZipRow that the model returns for it. It
 * draws a folder picture, the name elided in the middle, a state picture and an error mark at
 * fixed distances from the right edge, and a thin progress bar while the element is zipped or
 * uploaded. Every row has the list view's fixed height.
 */
#include "gui/folderzip/folderzip_result_delegate.h"

#include "gui/folderzip/folderzip_result_model.h"
#include "gui/images/result_images.h"
#include "gui/ui/result_list_view.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kIconSize = 16;
constexpr int kTop = 10;
constexpr int kTopWhileZipping = 8;
const QPoint kFolderIcon{6, 9};
constexpr int kNameGap = 8;

} // namespace

QSize TFolderZipResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), TResultListView::kRowHeight};
}

QRect TFolderZipResultDelegate::ProgressBarRect(const QRect& row) {
    const int left = row.left() + kNameLeft;
    const int right = row.right() + 1 - kErrorFromRight - kNameGap;
    // The bar sits 8 pixels above the row's end, is 2 pixels high and ends kNameGap before the
    // error mark, the same right edge as the name; a narrow row clamps the width to 0.
    return {left, row.bottom() + 1 - 8, std::max(0, right - left), 2};
}

void TFolderZipResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const auto* model = qobject_cast<const TFolderZipResultModel*>(index.model());
    // Skips painting for any other model and for a row index past the end.
    if (!model || index.row() >= model->rowCount())
        return;
    const TFolderZipRow& row = model->Row(index.row());
    const QRect& r = option.rect;
    // right is one past the last pixel, so the right-edge offsets count from the row's outer edge.
    const int right = r.right() + 1;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // An archive being written or uploaded shows its progress.
    const bool zipping = row.Operation == TLumo_Operation::fsZip || row.Operation == TLumo_Operation::fsUpload;
    const qreal ratio = result_rows::DeviceRatio(*painter);

    painter->save();
    painter->setClipRect(r);
    painter->fillRect(r, result_rows::Background(option));

    painter->drawPixmap(r.topLeft() + kFolderIcon, ResultPixmap(EResultImage::Folder, kIconSize, ratio));

    QFont font(option.font);
    font.setPointSize(9);
    painter->setFont(font);
    painter->setPen(result_rows::TextColour(option, row.Disabled));
    const QFontMetrics metrics(font);
    const int nameRight = right - kErrorFromRight - kNameGap;
    const int nameWidth = std::max(0, nameRight - (r.left() + kNameLeft));
    // While zipping, the name moves 2 pixels up to make room for the bar. It is elided in the
    // middle so that both ends of the folder name stay visible.
    painter->drawText(QRect(r.left() + kNameLeft, r.top() + (zipping ? kTopWhileZipping : kTop), nameWidth,
                            metrics.height()),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      metrics.elidedText(row.Folder, Qt::ElideMiddle, nameWidth));

    result_rows::DrawBottomLine(*painter, option);
    if (zipping)
        result_rows::DrawThinBar(*painter, option, ProgressBarRect(r), row.Progress);
    // flsNone shows no state picture.
    if (row.State != TLumo_FileStatus::flsNone)
        painter->drawPixmap(right - kStateFromRight, r.top() + kTop,
                            ResultPixmap(StatusImage(row.State), kIconSize, ratio, selected));
    // The error mark sits 45 pixels from the right, 20 pixels left of the state picture.
    if (row.Error)
        painter->drawPixmap(right - kErrorFromRight, r.top() + kTop,
                            ResultPixmap(EResultImage::ErrorMark, kIconSize, ratio, selected));
    painter->restore();
}
