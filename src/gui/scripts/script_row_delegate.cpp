/*
 * Paints each script tree row itself. The style draws only the background and selection, and the
 * delegate then draws a picture chosen by the row's kind, the elided text after it and, on header
 * and branch rows, an add glyph just past the text. A row's kind and detail come from two data
 * roles. All pictures are kept in a hash filled once in the constructor, so painting does not
 * render them again. sizeHint uses the same layout constants, so its width includes the glyph only
 * for the rows on which paint draws one.
 */
#include "gui/scripts/script_row_delegate.h"

#include "gui/scripts/script_images.h"
#include "gui/scripts/script_tree.h"

#include <QApplication>
#include <QPainter>

namespace {

// Horizontal layout from a row's left edge: padding, icon, gap, then the text; the glyph follows
// the text after kGlyphGap.
constexpr int kPadding = 4;
constexpr int kIconSize = 20;
constexpr int kTextGap = 6;
constexpr int kGlyphSize = 16;
constexpr int kGlyphGap = 10;

TScriptRowKind KindOf(const QModelIndex& index) {
    return static_cast<TScriptRowKind>(index.data(kScriptRowKindRole).toInt());
}

bool IsListRow(const QModelIndex& index) {
    const TScriptRowKind kind = KindOf(index);
    return kind == TScriptRowKind::Header || kind == TScriptRowKind::Branch;
}

QRect IconRect(const QRect& rowRect) {
    // Centres the icon vertically; in a 34-pixel action row its top is (34 - 20) / 2 = 7 pixels
    // down.
    return QRect(rowRect.left() + kPadding, rowRect.top() + (rowRect.height() - kIconSize) / 2, kIconSize, kIconSize);
}

// For a row starting at x = 0, the text begins at 4 + 20 + 6 = 30.
int TextLeft(const QRect& rowRect) { return rowRect.left() + kPadding + kIconSize + kTextGap; }

} // namespace

TScriptRowDelegate::TScriptRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    // The set has to cover every name Picture can ask for, because fImages.value returns a null
    // icon for a missing name and such an icon paints nothing.
    for (const char* name : {"pause", "execute", "empty_trash", "remove_file", "remove_folder", "condition", "stop",
                             "branch_yes", "branch_no", "add", "add_active", "before", "after"})
        fImages.insert(QLatin1String(name), ScriptImage(QLatin1String(name)));
}

QRect TScriptRowDelegate::AddGlyphRect(const QRect& rowRect, const QFont& font, const QString& text) {
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    // The position depends on the measured text width, so the glyph moves with the text; a click
    // test finds the glyph only when it passes the same font and text that paint uses.
    return QRect(TextLeft(rowRect) + textWidth + kGlyphGap, rowRect.top() + (rowRect.height() - kGlyphSize) / 2,
                 kGlyphSize, kGlyphSize);
}

QIcon TScriptRowDelegate::Picture(const QModelIndex& index) const {
    const int detail = index.data(kScriptRowDetailRole).toInt();
    switch (KindOf(index)) {
    // A nonzero detail picks the before picture for a header and branch_yes for a branch row; zero
    // picks after and branch_no.
    case TScriptRowKind::Header: return fImages.value(detail ? QStringLiteral("before") : QStringLiteral("after"));
    case TScriptRowKind::Branch:
        return fImages.value(detail ? QStringLiteral("branch_yes") : QStringLiteral("branch_no"));
    case TScriptRowKind::Action:
    case TScriptRowKind::BranchAction:
        // For action rows the detail holds the TActionType, whose picture name is looked up in the
        // preloaded hash.
        return fImages.value(ScriptActionImageName(static_cast<TActionType>(detail)));
    }
    return {};
}

void TScriptRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The background and selection as the style draws them, without text or icon.
    opt.text.clear();
    opt.icon = QIcon();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QRect rect = option.rect;
    // The selection state picks both the text colour and the highlighted add glyph.
    const bool selected = opt.state & QStyle::State_Selected;
    Picture(index).paint(painter, IconRect(rect));
    painter->save();
    painter->setFont(opt.font);
    const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QString text = index.data(Qt::DisplayRole).toString();
    // The text box runs from the text start to the row's right edge, and text wider than the box
    // is cut with an ellipsis.
    const QRect textRect(TextLeft(rect), rect.top(), rect.right() - TextLeft(rect), rect.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(opt.font).elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
    if (IsListRow(index)) {
        // The glyph is drawn highlighted on a selected or hovered row.
        const bool hot = selected || (opt.state & QStyle::State_MouseOver);
        fImages.value(hot ? QStringLiteral("add_active") : QStringLiteral("add"))
            .paint(painter, AddGlyphRect(rect, opt.font, text));
    }
}

QSize TScriptRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    // Example: a header whose text is 100 pixels wide gets 4 + 20 + 6 + 100 + 4 = 134, plus 10 +
    // 16 for the glyph, so 160.
    int width = kPadding + kIconSize + kTextGap + QFontMetrics(opt.font).horizontalAdvance(text) + kPadding;
    if (IsListRow(index))
        width += kGlyphGap + kGlyphSize;
    // Only header and branch rows have their own heights; both action kinds fall through to
    // kActionHeight.
    switch (KindOf(index)) {
    case TScriptRowKind::Header: return {width, kHeaderHeight};
    case TScriptRowKind::Branch: return {width, kBranchHeight};
    case TScriptRowKind::Action:
    case TScriptRowKind::BranchAction: break;
    }
    return {width, kActionHeight};
}
