#pragma once

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QRect>
#include <QStyledItemDelegate>

// Draws the script editor's rows: a picture by kind, the text, and on the
// list headers and branch rows the add glyph right after the text.
class TScriptRowDelegate : public QStyledItemDelegate {
public:
    explicit TScriptRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the add glyph of a row with this rectangle, font and text stands;
    // the tree's click test and the drawing both use it.
    static QRect AddGlyphRect(const QRect& rowRect, const QFont& font, const QString& text);

    // Heights of the rows by kind: a drop on the upper part of an action row
    // (more than 20 pixels above its bottom edge) goes before it, so action rows
    // are taller than that zone.
    static constexpr int kHeaderHeight = 40;
    static constexpr int kActionHeight = 34;
    static constexpr int kBranchHeight = 30;

private:
    QIcon Picture(const QModelIndex& index) const;

    QHash<QString, QIcon> fImages;
};

// The data roles of the tree's rows that the delegate reads.
inline constexpr int kScriptRowKindRole = Qt::UserRole;
// An action row's kind (TActionType); a header's or branch row's flag.
inline constexpr int kScriptRowDetailRole = Qt::UserRole + 1;
