/*
 * Drives the notification area icon. The resting icon and all animation frames are rendered once
 * into fImages, and a 100 ms timer moves through the frames while SetRunning is on. A trigger or
 * double click becomes the clicked signal. Showing respects the availability function, which tests
 * can replace.
 */
#include "gui/app/tray_icon.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace {
constexpr int kFrameMs = 100;

// Frame 0 is the icon at rest; 1 to kTrayFrameCount are the animation's.
EProgramImage FrameImage(int frame) {
    // Frame 0 or below is the resting icon; frame n uses TrayFrame(n - 1).
    return frame <= 0 ? EProgramImage::TrayIcon : TrayFrame(frame - 1);
}
} // namespace

TTrayIcon::TTrayIcon(QMenu* menu, QObject* parent)
    : QObject(parent), fAvailable(&TTrayIcon::SystemTrayAvailable), fIcon(std::make_unique<QSystemTrayIcon>()) {
    fIcon->setContextMenu(menu);
    fIcon->setToolTip(QStringLiteral("Norvane Backup"));
    for (int frame = 0; frame <= kTrayFrameCount; ++frame)
        fImages[frame] = ProgramIcon(FrameImage(frame));
    fIcon->setIcon(fImages[0]);
    connect(fIcon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit clicked();
    });
    fAnimation.setInterval(kFrameMs);
    connect(&fAnimation, &QTimer::timeout, this, &TTrayIcon::NextFrame);
}

TTrayIcon::~TTrayIcon() = default;

bool TTrayIcon::SystemTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TTrayIcon::Show() {
    fVisible = true;
    // fVisible keeps the wish even without a tray; the icon is only shown where one exists.
    if (Available())
        fIcon->show();
}

void TTrayIcon::Hide() {
    fVisible = false;
    fIcon->hide();
}

void TTrayIcon::SetRunning(bool running) {
    if (running) {
        // A repeated call while animating leaves the current frame alone instead of restarting at
        // frame 1.
        if (!fAnimation.isActive()) {
            ShowFrame(1);
            fAnimation.start();
        }
        return;
    }
    fAnimation.stop();
    ShowFrame(0);
}

// Cycles through 1..kTrayFrameCount and never back to 0; e.g. with 8 frames, 8 gives 8 % 8 + 1 = 1
// and 3 gives 4.
void TTrayIcon::NextFrame() { ShowFrame(fFrame % kTrayFrameCount + 1); }

void TTrayIcon::ShowFrame(int frame) {
    fFrame = frame;
    fIcon->setIcon(fImages[frame]);
}

void TTrayIcon::SetNotes(const QStringList& lines) {
    // The program's name is always the first tooltip line, followed by the lines given.
    QStringList text{QStringLiteral("Norvane Backup")};
    text += lines;
    fIcon->setToolTip(text.join(QLatin1Char('\n')));
}

QString TTrayIcon::ToolTip() const { return fIcon->toolTip(); }
