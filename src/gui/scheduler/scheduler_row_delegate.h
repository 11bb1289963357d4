#pragma once

#include <QStyledItemDelegate>

class TSchedulerTree;

// Draws the scheduler's rows. A profile row (50 pixels): the image of its
// kind, the title in 11 pt, 8 pixels after it the expand mark, a thin line up
// to 32 pixels before the right edge, and the add glyph at the right end. An
// entry row (36 pixels): the branch mark and the entry's line, in the disabled
// text colour when the entry is not active.
class TSchedulerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TSchedulerRowDelegate(TSchedulerTree* tree);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a title starts; the title width of a row counts from the row's left edge.
    static constexpr int kTitleLeft = 28;
    static constexpr int kTitlePointSize = 11;
    static constexpr int kMarkGap = 8;
    static constexpr int kMarkSize = 16;
    static constexpr int kEntryTextLeft = 60;

private:
    void PaintProfileRow(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintEntryRow(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    TSchedulerTree* fTree;
};
