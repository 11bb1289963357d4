#pragma once

#include <QStyledItemDelegate>

// Paints one row of a folder archiving result window (36 pixels high): the
// folder picture, the subfolder's name (dimmed when it is excluded), its state
// picture at the right, the error mark left of it when the last attempt
// failed, and while its archive is written a thin bar with its progress.
class TFolderZipResultDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kNameLeft = 30;
    static constexpr int kStateFromRight = 25;
    static constexpr int kErrorFromRight = 45;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the progress bar of a row lies (at 100 percent).
    static QRect ProgressBarRect(const QRect& row);
};
