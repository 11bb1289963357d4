/*
 * Prepares a notification manager for pictures and photographs its open popups. SetUpShotPopups
 * sets the application name, the title-label mode and a bold title font two points above the text
 * font. PictureOfPopups is called once popups are shown: it waits, unites their rectangles and
 * grabs that part of the primary screen into a label of the picture's size.
 */
#include "popup_picture.h"

#include "gui/notify/notifications.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

void SetUpShotPopups(TLumoNotificationSettings& manager, bool titleLabels) {
    manager.pAppName = QStringLiteral("Backup");
    manager.pDontUseTitleLabel = !titleLabels;
    QFont title = manager.fntText;
    title.setPointSize(title.pointSize() + 2);
    title.setBold(true);
    manager.fntTitle = title;
}

std::unique_ptr<QWidget> PictureOfPopups(const TLumoNotificationSettings& manager) {
    QTest::qWait(300);
    QRect covered;
    for (const TNotification* note : manager.NotificationList)
        covered |= QRect(note->PosX, note->PosY, note->frmWidth, note->frmHeight);
    // Ten pixels around the union, e.g. popups (100,50,300x80) and (100,140,300x80) unite to
    // (100,50,300x170) and grow to (90,40,320x190).
    covered.adjust(-10, -10, 10, 10);
    QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0, covered.x(), covered.y(), covered.width(),
                                                                  covered.height());
    auto label = std::make_unique<QLabel>();
    label->setPixmap(picture);
    label->resize(picture.size());
    return label;
}
