// The main window as a real desktop shows it: a later start brings it to the
// front instead of hiding a covered window, it opens inside a small or
// scaled screen, its links stay readable on a dark palette, the About menu
// shows only entries that have an address, and a dragged row shows where it
// will land.

#include "main_window_fixture.h"

#include "gui/app/about_addresses.h"
#include "gui/app/profile_list_model.h"
#include "gui/app/profile_list_view.h"
#include "gui/app/status_bar_links.h"
#include "gui/app/tray_icon.h"
#include "gui/util/palette_colours.h"
#include "gui/util/window_helpers.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDragMoveEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QStringList VisibleItems(QMenu* menu) {
    QStringList names;
    for (QAction* action : menu->actions())
        if (action->isVisible() && !action->isSeparator())
            names << action->objectName();
    return names;
}

} // namespace

TEST_F(MainWindowTest, ALaterStartBringsTheWindowForwardAndHidesItOnlyWhenItIsInFront) {
    AddSync("One");
    OpenWindow();
    window->Tray()->SetAvailability([] { return true; });
    ctx->Options.ShowTrayIcon = true;
    window->Tray()->Show();

    // Covered by another program's window: to the front, active.
    QWidget other;
    other.resize(300, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(window->isActiveWindow());
    EXPECT_TRUE(window->ShowOnLaterStart());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->MainFormHidden());

    // In front and active, with a tray icon to bring it back: hidden.
    EXPECT_FALSE(window->ShowOnLaterStart());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->MainFormHidden());

    // Hidden: shown again.
    EXPECT_TRUE(window->ShowOnLaterStart());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // Minimised: restored.
    window->showMinimized();
    EXPECT_TRUE(window->ShowOnLaterStart());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());

    // Without a tray nothing could bring a hidden window back: it stays.
    window->Tray()->SetAvailability([] { return false; });
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(window->ShowOnLaterStart());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->MainFormHidden());
}

TEST_F(MainWindowTest, TheWindowOpensInsideAScreenSmallerThanItsSize) {
    AddSync("One");
    // A 1280 x 900 screen at 200 %: 640 x 450 device-independent pixels, a
    // panel of 30 at the top; the frame has a 24-pixel title bar.
    const QRect area(0, 30, 640, 420);
    TScopedWorkArea screen(area);
    TScopedFrameMargins frames(QMargins(2, 26, 2, 2));
    OpenWindow();
    const QRect frame(window->pos(), window->size().grownBy(QMargins(2, 26, 2, 2)));
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height();
    EXPECT_LE(window->minimumWidth(), 640 - 4);
    EXPECT_LE(window->minimumHeight(), 420 - 28);
}

TEST(WorkAreaGuard, AWindowLargerThanTheScreenOrOutsideItIsBroughtInWhenShown) {
    const QRect area(100, 0, 800, 600);
    TScopedWorkArea screen(area);
    TScopedFrameMargins frames(QMargins(3, 24, 3, 3));
    TWorkAreaGuard guard;
    qApp->installEventFilter(&guard);
    struct Case {
        QSize size;
        QPoint at;
    };
    const Case cases[] = {
        {{1000, 700}, {150, 50}}, // a size saved on a larger screen
        {{400, 300}, {700, 500}}, // a position saved on a larger screen
        {{400, 300}, {-300, -50}},
    };
    for (const Case& c : cases) {
        QDialog dialog;
        dialog.setMinimumSize(c.size);
        dialog.resize(c.size);
        dialog.move(c.at);
        dialog.show();
        const QRect frame(dialog.pos(), dialog.size().grownBy(QMargins(3, 24, 3, 3)));
        EXPECT_TRUE(area.contains(frame)) << c.at.x() << "," << c.at.y() << " -> " << frame.x() << ","
                                          << frame.y() << " " << frame.width() << "x" << frame.height();
    }
    qApp->removeEventFilter(&guard);
}

TEST(WorkAreaGuard, FittingAFrameKeepsItsSizeWhenItFits) {
    const QRect area(0, 0, 1000, 700);
    EXPECT_EQ(FitFrameIntoArea(QRect(100, 100, 300, 200), area), QRect(100, 100, 300, 200));
    EXPECT_EQ(FitFrameIntoArea(QRect(900, 600, 300, 200), area), QRect(700, 500, 300, 200));
    EXPECT_EQ(FitFrameIntoArea(QRect(-50, -20, 1200, 300), area), QRect(0, 0, 1000, 300));
}

TEST_F(MainWindowTest, LinksTakeTheirColoursFromTheDesktopPalette) {
    OpenWindow();
    auto* settings = window->StatusLinks()->findChild<QLabel*>("lnkSettings");
    ASSERT_NE(settings, nullptr);
    const QPalette light = QApplication::palette();
    ASSERT_FALSE(IsDarkPalette(light));
    // The program's own blue on a light desktop.
    EXPECT_EQ(settings->palette().color(QPalette::WindowText), QColor(0, 70, 140));

    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(40, 40, 42));
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Link, QColor(0, 70, 160)); // a link colour too dark to read there
    QApplication::setPalette(dark);
    const QColor onDark = settings->palette().color(QPalette::WindowText);
    QApplication::setPalette(light);
    EXPECT_GE(ContrastRatio(onDark, QColor(40, 40, 42)), 4.5) << onDark.name().toStdString();
    EXPECT_GE(ContrastRatio(LinkColours(dark).Active, QColor(40, 40, 42)), 4.5);
    // Back on the light palette, the blue again.
    EXPECT_EQ(settings->palette().color(QPalette::WindowText), QColor(0, 70, 140));
}

TEST_F(MainWindowTest, AboutShowsOnlyTheEntriesThatHaveAnAddress) {
    OpenWindow();
    // This build names no address: the version line alone.
    EXPECT_EQ(VisibleItems(window->AboutMenu()), QStringList{"miVersion"});
    TAboutAddresses addresses;
    addresses.Site = "https://example.org/backup/";
    addresses.Email = "backup@example.org";
    addresses.Donate2 = "https://example.org/give/";
    addresses.Donate2Name = "Card";
    window->SetAboutAddresses(addresses);
    EXPECT_EQ(VisibleItems(window->AboutMenu()), (QStringList{"miVersion", "miSite", "miEmail", "miDonate2"}));
    EXPECT_EQ(window->findChild<QAction*>("miDonate2")->text(), QString::fromUtf8("Donate · Card"));
    EXPECT_EQ(AboutEntryUrl(addresses.Email, true), QStringLiteral("mailto:backup@example.org"));
    EXPECT_EQ(AboutEntryUrl("mailto:a@b.c", true), QStringLiteral("mailto:a@b.c"));
    EXPECT_EQ(AboutEntryUrl(addresses.Site, false), addresses.Site);
}

TEST_F(MainWindowTest, ADraggedRowShowsWhereItWillLand) {
    QStringList uids;
    for (const char* title : {"A", "B", "C"})
        uids << AddSync(title);
    OpenWindow();
    ClickRow(uids[0]);
    TProfileListView* view = window->ListView();
    QMimeData mime;
    mime.setData("application/x-norvane-profile-rows", uids[0].toUtf8());
    const QRect target = view->visualRect(window->Model()->index(2));
    const auto moveTo = [&](int yInRow) {
        const QPoint at(target.left() + 200, target.top() + yInRow);
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        return view->DropIndicatorRect();
    };
    QDragEnterEvent enter(target.center(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_TRUE(view->DropIndicatorRect().isNull());
    // The upper part of the row: the line at its top edge; the lower part: at its bottom edge.
    const QRect before = moveTo(10);
    ASSERT_FALSE(before.isNull());
    EXPECT_TRUE(before.contains(QPoint(target.left() + 5, target.top())));
    EXPECT_GE(before.width(), target.width());
    const QRect after = moveTo(75);
    EXPECT_TRUE(after.contains(QPoint(target.left() + 5, target.bottom() + 1)));
    QDropEvent drop(QPointF(target.left() + 200, target.top() + 75), Qt::MoveAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    EXPECT_TRUE(view->DropIndicatorRect().isNull());
    EXPECT_EQ(window->ProfileUIDs(), (QStringList{uids[1], uids[2], uids[0]}));
}
