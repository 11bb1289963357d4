// Popups on an exact free area: where they stand, how they stack into
// columns, how the gaps close, when they close by themselves, and their links.

#include "gui/notify/notification_form.h"
#include "gui/notify/notifications.h"
#include "gui/ui/link_controls.h"
#include "gui/util/window_helpers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A 1920 x 1080 screen with a 40-pixel taskbar along the bottom.
const QRect kFullHd(0, 0, 1920, 1040);

// Every test runs on a fixed 1920 x 1040 free area with a 318 x 118 default popup. fManager is
// destroyed before fArea, so the area is still in place while the manager goes down.
class Notifications : public ::testing::Test {
protected:
    void SetUp() override {
        fManager.SetDefaultFormSize(318, 118, 8);
        // The app name prefixes each window title, giving "Backup - Title ".
        fManager.pAppName = QStringLiteral("Backup");
    }
    void TearDown() override {
        // Closing every popup and flushing deletions keeps windows from one test out of the next.
        HideAllNotifies();
        DestroyClosedWindows();
    }

    // Closed popups go away through deferred deletion; sending those events now lets QPointer
    // checks see null at once.
    static void DestroyClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The newest popup is the last one in the manager's list.
    TNotification* Last() const { return fManager.NotificationList.last(); }
    TNotification* Open(const QString& text = QStringLiteral("Saved."), int time = 0) {
        // A time of 0 keeps the popup open, -1 takes the default time, and a positive value is
        // seconds.
        ShowNotification(QStringLiteral("Title"), text, kNotificationImageInfo, time);
        return Last();
    }

    // A test-level TScopedWorkArea or TScopedFrameMargins overrides this one for that test only.
    TScopedWorkArea fArea{kFullHd};
    TLumoNotificationSettings fManager;
};

} // namespace

TEST_F(Notifications, ThreePopupsStandInOneColumnTenPixelsApart) {
    TNotification* first = Open();
    TNotification* second = Open();
    TNotification* third = Open();
    for (TNotification* note : {first, second, third}) {
        // The popup's own area has the default size; the stacking counts the
        // window as it stands on the screen, frame included.
        EXPECT_EQ(note->ReportForm->size(), QSize(318, 118));
        EXPECT_EQ(note->frmWidth, note->ReportForm->frameGeometry().width());
        EXPECT_EQ(note->frmHeight, note->ReportForm->frameGeometry().height());
        // The right edge keeps 10 pixels from the screen edge: frameless, 1920 - 10 - 318 = 1592.
        EXPECT_EQ(note->PosX, 1920 - 10 - note->frmWidth);
        EXPECT_EQ(note->ReportForm->pos(), QPoint(note->PosX, note->PosY));
        EXPECT_TRUE(note->ReportForm->isVisible());
    }
    // Frameless, the column runs 1040 - 10 - 118 = 912, then 912 - 128 = 784, then 656.
    EXPECT_EQ(first->PosY, 1040 - 10 - first->frmHeight);
    EXPECT_EQ(second->PosY, first->PosY - 10 - second->frmHeight);
    EXPECT_EQ(third->PosY, second->PosY - 10 - third->frmHeight);
    EXPECT_EQ(first->ReportForm->windowTitle(), QStringLiteral("Backup - Title "));
    EXPECT_TRUE(first->ReportForm->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(fManager.pSetNewPositionTimer.isActive());
    // Besides the immediate stacking, a 6-second timer re-stacks the open popups.
    EXPECT_EQ(fManager.pSetNewPositionTimer.interval(), 6000);
}

TEST_F(Notifications, AFullColumnOpensANewOneToTheLeftFromTheBottom) {
    // 800 x 300: frameless, 2 x 128 = 256 fits, 3 x 128 = 384 does not.
    TScopedWorkArea small(QRect(0, 0, 800, 300));
    TNotification* first = Open();
    TNotification* second = Open();
    TNotification* third = Open();
    TNotification* fourth = Open();
    const int h = first->frmHeight;
    ASSERT_GE(h, 118);
    ASSERT_LE(2 * (h + 10), 300); // two fit above each other
    ASSERT_GT(3 * (h + 10), 300); // the third does not
    EXPECT_EQ(first->PosX, 800 - 10 - first->frmWidth);
    EXPECT_EQ(first->PosY, 300 - 10 - h);
    EXPECT_EQ(second->PosY, first->PosY - 10 - h);
    EXPECT_EQ(second->PosX, first->PosX);
    // Above the second there is no room: a column further left, at the bottom.
    EXPECT_EQ(third->PosX, first->PosX - 10 - third->frmWidth);
    EXPECT_EQ(third->PosY, first->PosY);
    EXPECT_EQ(fourth->PosX, third->PosX);
    EXPECT_EQ(fourth->PosY, second->PosY);
}

TEST_F(Notifications, ClosingTheLowestMovesTheOthersDownAtOnce) {
    TNotification* first = Open();
    TNotification* second = Open();
    TNotification* third = Open();
    const int lowest = first->PosY;
    const int middle = second->PosY;
    // QPointer watches the form so its deletion can be observed.
    QPointer<tfm_NotificationForm> window = first->ReportForm;
    window->close();
    DestroyClosedWindows();
    EXPECT_TRUE(window.isNull());
    // The closed popup leaves the list, and the others keep their order.
    ASSERT_EQ(fManager.NotificationList, (QList<TNotification*>{second, third}));
    // The close itself re-stacks: a popup that closes before the 6-second
    // timer runs leaves no gap behind.
    EXPECT_EQ(second->PosY, lowest);
    EXPECT_EQ(third->PosY, middle);
    EXPECT_EQ(third->ReportForm->pos().y(), middle);
    EXPECT_TRUE(fManager.pSetNewPositionTimer.isActive());
    EXPECT_EQ(fManager.pSetNewPositionTimer.interval(), 6000);
}

TEST_F(Notifications, DefaultTimeClosesAfterFiveSecondsAndZeroStays) {
    fManager.fDefaultShowTime = 5;
    // A time of -1 takes fDefaultShowTime, 5, giving a 5000 ms timer. A time of 3 gives 3000 ms,
    // and 0 starts no timer.
    TNotification* byDefault = Open(QStringLiteral("Closes"), -1);
    TNotification* staying = Open(QStringLiteral("Stays"), 0);
    TNotification* three = Open(QStringLiteral("Three"), 3);
    EXPECT_EQ(byDefault->Time, 5);
    EXPECT_TRUE(byDefault->ReportForm->tmrClose.isActive());
    EXPECT_EQ(byDefault->ReportForm->tmrClose.interval(), 5000);
    EXPECT_EQ(three->ReportForm->tmrClose.interval(), 3000);
    EXPECT_FALSE(staying->ReportForm->tmrClose.isActive());

    // Let the auto-close timer run out without waiting the five seconds.
    byDefault->ReportForm->tmrClose.start(1);
    for (int i = 0; i < 200 && fManager.NotificationList.contains(byDefault); ++i)
        QTest::qWait(5);
    EXPECT_EQ(fManager.NotificationList, (QList<TNotification*>{staying, three}));
}

TEST_F(Notifications, ALongTextMakesThePopupTallerAndTheStackUsesItsHeight) {
    TNotification* shortOne = Open();
    QString longText;
    // Thirty copies make the label wrap over many lines.
    for (int i = 0; i < 30; ++i)
        longText += QStringLiteral("The storage folder is on a disk that is not connected. ");
    TNotification* longOne = Open(longText);
    const QLabel* text = longOne->ReportForm->LabelText;
    EXPECT_GT(longOne->ReportForm->height(), 118);
    // The form ends 18 pixels below the label. The label is 318 - 48 - 20 = 250 wide, starting at
    // x = 48.
    EXPECT_EQ(longOne->ReportForm->height(), text->geometry().bottom() + 1 + 18);
    EXPECT_EQ(longOne->frmHeight, longOne->ReportForm->frameGeometry().height());
    EXPECT_EQ(text->width(), 318 - 48 - 20);
    // Stacking uses the taller popup's real frame height, not the default 118.
    EXPECT_EQ(longOne->PosY, shortOne->PosY - 10 - longOne->frmHeight);
    EXPECT_EQ(shortOne->ReportForm->height(), 118);
}

TEST_F(Notifications, HideAllClosesEveryPopupAndStopsTheRestacking) {
    QList<QPointer<tfm_NotificationForm>> windows;
    for (int i = 0; i < 5; ++i)
        windows << Open()->ReportForm;
    HideAllNotifies();
    DestroyClosedWindows();
    EXPECT_TRUE(fManager.NotificationList.isEmpty());
    // Hiding everything also stops the re-stack timer, so nothing runs on an empty list.
    EXPECT_FALSE(fManager.pSetNewPositionTimer.isActive());
    for (const auto& window : windows)
        EXPECT_TRUE(window.isNull());
}

TEST_F(Notifications, LinkRunsItsHandlerOnceAndClosesThePopup) {
    int clicks = 0;
    int tag = 0;
    // The 42 comes back as LinkTag. Time 0 means the popup waits for the click.
    ShowLinkNotification(QStringLiteral("Update"), QStringLiteral("Version 2.1 is available."),
                         QStringLiteral("Download"), kNotificationImageUpdate, 0, 0, 42,
                         [&](TNotification& note) {
                             ++clicks;
                             tag = note.LinkTag;
                         });
    TNotification* note = Last();
    tfm_NotificationForm* window = note->ReportForm;
    ASSERT_NE(window->lnkMain, nullptr);
    EXPECT_FALSE(window->tmrClose.isActive()); // stays until clicked or closed
    const QLabel* text = window->LabelText;
    // The link sits 10 pixels below the text.
    EXPECT_EQ(window->lnkMain->pLabel->y(), text->geometry().bottom() + 1 + 10);
    EXPECT_EQ(window->lnkMain->pLabel->text(), QStringLiteral("Download"));
    QPointer<tfm_NotificationForm> watched = window;
    QTest::mouseClick(window->lnkMain->pLabel, Qt::LeftButton);
    DestroyClosedWindows();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(tag, 42);
    EXPECT_TRUE(fManager.NotificationList.isEmpty());
    // One click runs the handler once, with the same note, then closes the popup and removes it
    // from the list.
    EXPECT_TRUE(watched.isNull());
}

TEST_F(Notifications, ALinkHandlerThatHidesEverythingIsSafe) {
    Open();
    ShowLinkNotification(QStringLiteral("Update"), QStringLiteral("Text"), QStringLiteral("Hide all"),
                         kNotificationImageUpdate, 0, 0, 0, [](TNotification&) { HideAllNotifies(); });
    QTest::mouseClick(Last()->ReportForm->lnkMain->pLabel, Qt::LeftButton);
    DestroyClosedWindows();
    EXPECT_TRUE(fManager.NotificationList.isEmpty());
}

TEST_F(Notifications, TitleLabelInsteadOfCaptionPushesTheTextDown) {
    fManager.pDontUseTitleLabel = false;
    TNotification* note = Open();
    ASSERT_FALSE(note->ReportForm->LabelTitle.isNull());
    EXPECT_EQ(note->ReportForm->LabelTitle->text(), QStringLiteral("Title"));
    // With a title label, the title sits at (48, 8), the text moves to 8 + 22 = 30, and the image
    // takes (6, 8) at 32 x 32.
    EXPECT_EQ(note->ReportForm->LabelTitle->pos(), QPoint(48, 8));
    EXPECT_EQ(note->ReportForm->LabelText->y(), 8 + 22);
    EXPECT_EQ(note->ReportForm->pImage->geometry(), QRect(6, 8, 32, 32));
}

TEST_F(Notifications, NothingOpensOnceTheManagerIsGoingDown) {
    Open();
    fManager.NowDestroy();
    ShowNotification(QStringLiteral("Late"), QStringLiteral("Too late"), 0, 0);
    // After NowDestroy, ShowNotification adds nothing, so only the earlier popup remains.
    EXPECT_EQ(fManager.NotificationList.size(), 1);
}

// A window manager's frame: a 24-pixel title bar and 3-pixel borders.
const QMargins kFrame(3, 27, 3, 3);

TEST_F(Notifications, FramedPopupsKeepTheGapBetweenTheirFramesInOneColumn) {
    TScopedFrameMargins frames(kFrame);
    TNotification* first = Open();
    TNotification* second = Open();
    TNotification* third = Open();
    // Outer height is 118 + 27 + 3 = 148 and width is 318 + 6 = 324, so x = 1920 - 10 - 324 =
    // 1586.
    const int outer = 118 + 27 + 3;
    for (TNotification* note : {first, second, third}) {
        EXPECT_EQ(note->frmHeight, outer);
        EXPECT_EQ(note->frmWidth, 318 + 6);
        EXPECT_EQ(note->PosX, 1920 - 10 - 324);
        // The popup's own area sits inside its frame.
        EXPECT_EQ(note->ReportForm->geometry().topLeft(), QPoint(note->PosX + 3, note->PosY + 27));
    }
    // The lowest frame ends 10 pixels above the free area's bottom, and each
    // frame's title bar starts 10 pixels above the frame below.
    EXPECT_EQ(first->PosY + outer, 1040 - 10);
    // The frames stand at y = 882, 724 and 566.
    EXPECT_EQ(second->PosY + outer, first->PosY - 10);
    EXPECT_EQ(third->PosY + outer, second->PosY - 10);
    // The third's client bottom + 1, plus its 3-pixel border, ends its frame; 10 more pixels reach
    // the second frame's top.
    EXPECT_EQ(third->ReportForm->geometry().bottom() + 1 + 3 + 10, second->PosY);
}

TEST_F(Notifications, FramedPopupsOpenASecondColumnBeforeLeavingTheFreeArea) {
    TScopedFrameMargins frames(kFrame);
    // Room for two framed popups above each other, not for three.
    TScopedWorkArea small(QRect(100, 50, 800, 340));
    QList<TNotification*> notes;
    for (int i = 0; i < 4; ++i)
        notes << Open();
    const int outer = 118 + 30;
    ASSERT_LE(2 * (outer + 10), 340);
    ASSERT_GT(3 * (outer + 10), 340);
    const int right = 100 + 800;
    const int bottom = 50 + 340;
    // Right edge 900 gives x = 566; bottom 390 gives y = 232, then 74. The second column starts at
    // x = 566 - 334 = 232.
    EXPECT_EQ(notes[0]->PosX, right - 10 - 324);
    EXPECT_EQ(notes[0]->PosY, bottom - 10 - outer);
    EXPECT_EQ(notes[1]->PosY, notes[0]->PosY - 10 - outer);
    EXPECT_EQ(notes[2]->PosX, notes[0]->PosX - 10 - 324);
    EXPECT_EQ(notes[2]->PosY, notes[0]->PosY);
    EXPECT_EQ(notes[3]->PosY, notes[1]->PosY);
    for (const TNotification* note : notes) {
        const QRect frame(note->PosX, note->PosY, note->frmWidth, note->frmHeight);
        // No frame may leave the free area, in either column.
        EXPECT_TRUE(QRect(100, 50, 800, 340).contains(frame)) << note->PosX << "," << note->PosY;
    }
}

TEST_F(Notifications, AFrameOtherThanExpectedRestacksTheOpenPopups) {
    TNotification* first = nullptr;
    {
        TScopedFrameMargins none{QMargins()};
        first = Open();
        // Frameless: 1040 - 10 - 118 = 912.
        EXPECT_EQ(first->PosY, 1040 - 10 - 118);
    }
    // The window manager framed it meanwhile; the next popup that opens
    // re-stacks the first by its real frame too.
    TScopedFrameMargins frames(kFrame);
    TNotification* second = Open();
    // Opening the second re-measures the first by its frame: 1030 - 148 = 882, with its client
    // area 27 pixels lower.
    EXPECT_EQ(first->PosY, 1040 - 10 - 148);
    EXPECT_EQ(first->ReportForm->geometry().top(), first->PosY + 27);
    EXPECT_EQ(second->PosY, first->PosY - 10 - 148);
}
