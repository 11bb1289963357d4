// The sync result window driven as a person would, over real runs on
// temporary trees: the exclusion commands and the lines they add, the rows
// they grey, the busy check, the bottom panel and the menu captions.

#include "sync_result_fixture.h"

#include "app/result_commands.h"
#include "app/window_commands.h"
#include "gui/settings/general_settings.h"
#include "gui/sync/sync_result_delegate.h"
#include "gui/sync/sync_result_model.h"
#include "gui/ui/link_controls.h"
#include "gui/ui/result_bottom_panel.h"
#include "gui/ui/result_list_view.h"
#include "lang/builtin_tables.h"
#include "profiles/backup_profile.h"
#include "profiles/task_queue.h"
#include "sync/sync_task.h"
#include "util/main_thread.h"

#include "tmpfs_mount.h"

#include "../support/private_file_manager.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTest>

namespace {

// The tree of every test: files with and without extensions, letter cases,
// folders that begin alike, an entry directly in the source folder, and one
// in the storage folder that the source no longer has.
void WriteTree(SyncResultWindowTest& t, const QString& title) {
    // Every path is written under the given title, so each case or test gets a tree of its own.
    for (const char* path : {"Docs/2023/report.pdf", "Docs/2023/README", "Docs/2023/scan.PDF", "Docs/2023old/a.txt",
                             "Docs/2024/summary.pdf", "Music/song.mp3", "top.txt"})
        t.WriteFile(t.Source(title) + path);
    // Only the storage folder holds this file, so an analysis lists it as an entry to delete.
    t.WriteFile(t.Storage(title) + "stale.txt", "gone from the source");
}

enum class Command { ThisElement, ThisFileExt, SubFolder };

struct CommandCase {
    const char* entry;
    Command command;
    const char* caption;
    QStringList lines;
    QStringList grey;
};

// SubFolder breaks out to the return below, so every enumerator yields an action and the switch
// needs no default label.
QAction* ItemOf(TfrmSyncResult& w, Command command) {
    switch (command) {
    case Command::ThisElement: return w.ThisElementItem();
    case Command::ThisFileExt: return w.ThisFileExtItem();
    case Command::SubFolder: break;
    }
    return w.SubFolderItem();
}

} // namespace

TEST_F(SyncResultWindowTest, EachExclusionCommandAddsItsLineAndGreysTheRowsItShould) {
    // "{S}" stands for the profile's source folder, "{D}" for its storage folder.
    const CommandCase cases[] = {
        {"Docs/2023/report.pdf", Command::ThisElement, "Only this file", {"={S}/Docs/2023/report.pdf"},
         {"Docs/2023/report.pdf"}},
        {"Docs/2023/report.pdf", Command::ThisFileExt, "Files with same extension (*.pdf)", {"*.pdf"},
         {"Docs/2023/report.pdf", "Docs/2023/scan.PDF", "Docs/2024/summary.pdf"}},
        // The folder itself and what it holds; 2023old is another folder.
        {"Docs/2023/report.pdf", Command::SubFolder, "Subfolder (/Docs/2023/)", {"={S}/Docs/2023/"},
         {"Docs/2023", "Docs/2023/README", "Docs/2023/report.pdf", "Docs/2023/scan.PDF"}},
        // Without an extension the item is offered but adds nothing.
        {"Docs/2023/README", Command::ThisFileExt, "Files with same extension", {}, {}},
        // A folder's own line: its row alone is greyed, the others are not looked at again.
        {"Docs/2023", Command::ThisElement, "Only this folder", {"={S}/Docs/2023/"}, {"Docs/2023"}},
        {"Docs/2023", Command::SubFolder, "Subfolder (/Docs/)", {"={S}/Docs/"},
         {"Docs", "Docs/2023", "Docs/2023/README", "Docs/2023/report.pdf", "Docs/2023/scan.PDF", "Docs/2023old",
          "Docs/2023old/a.txt", "Docs/2024", "Docs/2024/summary.pdf"}},
        // Directly in the source folder: no subfolder to exclude.
        {"top.txt", Command::SubFolder, "Subfolder (/)", {}, {}},
        // An entry only the storage folder has is named by that folder.
        {"stale.txt", Command::ThisElement, "Only this file", {"={D}/stale.txt"}, {"stale.txt"}},
    };
    // Each case gets a fresh title, Case1 to Case8, and so its own tree and profile; lines added
    // in one case never reach the next.
    int number = 0;
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " / " + c.caption);
        const QString title = QStringLiteral("Case%1").arg(++number);
        WriteTree(*this, title);
        const QString uid = AddSync(title);
        // The window is opened before the run, so it receives the rows the analysis produces.
        OpenWindow(uid);
        // Only a scan: nothing is copied, so every entry stays listed.
        Run(uid, true);
        // A case whose entry is not listed stops here rather than clicking a row that is not
        // there.
        ASSERT_GE(RowOf(c.entry), 0);

        RightClickRow(c.entry);
        QAction* item = ItemOf(*window, c.command);
        // The caption is checked before the item is triggered, as the menu shows it for that
        // entry.
        EXPECT_EQ(item->text(), QString::fromUtf8(c.caption));
        // The submenu holding the three items must be enabled for a selected entry.
        EXPECT_TRUE(window->AddToExcludeItem()->isEnabled());
        item->trigger();
        // Triggering the action does not close the menu on its own.
        window->PopupMenu()->close();

        QStringList lines = c.lines;
        // Source ends with a slash, so for Case1 "={S}/Docs/2023/report.pdf" becomes "=" + sandbox
        // + "/Case1/src//Docs/2023/report.pdf", the form the command is expected to write.
        lines.replaceInStrings("{S}", Source(title)).replaceInStrings("{D}", Storage(title));
        EXPECT_EQ(ExclusionLines(uid), lines);
        // The settings file holds the same lines straight away, so the command saves as well as
        // changes the profile.
        EXPECT_EQ(SavedExclusions(uid), lines);
        EXPECT_EQ(GreyRows(), c.grey);
        // A command that goes through shows no popup; otherwise the texts are printed to explain
        // the failure.
        EXPECT_TRUE(popups.NotificationList.isEmpty()) << NotificationTexts().toStdString();
        window.reset();
    }
}

TEST_F(SyncResultWindowTest, TheMenuOffersWhatTheSelectedEntryAllows) {
    WriteTree(*this, "Menu");
    const QString uid = AddSync("Menu");
    OpenWindow(uid);
    Run(uid, true);

    // Nothing selected: nothing to exclude.
    window->UpdatePopup();
    EXPECT_FALSE(window->AddToExcludeItem()->isEnabled());

    RightClickRow("Docs/2023");
    EXPECT_FALSE(window->ThisFileExtItem()->isEnabled());
    EXPECT_TRUE(window->SubFolderItem()->isEnabled());
    window->PopupMenu()->close();

    RightClickRow("top.txt");
    EXPECT_TRUE(window->ThisFileExtItem()->isEnabled());
    EXPECT_FALSE(window->SubFolderItem()->isEnabled()) << "the separator alone would exclude everything";
    // Triggering a disabled QAction does nothing, which the empty list below confirms.
    window->SubFolderItem()->trigger();
    window->PopupMenu()->close();
    EXPECT_EQ(ExclusionLines(uid), QStringList());
}

TEST_F(SyncResultWindowTest, ALongFolderPartIsShownByItsLastFiftyCharacters) {
    const QString folder = "first-level-folder/second-level-folder/third-level-folder/";
    // The folder part is 58 characters, so it must be cut: right(50) drops its first eight and
    // "..." marks the cut.
    ASSERT_GT(folder.size(), 50);
    WriteFile(Source("Long") + folder + "file&name.txt");
    const QString uid = AddSync("Long");
    OpenWindow(uid);
    Run(uid, true);
    RightClickRow(folder + "file&name.txt");
    EXPECT_EQ(window->SubFolderItem()->text(), "Subfolder (/..." + folder.right(50) + ")");
    // An ampersand in a name is shown, not taken for a shortcut mark.
    EXPECT_EQ(window->ThisFileExtItem()->text(), "Files with same extension (*.txt)");
    window->SubFolderItem()->trigger();
    window->PopupMenu()->close();
    // The line itself is not shortened.
    EXPECT_EQ(ExclusionLines(uid), QStringList{"=" + Source("Long") + "/" + folder});
}

TEST_F(SyncResultWindowTest, AGreyRowStaysGreyWhenTheRowsAreExaminedAgain) {
    WriteTree(*this, "Again");
    const QString uid = AddSync("Again");
    OpenWindow(uid);
    Run(uid, true);
    RightClickRow("top.txt");
    window->ThisElementItem()->trigger();
    window->PopupMenu()->close();
    RightClickRow("Docs/2024/summary.pdf");
    window->ThisFileExtItem()->trigger();
    window->PopupMenu()->close();
    // Each command greys the rows its line matches, and rows greyed by the first command stay grey
    // when the second one examines the rows again.
    EXPECT_EQ(GreyRows(),
              (QStringList{"Docs/2023/report.pdf", "Docs/2023/scan.PDF", "Docs/2024/summary.pdf", "top.txt"}));
    // The same line again is not added twice.
    RightClickRow("Docs/2023/report.pdf");
    // report.pdf gives the same "*.pdf" line, which is already there.
    window->ThisFileExtItem()->trigger();
    window->PopupMenu()->close();
    EXPECT_EQ(ExclusionLines(uid), (QStringList{"=" + Source("Again") + "/top.txt", "*.pdf"}));
}

TEST_F(SyncResultWindowTest, TheNextRunNoLongerFindsWhatAFolderLineLeftOut) {
    WriteTree(*this, "Next");
    const QString uid = AddSync("Next");
    OpenWindow(uid);
    Run(uid, true);
    RightClickRow("Docs/2023");
    window->ThisElementItem()->trigger();
    window->PopupMenu()->close();
    // The second scan runs with the folder line in force, so the folder and everything in it are
    // no longer found.
    Run(uid, true);
    // That folder alone: the one that begins alike stays.
    EXPECT_EQ(Paths(), (QStringList{"Docs", "Docs/2023old", "Docs/2023old/a.txt", "Docs/2024", "Docs/2024/summary.pdf",
                                    "Music", "Music/song.mp3", "stale.txt", "top.txt"}));
    // Nothing is greyed, since the excluded entries are not listed at all.
    EXPECT_EQ(GreyRows(), QStringList());
}

TEST_F(SyncResultWindowTest, AnExclusionCommandUsesTheProfilesCurrentLines) {
    WriteTree(*this, "Current");
    const QString uid = AddSync("Current");
    OpenWindow(uid);
    Run(uid, true);
    // The profile changes after the window got its rows.
    TLumo_Sync* sync = ctx->FindProfileByUID(uid)->Sync();
    // Settings are read back, changed and applied while the window still holds rows from before
    // the change.
    TSyncSettings settings = sync->GetSettings();
    settings.nExcludeList = QStringList{"*.mp3"};
    ASSERT_TRUE(sync->ApplyNewSettings(settings, true));
    RightClickRow("top.txt");
    window->ThisFileExtItem()->trigger();
    window->PopupMenu()->close();
    // The new line is appended to the list as it is now, not as it was when the window got its
    // rows.
    EXPECT_EQ(ExclusionLines(uid), (QStringList{"*.mp3", "*.txt"}));
    // Rows are greyed by both lines: *.mp3 from the changed settings and *.txt from the command.
    EXPECT_EQ(GreyRows(), (QStringList{"Docs/2023old/a.txt", "Music/song.mp3", "stale.txt", "top.txt"}));
}

TEST_F(SyncResultWindowTest, TheBusyCheckRefusesWhileQueuedOrRunningAndAddsNothing) {
    // Running: a copy that fails (the storage volume is full) leaves its row
    // listed while the run waits in its after-script.
    const TmpfsMount full(Storage("Running"), "size=64k");
    // Mounting needs rights the test may lack; it is skipped rather than failed.
    if (!full.mounted())
        GTEST_SKIP() << full.why().toStdString();
    // 256 KiB cannot fit on a 64 KiB volume, so the copy of huge.bin fails and leaves its row
    // marked as an error.
    WriteFile(Source("Running") + "data/huge.bin", QByteArray(256 * 1024, 'h'));
    // The long pause after the run keeps the profile running while the test works on its rows.
    const QString running = AddSync("Running", {}, LongPause());
    // Queued behind it: rows of an earlier analysis.
    WriteTree(*this, "Queued");
    const QString queued = AddSync("Queued");
    OpenWindow(queued);
    // The second profile gets its rows from a scan now; it is queued only later, behind the
    // running one.
    Run(queued, true);
    window.reset();

    OpenWindow(running);
    // A real run, not a scan, so the copy is tried and fails.
    RunProfile(*ctx, running, false);
    // Serves until the failed row is listed and the status text shows the after-scripts are
    // running; if the queue empties first the loop ends too, and the status checks below fail.
    ServeMainThreadWhile([&] {
        return !ctx->TaskQueue().IsEmpty() &&
               !(RowOf("data/huge.bin") >= 0 && window->Model()->Row(RowOf("data/huge.bin")).Error &&
                 ProfileRow(*ctx, running)->txtStatus.startsWith("Performing script actions after"));
    });
    ASSERT_EQ(ProfileRow(*ctx, running)->tAction, TTaskStatus::tsRun);
    RunProfile(*ctx, queued, false);
    // Only one run goes at a time, so this profile waits in the queue.
    ASSERT_EQ(ProfileRow(*ctx, queued)->tAction, TTaskStatus::tsQueue);

    struct Case {
        QString uid;
        const char* entry;
    } const cases[] = {{running, "data/huge.bin"}, {queued, "Docs/2023/report.pdf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        window.reset();
        // A fresh window per profile, opened on rows already listed.
        OpenWindow(c.uid);
        for (const Command command : {Command::ThisElement, Command::ThisFileExt, Command::SubFolder}) {
            // Cleared for each command, so exactly one warning must come from each trigger.
            popups.NotificationList.clear();
            RightClickRow(c.entry);
            ItemOf(*window, command)->trigger();
            window->PopupMenu()->close();
            ASSERT_EQ(popups.NotificationList.size(), 1);
            EXPECT_EQ(popups.NotificationList.first()->Title, "Warning");
            EXPECT_EQ(popups.NotificationList.first()->Text,
                      "The task is active now, making changes is impossible at the moment.");
            // A refused command leaves the lines and the rows as they were.
            EXPECT_EQ(ExclusionLines(c.uid), QStringList());
            EXPECT_EQ(GreyRows(), QStringList());
        }
    }
    // Both are aborted, then the saved exclusions are checked once nothing is running, so a late
    // save would show up too.
    AbortProfile(*ctx, queued);
    AbortProfile(*ctx, running);
    WaitUntilQueueEmpty();
    EXPECT_EQ(SavedExclusions(running), QStringList());
    EXPECT_EQ(SavedExclusions(queued), QStringList());
}

TEST_F(SyncResultWindowTest, TheBottomPanelNamesTheSelectedEntryAndItsState) {
    WriteTree(*this, "Panel");
    // 3 << 20 is 3,145,728 bytes, which the panel shows as "3 mb".
    WriteFile(Source("Panel") + "big.bin", QByteArray(3 << 20, 'x'));
    const QString uid = AddSync("Panel");
    OpenWindow(uid);
    Run(uid, true);
    TResultBottomPanel* panel = window->BottomPanel();
    // With nothing selected the panel shows placeholder texts.
    EXPECT_EQ(panel->NameText(), "Not selected");
    EXPECT_EQ(panel->StatusText(), "Status: None");

    ClickRow("Docs/2023");
    EXPECT_EQ(panel->NameText(), Source("Panel") + "Docs/2023");
    EXPECT_EQ(panel->StatusText(), "Status: New");
    EXPECT_EQ(panel->NameLink()->pCaption, Source("Panel") + "Docs/2023");

    ClickRow("stale.txt");
    EXPECT_EQ(panel->NameText(), Storage("Panel") + "stale.txt");
    // "gone from the source" is 20 bytes, hence "20 b"; the path shown is in the storage folder,
    // since only it holds the file.
    EXPECT_EQ(panel->StatusText(), "Status: To delete   |   Size: 20 b");

    // The file being copied, as the run marks it: the panel reads "OK", and
    // its row shows the file progress the profile's values carry.
    QString activeStatus;
    int filled = -1;
    int barLength = 0;
    QObject watcher;
    // The watcher is the connection's context, so the slot is disconnected when the watcher is
    // destroyed at the end of the test.
    QObject::connect(&ctx->Events(), &TEngineEvents::resultRowsChanged, &watcher,
                     [&](const QString& changed, const QList<TResultRow>& rows) {
                         for (const TResultRow& row : rows) {
                             if (changed != uid || row.Path != "big.bin" ||
                                 row.Status != TLumo_FileStatus::flsActive || !activeStatus.isEmpty())
                                 continue;
                             ClickRow("big.bin");
                             activeStatus = panel->StatusText();
                             TGL_Profile values = *ProfileRow(*ctx, uid);
                             // A copy of the profile's values with progress set to 50 is
                             // announced, so the row's progress bar is drawn half full.
                             values.iProgress = 50;
                             emit ctx->Events().profileChanged(uid, values);
                             TResultListView* list = window->List();
                             // The viewport is grabbed and the top line of the bar scanned; pixels
                             // in the highlighted-text colour count as filled.
                             const QImage image = list->viewport()->grab().toImage();
                             const QRect bar = TSyncResultDelegate::ProgressBarRect(
                                 list->visualRect(window->Model()->index(RowOf("big.bin"))));
                             const QRgb fill = list->palette().color(QPalette::HighlightedText).rgb();
                             barLength = bar.width();
                             filled = 0;
                             for (int x = bar.left(); x <= bar.right(); ++x)
                                 filled += image.pixel(x, bar.top()) == fill ? 1 : 0;
                         }
                     });
    // A full run, so big.bin is copied and goes through the active state the slot waits for.
    Run(uid, false);
    EXPECT_EQ(activeStatus, "Status: OK   |   Size: 3 mb");
    // A bar over 100 pixels wide makes the half-full check meaningful within one pixel.
    ASSERT_GT(barLength, 100);
    // For a 200-pixel bar, between 99 and 101 pixels must be filled.
    EXPECT_NEAR(filled, barLength / 2, 1);
    // Every entry was done: the list is empty and so is the panel.
    EXPECT_EQ(window->Model()->rowCount(), 0);
    EXPECT_EQ(panel->NameText(), "Not selected");
}

TEST_F(SyncResultWindowTest, TheWindowFollowsALanguageChangeAndItsProfilesTitle) {
    WriteTree(*this, "Language");
    const QString uid = AddSync("Language");
    OpenWindow(uid);
    EXPECT_EQ(window->windowTitle(), "Language");
    Run(uid, true);
    ClickRow("Docs/2023");
    QString name;
    bool local = true;
    // The built-in Russian table replaces the English one; the profiles' texts are refreshed and
    // the change announced as the program does it.
    SetBuiltinRussian(ctx->Language, name, local);
    ctx->RefreshAllProfileTexts();
    AnnounceLanguageChange();
    // Compared with the table's own text, so the test needs no Russian literal; the next check
    // makes sure the text really changed.
    EXPECT_EQ(window->AddToExcludeItem()->text(), LngText(Lng::lng_SyncResFrm_miAddToExclude));
    EXPECT_NE(window->AddToExcludeItem()->text(), "Add to exclude");
    EXPECT_EQ(window->OpenInExplorerItem()->text(), LngText(Lng::lib_lng_btn_ShowInExplorer));
    EXPECT_TRUE(window->BottomPanel()->StatusText().contains(LngText(Lng::lng_FileStatus_New)));

    TLumo_Sync* sync = ctx->FindProfileByUID(uid)->Sync();
    TSyncSettings settings = sync->GetSettings();
    settings.nTitle = "Renamed";
    // The title alone changes, and the window's title follows the applied settings.
    ASSERT_TRUE(sync->ApplyNewSettings(settings, false));
    EXPECT_EQ(window->windowTitle(), "Renamed");
}

TEST_F(SyncResultWindowTest, ShowInExplorerSelectsAnEntryThatExistsAndIgnoresOneThatIsGone) {
    TPrivateBus bus;
    if (!bus.Started())
        GTEST_SKIP() << "no dbus-daemon to start a bus of the test's own";
    TRecordingFileManager manager;
    // The program's file manager calls now go to this private bus, so the desktop's own file
    // manager never gets them.
    ASSERT_TRUE(bus.ServeFileManager(manager));
    WriteTree(*this, "Show");
    const QString uid = AddSync("Show");
    OpenWindow(uid);
    Run(uid, true);

    // An entry to delete lies in the storage folder.
    RightClickRow("stale.txt");
    window->OpenInExplorerItem()->trigger();
    window->PopupMenu()->close();
    RightClickRow("Docs/2023");
    window->OpenInExplorerItem()->trigger();
    window->PopupMenu()->close();
    // The calls arrive over D-Bus asynchronously, so the test waits up to ten seconds for both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.Items.size() == 2; }, 10000));
    EXPECT_EQ(manager.Items, (QStringList{"file://" + Storage("Show") + "stale.txt", "file://" + Source("Show") + "Docs/2023"}));

    // Gone since the analysis: nothing is shown.
    QFile::remove(Source("Show") + "top.txt");
    RightClickRow("top.txt");
    window->OpenInExplorerItem()->trigger();
    window->PopupMenu()->close();
    // A short wait gives a wrong call time to arrive before the count is checked.
    QTest::qWait(200);
    EXPECT_EQ(manager.Items.size(), 2);
}
