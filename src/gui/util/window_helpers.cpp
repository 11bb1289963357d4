/*
 * Finds the free screen area and the window manager's frame around a top-level window, and shrinks
 * and moves windows so that their frames stay inside that area. The area comes from a replaceable
 * function and the margins from an optional override. Both are function-local statics that
 * TScopedWorkArea and TScopedFrameMargins swap in and restore, so nested scopes must end in
 * reverse order. KeepInsideWorkArea combines WorkAreaOf, FrameMarginsOf and FitFrameIntoArea, and
 * TWorkAreaGuard calls it on each Show event of a top-level widget. The rest are font, text width
 * and child-widget helpers.
 */
#include "gui/util/window_helpers.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

QRect ScreenWorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the area is a fixed 1024 by 768 rectangle at the origin, so callers
    // never get an empty one.
    if (!screen)
        return QRect(0, 0, 1024, 768);
    return screen->availableGeometry();
}

std::function<QRect()>& WorkAreaSource() {
    // The current area function. It starts as ScreenWorkArea, each TScopedWorkArea replaces it,
    // and each destructor puts the previous one back.
    static std::function<QRect()> source = ScreenWorkArea;
    return source;
}

// How many TScopedWorkArea live: while one does, its area is every screen's.
int& WorkAreaOverrides() {
    static int count = 0;
    return count;
}

// Empty unless a TScopedFrameMargins lives; while one does, every frame query returns its margins.
std::optional<QMargins>& FrameMarginsOverride() {
    static std::optional<QMargins> margins;
    return margins;
}

// Platforms whose windows never get a frame from a window manager.
bool PlatformDrawsFrames() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") &&
           platform != QLatin1String("vnc") && platform != QLatin1String("linuxfb") &&
           platform != QLatin1String("eglfs");
}

// Windows that get no frame: those asked to be frameless, and popups, tooltips and splash screens.
// KeepInsideWorkArea leaves all of these alone.
bool IsFrameless(const QWidget* window) {
    const Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowType type = window->windowType();
    return flags.testFlag(Qt::FramelessWindowHint) || type == Qt::Popup || type == Qt::ToolTip ||
           type == Qt::SplashScreen;
}

} // namespace

QRect WorkAreaRect() {
    return WorkAreaSource()();
}

// Saves the current source rather than the screen function, so a nested scope restores the outer
// scope's area.
TScopedWorkArea::TScopedWorkArea(const QRect& area) : fPrevious(WorkAreaSource()) {
    WorkAreaSource() = [area] { return area; };
    // The count, not the function, tells WorkAreaOf to ignore the window's own screen.
    ++WorkAreaOverrides();
}

TScopedWorkArea::~TScopedWorkArea() {
    WorkAreaSource() = fPrevious;
    --WorkAreaOverrides();
}

QRect WorkAreaOf(const QWidget* window) {
    // While any override lives, its area wins over the window's screen, so a test sees one exact
    // area whatever screen the window stands on.
    if (WorkAreaOverrides() > 0 || !window)
        return WorkAreaRect();
    const QScreen* screen = window->screen();
    return screen ? screen->availableGeometry() : WorkAreaRect();
}

std::optional<QMargins> KnownFrameMarginsOf(const QWidget* window) {
    if (FrameMarginsOverride())
        return FrameMarginsOverride();
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    // A hidden window, or one without a native window, has no frame reported yet.
    if (!handle || !window->isVisible())
        return std::nullopt;
    const QMargins margins = handle->frameMargins();
    // Null margins count as not reported, so FrameMarginsOf falls back to the style's estimate.
    if (margins.isNull())
        return std::nullopt;
    return margins;
}

QMargins EstimatedFrameMargins(const QWidget* window) {
    if (FrameMarginsOverride())
        return *FrameMarginsOverride();
    if (!window || !PlatformDrawsFrames() || IsFrameless(window))
        return {};
    const QStyle* style = window->style();
    // For example, a title bar metric of 24 and a frame width of 4 give margins 4, 28, 4, 4 (left,
    // top, right, bottom). A frame width of 0 still counts as 1.
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int border = std::max(1, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window));
    return QMargins(border, title + border, border, border);
}

QMargins FrameMarginsOf(const QWidget* window) {
    if (const std::optional<QMargins> known = KnownFrameMarginsOf(window))
        return *known;
    return EstimatedFrameMargins(window);
}

TScopedFrameMargins::TScopedFrameMargins(const QMargins& margins) : fPrevious(FrameMarginsOverride()) {
    FrameMarginsOverride() = margins;
}

TScopedFrameMargins::~TScopedFrameMargins() {
    FrameMarginsOverride() = fPrevious;
}

// Shrinks the frame to the area first, so the clamp's upper bound is never below its lower one;
// then it clamps the corner. Example: frame 100,50 800x600 in area 0,0 1024x600 keeps its size and
// left edge, and its top goes to 0, the only top at which 600 rows fit.
QRect FitFrameIntoArea(const QRect& frame, const QRect& area) {
    QRect fitted = frame;
    fitted.setWidth(std::min(frame.width(), area.width()));
    fitted.setHeight(std::min(frame.height(), area.height()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.left() + area.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.top() + area.height() - fitted.height()));
    return fitted;
}

void KeepInsideWorkArea(QWidget* window) {
    if (!window || !window->isWindow() || IsFrameless(window))
        return;
    const QRect area = WorkAreaOf(window);
    if (area.isEmpty())
        return;
    const QMargins m = FrameMarginsOf(window);
    // The room is the area less the frame: the largest client size whose frame still fits. With no
    // room at all, the window is left untouched.
    const QSize room(area.width() - m.left() - m.right(), area.height() - m.top() - m.bottom());
    if (room.width() <= 0 || room.height() <= 0)
        return;
    // Too large for the screen: smaller, even below the window's own minimum.
    if (window->minimumWidth() > room.width())
        window->setMinimumWidth(room.width());
    if (window->minimumHeight() > room.height())
        window->setMinimumHeight(room.height());
    // Only the client size is clamped here, because resize takes the client size. The frame is
    // added back below for the position check.
    const QSize size(std::min(window->width(), room.width()), std::min(window->height(), room.height()));
    if (size != window->size())
        window->resize(size);
    // Where the window manager places a window nobody placed, it stays.
    if (!window->testAttribute(Qt::WA_Moved) && !window->isVisible() && window->pos() == QPoint(0, 0))
        return;
    // The window's position is its frame's top-left corner (as move() takes it).
    const QRect frame(window->pos(), size.grownBy(m));
    const QRect fitted = FitFrameIntoArea(frame, area);
    // A window whose frame already lies inside is not moved.
    if (fitted.topLeft() != frame.topLeft())
        window->move(fitted.topLeft());
}

TWorkAreaGuard::TWorkAreaGuard(QObject* parent) : QObject(parent) {}

bool TWorkAreaGuard::eventFilter(QObject* watched, QEvent* event) {
    // Reacts only to Show events of top-level widgets. Child widgets pass through untouched, and
    // the event is never consumed.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow())
            KeepInsideWorkArea(widget);
    }
    return QObject::eventFilter(watched, event);
}

int TextWidthOf(const QString& text, const QFont& font, const QWidget* surface) {
    // With a surface, the metrics use that widget as paint device, so its screen's resolution
    // counts. QFontMetrics takes a non-const device, hence the cast.
    const QFontMetrics metrics = surface ? QFontMetrics(font, const_cast<QWidget*>(surface)) : QFontMetrics(font);
    return metrics.horizontalAdvance(text);
}

QFont MakeFont(const QString& name, int pointSize, unsigned style) {
    QFont font(name);
    // Zero or a negative size keeps the family's default point size.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    // Each flag is tested on its own, so fsBold | fsItalic gives a bold italic font, and
    // fsNormalStyle clears all four.
    font.setBold(style & fsBold);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    return font;
}

void ApplyFont(QWidget* widget, const QFont& font, const QColor& colour) {
    if (!widget)
        return;
    widget->setFont(font);
    QPalette palette = widget->palette();
    // The colour is set on the three text roles used by labels, edits and buttons, so it shows
    // whatever kind of widget is given.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

void FitCheckBoxWidths(QWidget* container) {
    if (!container)
        return;
    // Only direct children are fitted; check boxes and radio buttons inside nested containers keep
    // their widths.
    for (QAbstractButton* button : container->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button))
            continue;
        // The ampersand marks a mnemonic and is not drawn, so it is removed before measuring.
        const QString caption = QString(button->text()).remove(QLatin1Char('&'));
        button->resize(TextWidthOf(caption, container->font(), container) + 22, button->height());
    }
}

void FreeAllComponents(QWidget* container) {
    if (!container)
        return;
    // Works on a copy of the list, because each delete removes the child from
    // container->children(). Walking from the end frees the last created first.
    const QObjectList children = container->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        delete *it;
}

void CentreOn(QWidget* window, const QWidget* over) {
    if (!over)
        return;
    // Centres the whole frame on the other window's frame, then moves by the frame's corner, which
    // is what move() takes for a top-level window.
    QRect frame = window->frameGeometry();
    frame.moveCenter(over->frameGeometry().center());
    window->move(frame.topLeft());
}

void ShowInFront(QWidget* window) {
    // A minimised window is restored with showNormal; show alone would not bring it back.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    // raise puts the window above the others, and activateWindow asks for the keyboard focus.
    window->raise();
    window->activateWindow();
}
