#pragma once

#include <QRectF>

class QPainter;

// The small pictures of the scheduler's tree, painted in code so that they
// stay sharp at any scale: the three profile kinds, the expand mark in its
// three states, the add glyph and the mark of an entry row.
enum class TSchedulerGlyph {
    Sync,
    Zip,
    FolderZip,
    ExpandDown,   // collapsed: the entries can be shown
    ExpandUp,     // expanded
    ExpandNone,   // the profile has no entries
    Add,
    EntryLines,
};

// Paints the glyph into box (a square works best). hot: under the mouse;
// onSelection: drawn on the selection colour, where the marks turn light.
void PaintSchedulerGlyph(QPainter& painter, TSchedulerGlyph glyph, const QRectF& box, bool hot = false,
                         bool onSelection = false);
