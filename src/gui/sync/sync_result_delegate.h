#pragma once

#include <QStyledItemDelegate>

#include <functional>

class TFileTypeIcons;

// Paints one row of a sync result window (36 pixels high): the entry's icon
// and relative path, dimmed when it is shown as excluded; at the right a
// column of 135 pixels with the status picture, a separator and the size;
// while the entry is being copied, a thin bar with the file progress.
class TSyncResultDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRightColumn = 135;
    static constexpr int kNameLeft = 34;

    // icons: the desktop's file type icons, used while showSystemIcons says so.
    TSyncResultDelegate(TFileTypeIcons& icons, std::function<bool()> showSystemIcons, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the progress bar of a row lies (at 100 percent).
    static QRect ProgressBarRect(const QRect& row);

private:
    TFileTypeIcons& fIcons;
    std::function<bool()> fShowSystemIcons;
};
