#pragma once

#include <QColor>
#include <QPalette>

// Colours the windows draw with, taken from the desktop's palette so that
// they stay readable on a dark theme as on a light one.

// A palette whose window background is dark (a dark desktop theme).
bool IsDarkPalette(const QPalette& palette);

// The contrast ratio of two colours (1 to 21, as the WCAG counts it).
double ContrastRatio(const QColor& a, const QColor& b);

// colour made lighter (on a dark background) or darker (on a light one)
// until it reaches the contrast ratio against background.
QColor ReadableOn(const QColor& colour, const QColor& background, double ratio);

// The three caption colours of links: under the mouse, at rest, disabled.
// On a light palette the program's own blues and grey; on a dark one the
// palette's link colour brought to a readable contrast.
struct TLinkColours {
    QColor Active;
    QColor Normal;
    QColor Disabled;
};
TLinkColours LinkColours(const QPalette& palette);

// A list row's background: selected or not, under the mouse or not.
QColor RowBackground(const QPalette& palette, bool selected, bool hover);
