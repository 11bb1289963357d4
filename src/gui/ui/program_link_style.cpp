/*
 * Keeps a link style's label colours in step with the application palette. TPaletteWatch calls
 * FollowPalette on each application palette change. FollowPalette recolours the style and resets
 * the image of every registered link that uses it as style or sub-style. Each step first checks
 * that the style is still in its registry. The destructor drops the watch first, so no palette
 * event reaches a style being removed.
 */
#include "gui/ui/program_link_style.h"

#include "gui/ui/link_controls.h"
#include "gui/util/palette_colours.h"

#include <QApplication>
#include <QEvent>
#include <QObject>

namespace {

class TPaletteWatch : public QObject {
public:
    explicit TPaletteWatch(TProgramLinkStyle& style) : fStyle(style) {
        if (qApp)
            qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp)
            fStyle.FollowPalette();
        return QObject::eventFilter(watched, event);
    }

private:
    TProgramLinkStyle& fStyle;
};

} // namespace

TProgramLinkStyle::TProgramLinkStyle(const TLumoImageList* images)
    : fStyle(new TLumo_Link_Style(images)), fRegistry(fStyle->pRegistry),
      fPaletteWatch(std::make_unique<TPaletteWatch>(*this)) {
    FollowPalette();
}

TProgramLinkStyle::~TProgramLinkStyle() {
    fPaletteWatch.reset();
    if (fRegistry->lst_Styles.contains(fStyle))
        fStyle->Remove();
}

void TProgramLinkStyle::FollowPalette() {
    if (!fRegistry->lst_Styles.contains(fStyle))
        return;
    const TLinkColours colours = LinkColours(QApplication::palette());
    fStyle->SetLabelColors(colours.Active, colours.Normal, colours.Disabled);
    for (TLumo_Link* link : fRegistry->lst_Links)
        if (link->pStyle == fStyle || link->pSubStyle == fStyle)
            link->SetImageIndex(link->pImageIndex, true);
}
