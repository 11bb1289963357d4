/*
 * Builds the strip under a result list: an image label placed where the caller asks and two links
 * that share one link style the panel owns. SetTexts stores the whole texts, and ShowTexts fits
 * them to the current width; resizeEvent repeats that so the shortened captions follow the strip's
 * size. The links are held through QPointer and are removed before the style goes, either in the
 * destructor or earlier through RemoveLinks. After that, the methods that use them skip them.
 */
#include "gui/ui/result_bottom_panel.h"

#include "gui/ui/link_controls.h"
#include "gui/ui/program_link_style.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace {

constexpr int kIconSize = 16;
const QPoint kNameAt{42, 11};
const QPoint kStatusAt{16, 32};
constexpr int kRightMargin = 12;

} // namespace

TResultBottomPanel::TResultBottomPanel(QPoint iconPosition, QWidget* parent)
    : QWidget(parent), fStyle(std::make_unique<TProgramLinkStyle>()), fIcon(new QLabel(this)) {
    setObjectName(QStringLiteral("pnlBottom"));
    setFixedHeight(kHeight);
    // ShowTexts measures the captions with this same font, so the style's font must be the panel's
    // own.
    fStyle->Style()->FFont = font();
    fIcon->setObjectName(QStringLiteral("imIcon"));
    fIcon->setGeometry(QRect(iconPosition, QSize(kIconSize, kIconSize)));
    fNameLink = NewLink("flnk_Filename", kNameAt);
    fStatusLink = NewLink("flnk_Status", kStatusAt);
}

// The links go while the style they use still stands.
TResultBottomPanel::~TResultBottomPanel() { RemoveLinks(); }

TLumo_Link* TResultBottomPanel::NewLink(const char* objectName, QPoint position) {
    auto* link = new TLumo_Link(fStyle->Style(), nullptr, -1);
    link->pLabel->setObjectName(QString::fromLatin1(objectName));
    // Names of files are shown as they are, never read as markup.
    link->pLabel->setTextFormat(Qt::PlainText);
    link->Insert(this, position);
    return link;
}

TLumo_Link* TResultBottomPanel::NameLink() const { return fNameLink; }
TLumo_Link* TResultBottomPanel::StatusLink() const { return fStatusLink; }

void TResultBottomPanel::SetIcon(const QPixmap& pixmap) { fIcon->setPixmap(pixmap); }

void TResultBottomPanel::SetTexts(const QString& name, const QString& status) {
    fName = name;
    fStatus = status;
    ShowTexts();
}

void TResultBottomPanel::SetPopupMenu(QMenu* menu) {
    for (TLumo_Link* link : {fNameLink.data(), fStatusLink.data()})
        if (link) {
            link->SetPopupMenu(menu);
            // Both captions get the same menu and the same command. A link already removed is left
            // out.
            link->SetCommand(lnkCommand_OpenPopup);
        }
}

void TResultBottomPanel::RemoveLinks() {
    // Clearing the pointer after Remove keeps a second call, such as the destructor's after an
    // earlier RemoveLinks, from removing a link twice.
    for (QPointer<TLumo_Link>* link : {&fNameLink, &fStatusLink})
        if (*link) {
            (*link)->Remove();
            *link = nullptr;
        }
}

void TResultBottomPanel::ShowTexts() {
    const QFontMetrics metrics(fStyle->Style()->FFont);
    const auto show = [&](TLumo_Link* link, const QString& text, int left) {
        if (!link)
            return;
        // The room is the panel's width less the caption's left edge and the right margin, never
        // below zero. At a width of 300 the name gets 300 - 42 - 12 = 246 pixels and the status
        // 272; ElideMiddle keeps both ends of the text.
        const QString shown = metrics.elidedText(text, Qt::ElideMiddle, std::max(0, width() - left - kRightMargin));
        link->SetCaption(shown);
        // The tooltip holds the whole text only when the caption was shortened; otherwise the hint
        // is empty.
        link->SetHint(shown == text ? QString() : text);
    };
    show(fNameLink, fName, kNameAt.x());
    show(fStatusLink, fStatus, kStatusAt.x());
}

void TResultBottomPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // This runs after the base class has handled the resize, because each caption's room depends
    // on width().
    ShowTexts();
}
