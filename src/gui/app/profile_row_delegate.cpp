/*
 * Paints each row of the profile list from a TGL_Profile that the model hands over through
 * RowValuesRole. The row gets a background, an action picture chosen by task status and selection,
 * a clock for scheduled profiles, a title and two smaller status lines, and up to two progress
 * bars while the task runs. Every row has the fixed height kRowHeight, whatever it shows. The
 * painter's state is saved before drawing and restored after, so clip, pen and font changes stay
 * inside one row.
 */
#include "gui/app/profile_row_delegate.h"

#include "gui/app/profile_list_model.h"
#include "gui/images/program_images.h"
#include "gui/util/palette_colours.h"
#include "profiles/display_record.h"
#include "profiles/engine_events.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kActionImageSize = 22;
constexpr int kClockSize = 16;
constexpr int kClockFromRight = 60;
constexpr int kClockTop = 15;
constexpr int kBarThickness = 3;

// Queued and running tasks get their own pictures; tsNone breaks out to the start picture, which
// also serves any other value. The "active" variants are used for a selected row.
EProgramImage ActionImage(TTaskStatus status, bool active) {
    switch (status) {
    case TTaskStatus::tsQueue: return active ? EProgramImage::ActionWaitActive : EProgramImage::ActionWait;
    case TTaskStatus::tsRun: return active ? EProgramImage::ActionStopActive : EProgramImage::ActionStop;
    case TTaskStatus::tsNone: break;
    }
    return active ? EProgramImage::ActionStartActive : EProgramImage::ActionStart;
}

// Works on a copy, so the option's font is left as it was; bold defaults to false, so both sizes
// drawn here come out regular.
QFont FontOfSize(const QFont& base, int points, bool bold = false) {
    QFont f(base);
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// Draws one line from x up to right and cuts it with an ellipsis when it is wider. A right edge
// left of x gives width zero rather than a negative rectangle. The rectangle is one line high, so
// top is the top of the text.
void DrawText(QPainter& p, const QFont& font, int x, int top, int right, const QString& text) {
    p.setFont(font);
    const QFontMetrics metrics(font);
    const int width = std::max(0, right - x);
    p.drawText(QRect(x, top, width, metrics.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               metrics.elidedText(text, Qt::ElideRight, width));
}

// Fills the whole track first, then the done share of its width, with percent clamped to 0..100;
// e.g. a 300 pixel track at 45 percent fills 300*45/100 = 135 pixels. The integer division floors,
// so a very small share gives zero width and nothing is drawn.
void DrawBar(QPainter& p, const QRect& full, int percent, const QColor& track, const QColor& fill) {
    p.fillRect(full, track);
    QRect done = full;
    done.setWidth(full.width() * std::clamp(percent, 0, 100) / 100);
    if (done.width() > 0)
        p.fillRect(done, fill);
}

} // namespace

QSize TProfileRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

// The upper bar is 2 pixels thick (kBarThickness - 1) and starts 11 pixels above the row's end.
// QRect::bottom() is the last pixel row, hence the +1.
QRect TProfileRowDelegate::FullProgressBarRect(const QRect& row) {
    return {row.left() + kTextLeft, row.bottom() + 1 - 11, row.width() - 51, kBarThickness - 1};
}

// The lower bar starts 8 pixels above the row's end and is 3 pixels thick, which leaves one empty
// pixel row between it and the upper bar; both bars stop 51 pixels short of the row's full width.
QRect TProfileRowDelegate::ProgressBarRect(const QRect& row) {
    return {row.left() + kTextLeft, row.bottom() + 1 - 8, row.width() - 51, kBarThickness};
}

void TProfileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // Data that is not a profile leaves the row wholly unpainted, background included.
    const QVariant value = index.data(TProfileListModel::RowValuesRole);
    if (!value.canConvert<TGL_Profile>())
        return;
    const TGL_Profile row = value.value<TGL_Profile>();
    const QRect r = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hover = option.state.testFlag(QStyle::State_MouseOver);
    const QPalette& palette = option.palette;

    painter->save();
    painter->setClipRect(r);
    painter->fillRect(r, RowBackground(palette, selected, hover));

    // The pictures are rendered at the device's pixel ratio so they stay sharp on high-density
    // screens; without a device the ratio is 1.0.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap action = ProgramPixmap(ActionImage(row.tAction, selected), kActionImageSize, ratio);
    // Centres the picture in the action button column, one pixel further right, and vertically in
    // the row.
    painter->drawPixmap(r.left() + (kActionButtonWidth - kActionImageSize) / 2 + 1,
                        r.top() + (kRowHeight - kActionImageSize) / 2, action);

    // The title stops 8 pixels before the row's end, or 6 pixels before the clock; e.g. a row from
    // x 0 to 399 puts clockLeft at 400 - 60 = 340 and textRight at 334.
    int textRight = r.right() - 8;
    if (row.bHaveCron) {
        const int clockLeft = r.right() + 1 - kClockFromRight;
        painter->drawPixmap(clockLeft, r.top() + kClockTop, ProgramPixmap(EProgramImage::ClockMark, kClockSize, ratio));
        textRight = clockLeft - 6;
    }

    // The secondary lines use the same colour made partly transparent: 0.85 opacity on a selected
    // row, 0.7 otherwise.
    const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor dim = text;
    dim.setAlphaF(selected ? 0.85 : 0.7);
    painter->setPen(text);
    DrawText(*painter, FontOfSize(option.font, 12), r.left() + kTextLeft, r.top() + 13, textRight, row.txtTitle);
    painter->setPen(dim);
    const QFont small = FontOfSize(option.font, 8);
    // These lines start at 35 and 50 from the top, below the clock, which covers 15 to 31, so they
    // may run up to the right margin.
    DrawText(*painter, small, r.left() + kTextLeft, r.top() + 35, r.right() - 8, row.txtStatus);
    DrawText(*painter, small, r.left() + kTextLeft, r.top() + 50, r.right() - 8, row.txtLastSync);

    // Bars show only while the task runs. A zip profile gets only the lower bar; any other class
    // also gets the overall progress above it in a darker fill.
    if (row.tAction == TTaskStatus::tsRun) {
        QColor track = palette.color(QPalette::Mid);
        track.setAlphaF(0.35);
        const QColor fill = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Highlight);
        if (row.tClass != TBackupClass::bcZip)
            DrawBar(*painter, FullProgressBarRect(r), row.iFullProgress, track, fill.darker(125));
        DrawBar(*painter, ProgressBarRect(r), row.iProgress, track, fill);
    }

    // A line on the row's last pixel row separates it from the next row.
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter->restore();
}
