/*
 * Maps each program image to its SVG in the compiled-in resource and renders it into pixmaps and
 * icons. The two functions that read the resource register it first through
 * EnsureProgramImagesResource, so either may be called first. ProgramPixmap renders one image at
 * device size and tags it with the ratio; ProgramIcon stacks eight sizes of it; TrayFrame turns
 * any counter into one of the four tray frames; ProgramSvgIcon loads an SVG by file name for
 * button icons.
 */
#include "gui/images/program_images.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <mutex>

// The images are SVG files compiled into the library; a static library drops a
// resource nobody references, so the first use registers it explicitly.
static void EnsureProgramImagesResource() {
    // std::call_once runs the registration exactly once, even when two threads ask at the same
    // moment.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(program_images); });
}

QString ProgramImageResource(EProgramImage image) {
    switch (image) {
    case EProgramImage::ActionStart: return QStringLiteral(":/images/action_start.svg");
    case EProgramImage::ActionStartActive: return QStringLiteral(":/images/action_start_active.svg");
    case EProgramImage::ActionWait: return QStringLiteral(":/images/action_wait.svg");
    case EProgramImage::ActionWaitActive: return QStringLiteral(":/images/action_wait_active.svg");
    case EProgramImage::ActionStop: return QStringLiteral(":/images/action_stop.svg");
    case EProgramImage::ActionStopActive: return QStringLiteral(":/images/action_stop_active.svg");
    case EProgramImage::ClockMark: return QStringLiteral(":/images/clock_mark.svg");
    case EProgramImage::NotificationInfo: return QStringLiteral(":/images/notification_info.svg");
    case EProgramImage::NotificationWarning: return QStringLiteral(":/images/notification_warning.svg");
    case EProgramImage::NotificationError: return QStringLiteral(":/images/notification_error.svg");
    case EProgramImage::NotificationUpdate: return QStringLiteral(":/images/notification_update.svg");
    case EProgramImage::TrayIcon: return QStringLiteral(":/images/tray_icon.svg");
    case EProgramImage::TrayFrame1: return QStringLiteral(":/images/tray_frame1.svg");
    case EProgramImage::TrayFrame2: return QStringLiteral(":/images/tray_frame2.svg");
    case EProgramImage::TrayFrame3: return QStringLiteral(":/images/tray_frame3.svg");
    case EProgramImage::TrayFrame4: return QStringLiteral(":/images/tray_frame4.svg");
    case EProgramImage::ProgramIcon: return QStringLiteral(":/images/program_icon.svg");
    case EProgramImage::LinkDownload: return QStringLiteral(":/images/link_download.svg");
    case EProgramImage::LinkRetry: return QStringLiteral(":/images/link_retry.svg");
    case EProgramImage::LinkInstall: return QStringLiteral(":/images/link_install.svg");
    }
    // Reached only for a value outside the enum; the empty path cannot be opened, so
    // ProgramImageSvg returns empty data for it.
    return {};
}

QByteArray ProgramImageSvg(EProgramImage image) {
    EnsureProgramImagesResource();
    QFile file(ProgramImageResource(image));
    // An image not found in the resource gives an empty array instead of an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QPixmap ProgramPixmap(EProgramImage image, int logicalSize, qreal devicePixelRatio) {
    // A zero or negative size or ratio gives a null pixmap rather than an empty or invalid one.
    if (logicalSize <= 0 || devicePixelRatio <= 0)
        return {};
    // Rendered straight at the device size: scaling a 1x picture up would blur
    // the rows at 200%.
    QPixmap pixmap(QSize(logicalSize, logicalSize) * devicePixelRatio);
    // Cleared first, so the SVG's transparent areas, or a failed render, leave no uninitialised
    // pixels.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(ProgramImageSvg(image));
    // An invalid or empty SVG leaves the transparent pixmap, which is still returned with its
    // ratio set.
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    }
    // With the ratio set, Qt lays the pixmap out at logicalSize: the 24-pixel picture above takes
    // 16 device-independent pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon ProgramIcon(EProgramImage image) {
    QIcon icon;
    // The default ratio of 1 makes each entry a plain pixmap of that pixel size; QIcon picks among
    // them by the size asked for.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(ProgramPixmap(image, size));
    return icon;
}

EProgramImage TrayFrame(int frame) {
    static constexpr EProgramImage kFrames[kTrayFrameCount] = {
        EProgramImage::TrayFrame1, EProgramImage::TrayFrame2, EProgramImage::TrayFrame3, EProgramImage::TrayFrame4};
    // The double modulo keeps the index in 0..3 for negative counters too: frame -1 gives (-1 + 4)
    // % 4 = 3, TrayFrame4, and frame 5 gives 1, TrayFrame2.
    const int index = ((frame % kTrayFrameCount) + kTrayFrameCount) % kTrayFrameCount;
    return kFrames[index];
}

QIcon ProgramSvgIcon(const QString& name) {
    EnsureProgramImagesResource();
    // The name goes straight into the path, so "edit_paste" reads :/images/edit_paste.svg; an
    // unknown name fails to open and gives a null icon.
    QFile file(QStringLiteral(":/images/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSvgRenderer renderer(file.readAll());
    if (!renderer.isValid())
        return {};
    QIcon icon;
    for (int size : {16, 32, 48}) {
        // Plain pixmaps at 16, 32 and 48 pixels; unlike ProgramPixmap, no device pixel ratio is
        // applied.
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, size, size));
        // Ends painting before the pixmap is copied into the icon, while painter and pixmap are
        // both still in scope.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
