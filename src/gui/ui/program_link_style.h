#pragma once

#include <memory>

class QObject;
class TLumoImageList;
class TLumo_Link_Style;
class TLumo_TLink_Settings;

// A link style that a window keeps for its own links, in the program's three
// link colours (under the mouse, at rest, disabled) as the desktop palette
// gives them: the program's blues on a light theme, readable light ones on a
// dark theme, followed when the desktop's palette changes. It is removed with
// its owner unless the registry released it first.
class TProgramLinkStyle {
public:
    explicit TProgramLinkStyle(const TLumoImageList* images = nullptr);
    ~TProgramLinkStyle();
    TProgramLinkStyle(const TProgramLinkStyle&) = delete;
    TProgramLinkStyle& operator=(const TProgramLinkStyle&) = delete;

    TLumo_Link_Style* Style() const { return fStyle; }
    // Takes the colours from the application's palette again and repaints
    // the style's links.
    void FollowPalette();

private:
    TLumo_Link_Style* fStyle;
    TLumo_TLink_Settings* fRegistry;
    std::unique_ptr<QObject> fPaletteWatch;
};
