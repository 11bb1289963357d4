/*
 * Drives the main window of a profile manager through the shared fixture, which supplies the
 * context `ctx`, the `window`, a file `sandbox` and helpers that add profiles, click rows and wait
 * for the task queue. Each test builds profiles, opens the window and then checks what a user
 * would see or trigger: row order, painted action images, menu enabling, drag and drop, deletion,
 * clipboard, command hooks, tray behaviour, language changes, status bar links and closing. A few
 * local helpers read menus as lists of object names and sample painted pixels, so whole layouts
 * and images can be compared in one assertion. Several tests swap real dialogs for hooks or
 * lambdas on the window, so the commands can be observed without a person answering.
 */
#include "main_window_fixture.h"

#include "app/settings_loader.h"
#include "profiles/task_queue.h"
#include "app/window_commands.h"
#include "gui/app/main_window_factory.h"
#include "gui/app/profile_list_model.h"
#include "gui/app/profile_list_view.h"
#include "gui/app/profile_row_delegate.h"
#include "gui/app/result_windows.h"
#include "gui/app/status_bar_links.h"
#include "gui/app/tray_icon.h"
#include "gui/images/program_images.h"
#include "gui/notify/notifications.h"
#include "gui/ui/link_controls.h"
#include "ini/ini_document.h"
#include "lang/builtin_tables.h"
#include "lang/language.h"
#include "profiles/backup_profile.h"
#include "settings/global_options.h"
#include "settings/save_settings.h"
#include "sync/sync_task.h"
#include "util/main_thread.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

// Lists the menu as object names, with "-" for each separator, so a test can compare a menu's
// whole layout with one list that does not depend on the interface language.
QStringList ItemNames(QMenu* menu) {
    QStringList names;
    for (QAction* action : menu->actions())
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

// Which row-menu items are enabled, as "name" entries in menu order.
QStringList EnabledItems(QMenu* menu) {
    QStringList names;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled())
            names << action->objectName();
    return names;
}

// The stored position list names D, then an entry that matches no added profile, then B; the
// expected order shows that entry is skipped and that A and C, which are not stored, follow in the
// order they were added.
TEST_F(MainWindowTest, RowsComeInTheStoredOrderThenTheRestInLoadOrder) {
    const QString a = AddSync("A");
    const QString b = AddZip("B");
    const QString c = AddFolderZip("C");
    const QString d = AddSync("D");
    ctx->Saver().fPosition = {d, "SNK00000000000000-none", b};
    OpenWindow();
    EXPECT_EQ(window->ProfileUIDs(), (QStringList{d, b, a, c}));
    const TGL_Profile* first = window->Model()->RowValues(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->txtTitle, "D");
    // Every row takes the fixed height that the row delegate declares.
    EXPECT_EQ(window->ListView()->visualRect(window->Model()->index(1)).height(), TProfileRowDelegate::kRowHeight);
}

// The action images carry a white glyph in the middle of a coloured disc: the
// colour is read on the disc, a few pixels above the centre.
constexpr int kDiscSampleAboveCentre = 7;

// The disc colour of the action image of a row, as the list paints it.
QColor PaintedActionColour(TfrmMain& window, int row) {
    // The sample is taken at the horizontal middle of the action button column, a few pixels above
    // the disc centre, in the row's logical coordinates.
    const QRect rect = window.ListView()->visualRect(window.Model()->index(row));
    const QImage shot = window.ListView()->viewport()->grab().toImage();
    const QPoint sample(rect.left() + TProfileRowDelegate::kActionButtonWidth / 2 + 1,
                        rect.top() + 40 - kDiscSampleAboveCentre);
    // The grabbed image is in device pixels while the rect is logical, so the point is scaled: on
    // a ratio 2 screen, logical (12, 33) is read at (24, 66).
    return shot.pixelColor(sample * shot.devicePixelRatio());
}

// The image is rendered at 22 pixels, so its centre is (11, 11) and the sample falls at (11, 4),
// the same offset the painted row is read at.
QColor ImageCentreColour(EProgramImage image) {
    const QImage img = ProgramPixmap(image, 22).toImage();
    return img.pixelColor(11, 11 - kDiscSampleAboveCentre);
}

// The image a row must show for its state; selected rows show the active variant.
QColor ExpectedActionColour(TfrmMain& window, int row) {
    const bool selected = window.ListView()->selectionModel()->isRowSelected(row, {});
    // Running rows expect the stop image and queued rows the wait image; tsNone breaks out of the
    // switch, so idle rows, and any value not listed, expect the start image.
    switch (window.Model()->RowValues(row)->tAction) {
    case TTaskStatus::tsRun:
        return ImageCentreColour(selected ? EProgramImage::ActionStopActive : EProgramImage::ActionStop);
    case TTaskStatus::tsQueue:
        return ImageCentreColour(selected ? EProgramImage::ActionWaitActive : EProgramImage::ActionWait);
    case TTaskStatus::tsNone: break;
    }
    return ImageCentreColour(selected ? EProgramImage::ActionStartActive : EProgramImage::ActionStart);
}

// Runs a real sync of 40 files and, on every dataChanged of the model, records row 0's action,
// status text and whether the painted image matches its state, so a repaint that lags behind the
// model shows up as a failed match.
TEST_F(MainWindowTest, RowTextsAndActionImageFollowARealSyncRun) {
    const QString source = sandbox.file("tree/src/");
    for (int i = 0; i < 40; ++i)
        sandbox.writeFile(QStringLiteral("tree/src/sub%1/file%2.txt").arg(i % 4).arg(i), QByteArray(1000 + i, 'x'));
    const QString uid = AddSync("Tree", source, sandbox.file("tree/dst/"));
    OpenWindow();
    ASSERT_EQ(PaintedActionColour(*window, 0), ImageCentreColour(EProgramImage::ActionStart));
    // The idle and the selected running images must differ, or the per-change image checks could
    // pass without any repaint.
    ASSERT_NE(ImageCentreColour(EProgramImage::ActionStart), ImageCentreColour(EProgramImage::ActionStopActive));

    struct Seen {
        TTaskStatus action;
        QString status;
        bool imageMatches;
    };
    std::vector<Seen> seen;
    // The window is the connection context, so the lambda is dropped with it; it copies row 0's
    // values at the moment of each change.
    QObject::connect(window->Model(), &QAbstractItemModel::dataChanged, window.get(), [&] {
        const TGL_Profile row = *window->Model()->RowValues(0);
        seen.push_back({row.tAction, row.txtStatus, PaintedActionColour(*window, 0) == ExpectedActionColour(*window, 0)});
    });
    // The click also selects the row, so once the run ends the row is expected to show the active
    // start image.
    ClickActionButton(uid);
    WaitUntilQueueEmpty();

    ASSERT_FALSE(seen.empty());
    bool sawRunning = false, sawCopy = false;
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.imageMatches) << s.status.toStdString();
        sawRunning |= s.action == TTaskStatus::tsRun;
        sawCopy |= s.status == "Status: copy files";
    }
    EXPECT_TRUE(sawRunning);
    EXPECT_TRUE(sawCopy);
    // The last change must bring the row back to idle with the wait status.
    EXPECT_EQ(seen.back().action, TTaskStatus::tsNone);
    EXPECT_EQ(seen.back().status, "Status: wait");
    EXPECT_TRUE(window->Model()->RowValues(0)->txtLastSync.startsWith("Last sync: ")) << window->Model()->RowValues(0)->txtLastSync.toStdString();
    EXPECT_TRUE(QFile::exists(sandbox.file("tree/dst/sub3/file39.txt")));
    EXPECT_EQ(PaintedActionColour(*window, 0), ImageCentreColour(EProgramImage::ActionStartActive));
}

// Uses a profile that pauses before copying, so a second press while it runs stops it before any
// file is copied, which CopiedMarker then confirms.
TEST_F(MainWindowTest, ActionButtonAndDoubleClickRunAndStop) {
    const QString uid = AddPausingSync("Pausing");
    OpenWindow();
    ClickActionButton(uid);
    // Checked right after the click with no wait: the run state is already visible.
    EXPECT_EQ(ProfileRow(*ctx, uid)->tAction, TTaskStatus::tsRun);
    ClickActionButton(uid);
    WaitUntilQueueEmpty();
    EXPECT_EQ(ProfileRow(*ctx, uid)->tAction, TTaskStatus::tsNone);
    EXPECT_EQ(Status(uid), "Status: wait");
    EXPECT_FALSE(CopiedMarker("Pausing")) << "stopped in its pause";

    DoubleClickRow(uid);
    EXPECT_EQ(ProfileRow(*ctx, uid)->tAction, TTaskStatus::tsRun);
    DoubleClickRow(uid);
    WaitUntilQueueEmpty();
    EXPECT_EQ(ProfileRow(*ctx, uid)->tAction, TTaskStatus::tsNone);
    EXPECT_FALSE(CopiedMarker("Pausing"));

    // Outside the button a single click only selects.
    ClickRow(uid);
    // A plain click queues nothing and leaves just that row selected.
    EXPECT_TRUE(ctx->TaskQueue().IsEmpty());
    EXPECT_EQ(window->ListView()->SelectedUIDs(), QStringList{uid});
}

TEST_F(MainWindowTest, RowMenuEnablingFollowsTheFirstSelectedProfile) {
    const QString running = AddPausingSync("Running");
    const QString queued = AddPausingSync("Queued");
    const QString idleSync = AddSync("Idle sync");
    const QString zip = AddZip("Zip");
    const QString folderZip = AddFolderZip("Folder zip");
    OpenWindow();
    // The single-row menu holds every row command; the multi-row menu holds only Run, Stop and
    // Delete.
    EXPECT_EQ(ItemNames(window->RowMenu()), (QStringList{"miRunTask", "miAnalysis", "miStopTask", "-", "miShowResult",
                                                         "miRestore", "miHistory", "-", "miEdit", "miScript", "-", "miDelete",
                                                         "-", "miCopyUID"}));
    EXPECT_EQ(ItemNames(window->RowMenuMulti()), (QStringList{"miRunTask", "miStopTask", "-", "miDelete"}));
    EXPECT_EQ(window->RowMenu()->defaultAction()->objectName(), "miRunTask");
    // With no selection every item is disabled.
    EXPECT_TRUE(EnabledItems(window->RowMenu()).isEmpty()) << "nothing selected";

    // The first profile takes the queue, so the second has to wait and shows as queued.
    RunProfile(*ctx, running, false);
    RunProfile(*ctx, queued, false);
    ASSERT_EQ(ProfileRow(*ctx, queued)->tAction, TTaskStatus::tsQueue);

    struct Case {
        QString uid;
        QStringList enabled;
    };
    // A plain zip profile lacks Analysis and Show result; a queued or running one loses Run, Edit,
    // Script and Delete but gains Stop.
    const std::vector<Case> cases = {
        // A restore is offered for every profile; a busy one refuses it when asked.
        {idleSync, {"miRunTask", "miAnalysis", "miShowResult", "miRestore", "miHistory", "miEdit", "miScript", "miDelete", "miCopyUID"}},
        {folderZip,
         {"miRunTask", "miAnalysis", "miShowResult", "miRestore", "miHistory", "miEdit", "miScript", "miDelete", "miCopyUID"}},
        {zip, {"miRunTask", "miRestore", "miHistory", "miEdit", "miScript", "miDelete", "miCopyUID"}},
        {queued, {"miAnalysis", "miStopTask", "miShowResult", "miRestore", "miHistory", "miCopyUID"}},
        {running, {"miAnalysis", "miStopTask", "miShowResult", "miRestore", "miHistory", "miCopyUID"}},
    };
    for (const Case& c : cases) {
        ClickRow(c.uid);
        // A single selected row always gets the single-row menu.
        EXPECT_EQ(window->CurrentRowMenu(), window->RowMenu());
        EXPECT_EQ(EnabledItems(window->RowMenu()), c.enabled) << Status(c.uid).toStdString();
    }

    // Several rows: the multi menu, enabled from the first row selected.
    ClickRow(running);
    ClickRow(idleSync, Qt::ControlModifier);
    EXPECT_EQ(window->CurrentRowMenu(), window->RowMenuMulti());
    EXPECT_EQ(EnabledItems(window->RowMenuMulti()), QStringList{"miStopTask"});
    ClickRow(idleSync);
    ClickRow(running, Qt::ControlModifier);
    EXPECT_EQ(EnabledItems(window->RowMenuMulti()), (QStringList{"miRunTask", "miDelete"}));

    // "Stop" on several rows stops each of them.
    ClickRow(queued);
    ClickRow(running, Qt::ControlModifier);
    // Stop acts on every selected row, the queued one as well as the running one.
    Item(window->RowMenuMulti(), "miStopTask")->trigger();
    WaitUntilQueueEmpty();
    EXPECT_TRUE(IsProfileIdle(*ctx, running));
    EXPECT_TRUE(IsProfileIdle(*ctx, queued));
}

// Five sync profiles P0 to P4 are added and the window opened for each test; uids[i] is the
// profile added i-th.
class DragAndDropTest : public MainWindowTest {
protected:
    void SetUp() override {
        for (const char* title : {"P0", "P1", "P2", "P3", "P4"})
            uids << AddSync(title);
        OpenWindow();
    }
    // Turns load positions into profile ids, so Order({1, 0}) is {uids[1], uids[0]}.
    QStringList Order(std::initializer_list<int> positions) const {
        QStringList order;
        for (int i : positions)
            order << uids[i];
        return order;
    }
    QStringList uids;
};

TEST_F(DragAndDropTest, OneRowGoesBeforeOrAfterTheTargetAndTheOrderIsSaved) {
    ClickRow(uids[0]);
    DropSelectionOn(uids[2], 79); // the lower part: after
    // P0 is taken out and put after P2, and the saved positions follow at once.
    EXPECT_EQ(window->ProfileUIDs(), Order({1, 2, 0, 3, 4}));
    EXPECT_EQ(SavedPositions(), Order({1, 2, 0, 3, 4}));

    ClickRow(uids[4]);
    DropSelectionOn(uids[1], 39); // more than 40 pixels above the bottom: before
    EXPECT_EQ(window->ProfileUIDs(), Order({4, 1, 2, 0, 3}));
    EXPECT_EQ(SavedPositions(), Order({4, 1, 2, 0, 3}));

    // Dropped on itself nothing moves.
    ClickRow(uids[2]);
    DropSelectionOn(uids[2], 10);
    EXPECT_EQ(window->ProfileUIDs(), Order({4, 1, 2, 0, 3}));
}

// P3 then P0 are selected and dropped on the upper part of P2: with 1, 2, 4 left, they go in
// before 2 as 0 then 3, the reverse of the selection order.
TEST_F(DragAndDropTest, SeveralRowsGoInReverseSelectionOrderBeforeAndInSelectionOrderAfter) {
    ClickRow(uids[3]);
    ClickRow(uids[0], Qt::ControlModifier);
    DropSelectionOn(uids[2], 20); // upper part
    EXPECT_EQ(window->ProfileUIDs(), Order({1, 0, 3, 2, 4}));
    EXPECT_EQ(SavedPositions(), Order({1, 0, 3, 2, 4}));

    // The target among the selection stays where it is.
    ClickRow(uids[4]);
    ClickRow(uids[1], Qt::ControlModifier);
    ClickRow(uids[0], Qt::ControlModifier);
    DropSelectionOn(uids[0], 60); // lower part of a selected row
    // Order 1, 0, 3, 2, 4 with selection P4, P1, P0 dropped low on P0: P0 is the target and keeps
    // its place, and P4 then P1 follow it in selection order, giving 0, 4, 1, 3, 2.
    EXPECT_EQ(window->ProfileUIDs(), Order({0, 4, 1, 3, 2}));
    EXPECT_EQ(SavedPositions(), Order({0, 4, 1, 3, 2}));
}

// Deletion needs a confirmation, leaves a running profile in place, and removes both the rows and
// the settings sections of the others.
TEST_F(MainWindowTest, DeleteAsksSkipsBusyProfilesAndRemovesRowsEntriesAndSections) {
    const QString first = AddSync("First");
    const QString busy = AddPausingSync("Busy");
    const QString third = AddZip("Third");
    const QString kept = AddSync("Kept");
    // Every profile is on disk first, so that the sections are there to go.
    for (const QString& uid : {first, busy, third, kept})
        ctx->Saver().AddNewTask(TSaveSetType::stFullProfile, uid);
    // The saver writes every profile's section before the window opens.
    ctx->Saver().RunSaveAndWait();
    const IniDocument before = ReadSettingsFile(ctx->Paths().SettingsFile());
    // A profile's settings live in a section named by its id with "_st" appended.
    ASSERT_TRUE(before.HasSection(first + "_st"));
    ASSERT_TRUE(before.HasSection(third + "_st"));
    OpenWindow();
    // Busy is left running, so the deletion has to skip it.
    RunProfile(*ctx, busy, false);

    QStringList asked;
    bool answer = false;
    // The confirmation dialog is replaced by a lambda that records the title and text and returns
    // the answer the test chooses.
    window->SetDeleteQuestion([&](const QString& title, const QString& text) {
        asked << title << text;
        return answer;
    });
    ClickRow(first);
    ClickRow(busy, Qt::ControlModifier);
    ClickRow(third, Qt::ControlModifier);
    Item(window->RowMenuMulti(), "miDelete")->trigger();
    EXPECT_EQ(asked, (QStringList{"Delete confirm", "Delete selected profiles?"}));
    // Answering no keeps all four rows.
    EXPECT_EQ(window->ProfileUIDs().size(), 4) << "No keeps everything";

    answer = true;
    Item(window->RowMenuMulti(), "miDelete")->trigger();
    // First and Third are gone from the window and the context; Busy stays, though it was
    // selected.
    EXPECT_EQ(window->ProfileUIDs(), (QStringList{busy, kept}));
    EXPECT_EQ(ctx->FindProfileByUID(first), nullptr);
    EXPECT_EQ(ctx->FindProfileByUID(third), nullptr);
    ASSERT_NE(ctx->FindProfileByUID(busy), nullptr);

    // The saved positions and sections are read only after Busy is stopped and the queue has
    // emptied.
    AbortProfile(*ctx, busy);
    WaitUntilQueueEmpty();
    EXPECT_EQ(SavedPositions(), (QStringList{busy, kept}));
    const IniDocument after = ReadSettingsFile(ctx->Paths().SettingsFile());
    EXPECT_FALSE(after.HasSection(first + "_st"));
    EXPECT_FALSE(after.HasSection(third + "_st"));
    EXPECT_TRUE(after.HasSection(busy + "_st"));
    EXPECT_TRUE(after.HasSection(kept + "_st"));
}

TEST_F(MainWindowTest, CopyUIDPutsTheOneSelectedUIDOnTheClipboard) {
    AddSync("One");
    const QString two = AddZip("Two");
    OpenWindow();
    // A known text is put on the clipboard first, so the test cannot pass on contents left over
    // from earlier.
    QGuiApplication::clipboard()->setText("before");
    ClickRow(two);
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), two);
}

// The window as the program builds it: every command of the row menu, the
// "New profile" and "Settings" menus and the keys opens its own window, never
// the placeholder popup.
TEST_F(MainWindowTest, EveryCommandOfTheProgramsWindowOpensItsWindow) {
    const QString sync = AddSync("Mirror");
    const QString folderZip = AddFolderZip("Projects");
    // The notifications shown while this object lives are gathered in its NotificationList, which
    // noPlaceholder scans.
    TLumoNotificationSettings popups;
    OpenWindow();
    // A modal window is noted by its class and closed, from the event loop
    // that the command's exec() runs.
    QStringList modals;
    // Polls every 10 ms, and the command's exec() keeps events flowing, so the timer fires inside
    // the modal loop and closes it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&modals] {
        QWidget* modal = QApplication::activeModalWidget();
        // Nothing is recorded until a modal window is shown, so each dialog is noted once it
        // appears.
        if (!modal || !modal->isVisible())
            return;
        modals << QString::fromLatin1(modal->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    closer.start(10);
    // Returns the class names of the modal windows a command opened, joined by commas, so two
    // dialogs would read "A,B".
    const auto modalOf = [&](const std::function<void()>& command) {
        modals.clear();
        command();
        return modals.join(',');
    };
    const auto noPlaceholder = [&popups] {
        for (const auto* popup : popups.NotificationList)
            if (popup->Text == "This window is not available yet.")
                return false;
        return true;
    };

    // F3 opens the result window of the selected profile, kept per profile id by the
    // TResultWindows child.
    for (const QString& uid : {sync, folderZip}) {
        ClickRow(uid);
        QTest::keyClick(window.get(), Qt::Key_F3);
        auto* results = window->findChild<TResultWindows*>();
        ASSERT_NE(results, nullptr);
        ASSERT_NE(results->WindowOf(uid), nullptr) << uid.toStdString();
        EXPECT_TRUE(results->WindowOf(uid)->isVisible());
        results->WindowOf(uid)->close();
    }
    // The keys reach the window once it is active again after each modal window.
    const auto key = [this](Qt::Key pressed) {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), pressed);
    };
    ClickRow(sync);
    // F4 opens the script window and F2 the profile editor.
    EXPECT_EQ(modalOf([&] { key(Qt::Key_F4); }), "TfrmScript");
    EXPECT_EQ(modalOf([&] { key(Qt::Key_F2); }), "TfrmProfile");
    EXPECT_EQ(modalOf([this] { Item(window->RowMenu(), "miScript")->trigger(); }), "TfrmScript");
    ClickRow(sync);
    EXPECT_EQ(modalOf([this] { Item(window->RowMenu(), "miEdit")->trigger(); }), "TfrmProfile");
    for (const char* name : {"miNewSync", "miNewZip", "miNewFolderZip"})
        EXPECT_EQ(modalOf([&] { Item(window->NewProfileMenu(), name)->trigger(); }), "TfrmProfile") << name;
    EXPECT_EQ(modalOf([this] { Item(window->SettingsMenu(), "miGeneral")->trigger(); }), "TfrmProfile");
    EXPECT_EQ(modalOf([this] { Item(window->SettingsMenu(), "miScheduler")->trigger(); }), "TfrmScheduler");
    // These commands are looked up anywhere under the window, and only the opening of some modal
    // window is checked.
    for (const char* name : {"miBackupSettings", "miRestoreSettings", "miResetSettings"}) {
        QAction* item = window->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_FALSE(modalOf([item] { item->trigger(); }).isEmpty()) << name;
    }
    // The update check asks a server rather than opening a window; it is hooked all the same.
    EXPECT_TRUE(window->Hooks().CheckUpdate && window->Hooks().CheckUpdateRunning && window->Hooks().StopUpdates);
    EXPECT_TRUE(noPlaceholder()) << "a command answered with the placeholder";
}

// A window made without its hooks still offers every command and says that
// the command's window is missing.
TEST_F(MainWindowTest, ABareWindowSaysACommandsWindowIsNotAvailableYet) {
    const QString uid = AddSync("One");
    TLumoNotificationSettings popups;
    // Built directly with an empty start rather than through the program's factory, so none of the
    // hooks are set.
    window = std::make_unique<TfrmMain>(*ctx, TMainWindowStart{});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ClickRow(uid);
    int hooked = 0;
    QString edited;
    // Each of the three row commands adds the placeholder notification.
    for (const char* name : {"miShowResult", "miEdit", "miScript"}) {
        Item(window->RowMenu(), name)->trigger();
        ASSERT_FALSE(popups.NotificationList.isEmpty()) << name;
        EXPECT_EQ(popups.NotificationList.last()->Text, "This window is not available yet.") << name;
    }
    const int shown = popups.NotificationList.size();
    // Every plain action of both menus is triggered, skipping separators, submenus and
    // miMinimizeToTray; the count must rise by six.
    for (QMenu* menu : {window->NewProfileMenu(), window->SettingsMenu()})
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && !action->menu() && action->objectName() != "miMinimizeToTray")
                action->trigger();
    EXPECT_EQ(popups.NotificationList.size(), shown + 3 + 3);

    // A hook replaces the popup.
    window->Hooks().EditProfile = [&](const QString& u) {
        ++hooked;
        edited = u;
    };
    QTest::keyClick(window.get(), Qt::Key_F2);
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(edited, uid);
}

TEST_F(MainWindowTest, WithoutASystemTrayMinimizeToTrayMinimizesToTheTaskbar) {
    AddSync("One");
    OpenWindow();
    ASSERT_FALSE(window->Tray()->Available()) << "offscreen has no tray";
    // Ctrl+H asks for the tray; with none, the window stays visible but minimized, and still
    // counts as hidden.
    QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(window->MainFormHidden());
    QAction* item = Item(window->SettingsMenu(), "miMinimizeToTray");
    EXPECT_EQ(item->toolTip(),
              "There is no system tray on this desktop: the window is minimized to the taskbar instead.");

    // With a tray the window hides into it, and a click on the icon brings it back.
    window->Tray()->SetAvailability([] { return true; });
    window->showNormal();
    window->MinimizeToTray();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->Tray()->IsVisible());
    // The option is turned off before the click, so restoring the window also removes the icon.
    ctx->Options.ShowTrayIcon = false;
    window->TrayIconClick();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->MainFormHidden());
    EXPECT_FALSE(window->Tray()->IsVisible()) << "the icon goes again when the tray option is off";
}

TEST_F(MainWindowTest, TheTrayIconAnimatesWhileTheQueueRuns) {
    const QString uid = AddPausingSync("Pausing");
    OpenWindow();
    EXPECT_FALSE(window->Tray()->IsAnimating());
    RunProfile(*ctx, uid, false);
    EXPECT_TRUE(window->Tray()->IsAnimating());
    AbortProfile(*ctx, uid);
    WaitUntilQueueEmpty();
    EXPECT_FALSE(window->Tray()->IsAnimating());
    // After the queue empties the animation stops and the icon is back on its first frame.
    EXPECT_EQ(window->Tray()->ShownFrame(), 0);
}

TEST_F(MainWindowTest, AutorunWithoutATrayStartsMinimizedNeverHidden) {
    AddSync("One");
    // The argument carries spaces around /autorun; with no tray the window starts shown but
    // minimized, counted as hidden.
    window = CreateMainWindow(*ctx, MainWindowStartFromArguments({"x", " /autorun "}, true));
    EXPECT_TRUE(window->Tray()->IsVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(window->MainFormHidden());
}

TEST_F(MainWindowTest, TheLanguageChangeRewritesMenusLinksAndRows) {
    const QString uid = AddSync("One");
    OpenWindow();
    EXPECT_EQ(Item(window->RowMenu(), "miRunTask")->text(), "Run task");
    EXPECT_EQ(Status(uid), "Status: wait");
    SetBuiltinRussian(ctx->Language, ctx->Options.Language, ctx->Options.LanguageLocal);
    window->ApplyLanguageChange();
    // A separate language object gives the expected Russian texts without reading them from the
    // window under test.
    TLanguage russian;
    QString name;
    bool local = false;
    SetBuiltinRussian(russian, name, local);
    EXPECT_EQ(Item(window->RowMenu(), "miRunTask")->text(), russian.Text(Lng::lng_MF_miRunTask));
    EXPECT_EQ(Status(uid), russian.Text(Lng::lng_Global_StatusWait));
    // The link label holds markup, so the expected text is compared in its HTML-escaped form.
    EXPECT_TRUE(window->StatusLinks()->findChild<QLabel*>("lnkNewProfile")->text().contains(
        russian.Text(Lng::lng_MF_lnkNewProfile).toHtmlEscaped()));
}

TEST_F(MainWindowTest, AfterTheGeneralSettingsTheWindowTakesUpStayOnTopAndANewLanguage) {
    AddSync("One");
    OpenWindow();
    // The hook stands in for the settings dialog and changes the options, which the window must
    // apply once the command returns.
    window->Hooks().GeneralSettings = [this] {
        ctx->Options.StayOnTop = true;
        SetBuiltinRussian(ctx->Language, ctx->Options.Language, ctx->Options.LanguageLocal);
    };
    Item(window->SettingsMenu(), "miGeneral")->trigger();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    TLanguage russian;
    QString name;
    bool local = false;
    SetBuiltinRussian(russian, name, local);
    EXPECT_EQ(Item(window->SettingsMenu(), "miGeneral")->text(), russian.Text(Lng::lng_MF_miGeneral));
}

TEST_F(MainWindowTest, TheSchedulerWithoutProfilesWarnsFirst) {
    TLumoNotificationSettings popups;
    OpenWindow();
    int opened = 0;
    window->Hooks().Scheduler = [&] { ++opened; };
    // With no profiles, a warning is shown and the scheduler hook still runs once.
    Item(window->SettingsMenu(), "miScheduler")->trigger();
    ASSERT_EQ(popups.NotificationList.size(), 1);
    EXPECT_EQ(popups.NotificationList.first()->Title, "Warning");
    EXPECT_EQ(popups.NotificationList.first()->Text,
              "There are no profiles to show in the scheduler. Create at least one profile.");
    EXPECT_EQ(opened, 1);
}

TEST_F(MainWindowTest, TheUpdateLinkFollowsUpdateAvailable) {
    OpenWindow();
    EXPECT_FALSE(window->StatusLinks()->findChild<QLabel*>("lnkUpdateAvailable")->isVisible());
    ctx->Options.UpdateAvailable = true;
    // The link is shown only after the status bar is laid out again.
    window->LayoutStatusBar();
    EXPECT_TRUE(window->StatusLinks()->findChild<QLabel*>("lnkUpdateAvailable")->isVisible());
}

TEST_F(MainWindowTest, ClosingStopsTheRunningTaskThenWritesTheFinalSave) {
    const QString running = AddPausingSync("Running");
    const QString other = AddSync("Other");
    OpenWindow();
    RunProfile(*ctx, running, false);
    ClickRow(other);
    // Dropping Other on the upper part of the running row puts it first.
    DropSelectionOn(running, 10);
    ASSERT_EQ(window->ProfileUIDs(), (QStringList{other, running}));
    // No settings file exists yet, so a file present at close was written by the close itself.
    ASSERT_FALSE(QFile::exists(ctx->Paths().SettingsFile()));
    ASSERT_EQ(ProfileRow(*ctx, running)->tAction, TTaskStatus::tsRun);

    bool closedAfterSave = false;
    QObject::connect(window.get(), &TfrmMain::closed, [&] {
        // At the closed signal the file must already exist and AppClosing must be set.
        closedAfterSave = QFile::exists(ctx->Paths().SettingsFile()) && ctx->AppClosing;
    });
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(closedAfterSave);
    // The save pass ran before AppClosing (which refuses passes): the new order is on disk.
    TGlobalOptions options;
    QStringList positions;
    // The saved main section is read back to get the stored order.
    LoadMainSection(ReadSettingsFile(ctx->Paths().SettingsFile()), options, positions);
    EXPECT_EQ(positions, (QStringList{other, running}));
    // The running task was stopped and the queue has emptied.
    EXPECT_TRUE(ctx->TaskQueue().IsEmpty());
    EXPECT_TRUE(IsProfileIdle(*ctx, running));
    EXPECT_FALSE(CopiedMarker("Running")) << "stopped in its pause";
}

} // namespace

// The status bar's links as a person uses them: they light up under the mouse
// like every link; "New profile" clicked opens its menu, where "Sync" asks for
// a new sync profile; "Settings", reached with Tab and opened with Space,
// leads to the general settings; "Update available", clicked or pressed,
// starts an update check unless one is running.
TEST_F(MainWindowTest, TheStatusBarLinksRunTheirCommandsByMouseAndKeyboard) {
    ctx->Options.UpdateAvailable = true;
    OpenWindow();
    QList<TBackupClass> newProfiles;
    int generalSettings = 0, updateChecks = 0;
    bool checkRunning = false;
    window->Hooks().NewProfile = [&](TBackupClass kind) { newProfiles << kind; };
    window->Hooks().GeneralSettings = [&] { ++generalSettings; };
    window->Hooks().CheckUpdate = [&] { ++updateChecks; };
    window->Hooks().CheckUpdateRunning = [&] { return checkRunning; };
    TStatusBarLinks* links = window->StatusLinks();
    TLinkLabel* newProfile = links->NewProfileLink()->pLabel;
    TLinkLabel* settings = links->SettingsLink()->pLabel;
    TLinkLabel* update = links->UpdateLink()->pLabel;
    ASSERT_TRUE(update->isVisible());

    // A synthetic Enter event stands in for the mouse reaching the link, which must turn it active
    // with a hand cursor.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(newProfile, &enter);
    EXPECT_EQ(links->NewProfileLink()->pStatus, lnkStatus_Active);
    EXPECT_EQ(newProfile->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(newProfile, Qt::LeftButton);
    QMenu* newMenu = window->NewProfileMenu();
    ASSERT_TRUE(newMenu->isVisible());
    // One Down from the menu's opening state lands on Sync, the first new-profile entry.
    QTest::keyClick(newMenu, Qt::Key_Down);
    QTest::keyClick(newMenu, Qt::Key_Return);
    EXPECT_EQ(newProfiles, QList<TBackupClass>{TBackupClass::bcSync});
    EXPECT_FALSE(newMenu->isVisible());

    // The menu took the focus, so the window is made active again before keys are sent.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    newProfile->setFocus();
    QTest::keyClick(newProfile, Qt::Key_Tab);
    ASSERT_TRUE(settings->hasFocus());
    QTest::keyClick(settings, Qt::Key_Space);
    QMenu* settingsMenu = window->SettingsMenu();
    ASSERT_TRUE(settingsMenu->isVisible());
    QTest::keyClick(settingsMenu, Qt::Key_Down);
    ASSERT_EQ(settingsMenu->activeAction(), Item(settingsMenu, "miGeneral"));
    QTest::keyClick(settingsMenu, Qt::Key_Return);
    EXPECT_EQ(generalSettings, 1);

    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(updateChecks, 1);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    update->setFocus();
    QTest::keyClick(update, Qt::Key_Return);
    EXPECT_EQ(updateChecks, 2);
    // While a check is reported as running, another click starts none.
    checkRunning = true;
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(updateChecks, 2);
}
