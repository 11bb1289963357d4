#pragma once

#include <QPointer>
#include <QWidget>

class TLumo_Link;
class TLumo_Link_Style;

// Room for one link in a layout: the link's controls sit on it at (0, 0) and
// its fixed size follows the link's extent, so a caption that changes (a new
// language) moves its neighbours. The host owns the link and removes it with
// itself.
class TLinkHost : public QWidget {
    Q_OBJECT
public:
    TLinkHost(TLumo_Link* link, QWidget* parent);
    ~TLinkHost() override;

    TLumo_Link* Link() const { return fLink; }

private:
    void FollowExtent();

    QPointer<TLumo_Link> fLink;
};

// A caption link in the style, without image, on a new host under parent;
// its label is named objectName, by which tests and pictures find it.
TLinkHost* NewLinkHost(TLumo_Link_Style* style, const char* objectName, QWidget* parent);
