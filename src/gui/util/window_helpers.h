#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QFontMetrics;
class QWidget;

// Small conveniences the windows share: the free screen area, text widths and
// fonts.

// The screen's free area: the primary screen without the panels and docks
// the desktop reserves (on Windows, without the taskbar), so that popups and
// dialogs never sit under them. Its right and bottom edges are exclusive:
// right = x + width, bottom = y + height, as the placement rules count them.
QRect WorkAreaRect();

// Replaces the free area while it lives (tests give an exact screen) and puts
// the previous source back afterwards.
class TScopedWorkArea {
public:
    explicit TScopedWorkArea(const QRect& area);
    ~TScopedWorkArea();
    TScopedWorkArea(const TScopedWorkArea&) = delete;
    TScopedWorkArea& operator=(const TScopedWorkArea&) = delete;

private:
    std::function<QRect()> fPrevious;
};

// The free area of the screen the window stands on (of the primary screen
// without a window); while a TScopedWorkArea lives, that area.
QRect WorkAreaOf(const QWidget* window);

// What the window manager's frame (title bar and borders) adds around a
// top-level window: the real frame once the window manager has framed the
// window; before that an estimate from the style where windows get frames;
// nothing on a platform that draws none (offscreen). While a
// TScopedFrameMargins lives, its margins.
QMargins FrameMarginsOf(const QWidget* window);
// Only the real frame, when the window manager has reported one.
std::optional<QMargins> KnownFrameMarginsOf(const QWidget* window);
// The style's estimate of a frame, for a window not framed yet.
QMargins EstimatedFrameMargins(const QWidget* window);

// Gives every window a frame of these margins while it lives (tests).
class TScopedFrameMargins {
public:
    explicit TScopedFrameMargins(const QMargins& margins);
    ~TScopedFrameMargins();
    TScopedFrameMargins(const TScopedFrameMargins&) = delete;
    TScopedFrameMargins& operator=(const TScopedFrameMargins&) = delete;

private:
    std::optional<QMargins> fPrevious;
};

// A window's outer rectangle (frame included) fitted into area: no wider and
// no taller than it, and moved inside it.
QRect FitFrameIntoArea(const QRect& frame, const QRect& area);

// Keeps a top-level window inside the free area of its screen, frame
// included: a window larger than the area (a saved size from a larger screen,
// a larger scale) is made smaller, lowering its minimum size if need be, and
// one standing partly outside is moved in. A window never placed by anyone
// keeps the position the window manager gives it.
void KeepInsideWorkArea(QWidget* window);

// Installed on the application: every top-level window is kept inside the
// free area when it is shown (menus and tooltips excepted: Qt places those).
class TWorkAreaGuard : public QObject {
public:
    explicit TWorkAreaGuard(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The width in pixels of text in font (on the screen the widget is on when
// one is given).
int TextWidthOf(const QString& text, const QFont& font, const QWidget* surface = nullptr);

// A font with these properties; style is a combination of the QFont weights
// and flags below.
enum TFontStyle : unsigned { fsNormalStyle = 0, fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
QFont MakeFont(const QString& name, int pointSize, unsigned style = fsNormalStyle);
// The same with a colour: a widget shows it through its palette.
void ApplyFont(QWidget* widget, const QFont& font, const QColor& colour);

// Every radio button and check box directly inside container gets the width of
// its caption in the container's font plus 22 pixels.
void FitCheckBoxWidths(QWidget* container);

// Destroys every child object of container, the last created first.
void FreeAllComponents(QWidget* container);

// Centres a window of its own on another window's frame (when there is one).
void CentreOn(QWidget* window, const QWidget* over);
// Shows a window in front and active, restored when it was minimised.
void ShowInFront(QWidget* window);
