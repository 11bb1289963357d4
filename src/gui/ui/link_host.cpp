/*
 * Hosts a TLumo_Link on a widget. The link is inserted at the origin, and the host's fixed size
 * follows its extent on every extentChanged, with negative sizes clamped to 0. fLink is a
 * QPointer, so it reads null once the link is gone and is then skipped.
 */
#include "gui/ui/link_host.h"

#include "gui/ui/link_controls.h"

#include <algorithm>

TLinkHost::TLinkHost(TLumo_Link* link, QWidget* parent) : QWidget(parent), fLink(link) {
    connect(fLink, &TLumo_Link::extentChanged, this, &TLinkHost::FollowExtent);
    fLink->Insert(this, QPoint(0, 0));
    FollowExtent();
}

TLinkHost::~TLinkHost() {
    // The link may have been released already by a registry that went first.
    if (fLink)
        fLink->Remove();
}

void TLinkHost::FollowExtent() {
    if (!fLink)
        return;
    setFixedSize(std::max(fLink->pWidth, 0), std::max(fLink->pHeight, 0));
}

TLinkHost* NewLinkHost(TLumo_Link_Style* style, const char* objectName, QWidget* parent) {
    auto* link = new TLumo_Link(style, nullptr, -1);
    link->pLabel->setObjectName(QString::fromLatin1(objectName));
    return new TLinkHost(link, parent);
}
