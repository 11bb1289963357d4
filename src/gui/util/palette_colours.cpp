#include "gui/util/palette_colours.h"

#include <algorithm>
#include <cmath>

namespace {

// The program's link colours on a light background.
const QColor kLightActive(0, 102, 204);
const QColor kLightNormal(0, 70, 140);
const QColor kLightDisabled(140, 140, 140);

// Text at rest and under the mouse should read at least this well (WCAG AA
// for normal text); a disabled link only needs to be seen.
constexpr double kTextContrast = 4.5;
constexpr double kDisabledContrast = 2.5;

double Channel(double c) {
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    return 0.2126 * Channel(c.red()) + 0.7152 * Channel(c.green()) + 0.0722 * Channel(c.blue());
}

} // namespace

bool IsDarkPalette(const QPalette& palette) {
    return Luminance(palette.color(QPalette::Window)) < 0.2;
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& colour, const QColor& background, double ratio) {
    const bool lighten = Luminance(background) < 0.5;
    QColor c = colour.toHsl();
    for (int step = 0; step < 40 && ContrastRatio(c, background) < ratio; ++step) {
        const int lightness = c.lightness() + (lighten ? 8 : -8);
        c.setHsl(c.hslHue(), c.hslSaturation(), std::clamp(lightness, 0, 255));
    }
    return c.toRgb();
}

TLinkColours LinkColours(const QPalette& palette) {
    if (!IsDarkPalette(palette))
        return {kLightActive, kLightNormal, kLightDisabled};
    const QColor background = palette.color(QPalette::Window);
    const QColor normal = ReadableOn(palette.color(QPalette::Link), background, kTextContrast);
    // Under the mouse a step brighter than at rest.
    const QColor active = ReadableOn(normal.lighter(125), background, kTextContrast);
    const QColor disabled =
        ReadableOn(palette.color(QPalette::Disabled, QPalette::WindowText), background, kDisabledContrast);
    return {active, normal, disabled};
}

QColor RowBackground(const QPalette& palette, bool selected, bool hover) {
    if (selected) {
        const QColor c = palette.color(QPalette::Highlight);
        return hover ? c.lighter(108) : c;
    }
    if (!hover)
        return palette.color(QPalette::Base);
    // The row under the mouse stands out from the list in either direction.
    const QColor base = palette.color(QPalette::Base);
    return IsDarkPalette(palette) ? base.lighter(135) : palette.color(QPalette::AlternateBase).darker(103);
}
