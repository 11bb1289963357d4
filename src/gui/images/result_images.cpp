/*
 * Renders the result lists' SVG images into pixmaps, optionally greyed, and caches each drawn
 * pixmap by image, size, ratio and muted flag. ResultPixmap is the entry point: it looks in the
 * cache, otherwise Render draws the SVG at device size, Muted lightens it to grey when asked, and
 * the pixmap is stored before it is returned. StatusImage maps an entry state to its picture.
 */
#include "gui/images/result_images.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <mutex>

// A static library drops a resource nobody references: registered at first use.
static void EnsureResultImagesResource() {
    static std::once_flag once;
    // Registration runs once, on the first render.
    std::call_once(once, [] { Q_INIT_RESOURCE(result_images); });
}

namespace {

QString ResourceOf(EResultImage image) {
    switch (image) {
    case EResultImage::Folder: return QStringLiteral(":/images/result_folder.svg");
    case EResultImage::File: return QStringLiteral(":/images/result_file.svg");
    case EResultImage::StatusNone: return QStringLiteral(":/images/result_status_none.svg");
    case EResultImage::StatusModified: return QStringLiteral(":/images/result_status_modified.svg");
    case EResultImage::StatusToDelete: return QStringLiteral(":/images/result_status_to_delete.svg");
    case EResultImage::StatusNew: return QStringLiteral(":/images/result_status_new.svg");
    case EResultImage::StatusOk: return QStringLiteral(":/images/result_status_ok.svg");
    case EResultImage::StatusActive: return QStringLiteral(":/images/result_status_active.svg");
    case EResultImage::ErrorMark: return QStringLiteral(":/images/result_error_mark.svg");
    }
    // An out-of-range value gives an empty path, which Render turns into a blank transparent
    // image.
    return {};
}

QImage Render(EResultImage image, const QSize& size) {
    EnsureResultImagesResource();
    // Filled with transparency first, so a missing or invalid SVG still yields a blank image of
    // the asked size.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QFile file(ResourceOf(image));
    if (!file.open(QIODevice::ReadOnly))
        return picture;
    QSvgRenderer renderer(file.readAll());
    if (renderer.isValid()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return picture;
}

// Grey, lightened toward white, the shape kept: reads as "not the active
// thing" on a selected row's colour and on a plain one.
QImage Muted(QImage picture) {
    // Converted to non-premultiplied ARGB so that qGray and qAlpha read each pixel's own colour,
    // not values already scaled by its alpha.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = line[x];
            const int grey = qGray(p);
            // Moves the grey two fifths of the way toward white, in integer steps: grey 100 gives
            // 100 + 155 * 2 / 5 = 162, 0 gives 102 and 255 stays 255.
            const int light = grey + (255 - grey) * 2 / 5;
            // Alpha is kept, so outlines and transparent areas stay where they were.
            line[x] = qRgba(light, light, light, qAlpha(p));
        }
    }
    return picture;
}

} // namespace

QPixmap ResultPixmap(EResultImage image, int logicalSize, qreal devicePixelRatio, bool muted) {
    if (logicalSize <= 0 || devicePixelRatio <= 0)
        return {};
    // Never cleared: it holds one pixmap for every distinct key drawn so far.
    static QHash<QString, QPixmap> drawn;
    // StatusOk (6) at 16 pixels, ratio 1.5 and muted gives "6/16/1.5/1"; each ratio's text makes
    // its own entry, so 1.25 and 1.5 are drawn separately.
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(static_cast<int>(image))
                            .arg(logicalSize)
                            .arg(devicePixelRatio)
                            .arg(muted ? 1 : 0);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    // Drawn straight at the device size, so that the rows stay crisp at 200%.
    const QSize size = QSize(logicalSize, logicalSize) * devicePixelRatio;
    QImage picture = Render(image, size);
    // Muting works on the rendered pixels, so both variants have the same shapes.
    if (muted)
        picture = Muted(picture);
    QPixmap pixmap = QPixmap::fromImage(picture);
    // With the ratio set, the pixmap lays out at logicalSize device-independent pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    drawn.insert(key, pixmap);
    return pixmap;
}

// flsNone, and any value not listed, falls through to StatusNone.
EResultImage StatusImage(TLumo_FileStatus status) {
    switch (status) {
    case TLumo_FileStatus::flsModified: return EResultImage::StatusModified;
    case TLumo_FileStatus::flsToDelete: return EResultImage::StatusToDelete;
    case TLumo_FileStatus::flsNew: return EResultImage::StatusNew;
    case TLumo_FileStatus::flsOk: return EResultImage::StatusOk;
    case TLumo_FileStatus::flsActive: return EResultImage::StatusActive;
    case TLumo_FileStatus::flsNone: break;
    }
    return EResultImage::StatusNone;
}
