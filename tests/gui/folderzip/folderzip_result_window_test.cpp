// The folder archiving result window driven as a person would, over real
// runs on temporary trees: the menu for the selection, excluding and taking
// back subfolders, Force Zip, the file commands (within one volume and across
// two), the guards and the warnings.

#include "folderzip_result_fixture.h"

#include "../ui/dialog_driver.h"

#include "app/file_operation.h"
#include "app/window_commands.h"
#include "folderzip/folderzip_task.h"
#include "gui/folderzip/folderzip_result_model.h"
#include "gui/ui/link_controls.h"
#include "gui/ui/result_bottom_panel.h"
#include "gui/util/pickers.h"
#include "ini/ini_document.h"
#include "profiles/backup_profile.h"
#include "profiles/task_queue.h"
#include "settings/save_settings.h"
#include "util/main_thread.h"

#include "tmpfs_mount.h"
#include "tree_check.h"

#include "../support/private_file_manager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <functional>

namespace {

// Already in sorted order, so it can be compared directly with Folders().
const QStringList kThree{"Alpha", "Beta", "Gamma"};

// The texts of the labels of a dialog, joined.
QString DialogText(QDialog& dialog) {
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts.join('\n');
}

// Answers the next message box with its first button and keeps its text.
void AnswerWarning(QString& text) {
    // Must be set up before the command is triggered, since the modal box blocks until answered.
    // text becomes "title: labels", for example "Warning: Directory not found.".
    WhenModalOpens([&text](QDialog& dialog) {
        text = dialog.windowTitle() + ": " + DialogText(dialog);
        Click(ButtonNamed(dialog, "Button1"));
    });
}

// Runs act on the modal dialog of that name once it is the active one
// (checked every few milliseconds, for ten seconds at most).
void WhenDialogOpens(const QString& name, std::function<void(QDialog&)> act, int triesLeft = 2000) {
    // Re-arms itself every 5 ms, so 2000 tries make about ten seconds. Other modal dialogs, such
    // as a progress window, are passed over until the one named is the active modal widget.
    QTimer::singleShot(5, [name, act = std::move(act), triesLeft]() mutable {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible() && dialog->objectName() == name) {
            act(*dialog);
            return;
        }
        if (triesLeft > 0)
            WhenDialogOpens(name, std::move(act), triesLeft - 1);
        else
            ADD_FAILURE() << "no dialog " << name.toStdString() << " opened";
    });
}

// Inode plus modification time in nanoseconds. An equal identity means the file was left
// untouched, and a rewritten archive gets a new one. Gives an empty string when stat fails.
QString Identity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QStringLiteral("%1:%2:%3").arg(st.st_ino).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
}

} // namespace

TEST_F(FolderZipResultWindowTest, TheMenuFollowsHowManyRowsAreSelected) {
    for (const QString& name : kThree)
        MakeSubfolder(name);
    const QString uid = AddProfile();
    OpenWindow(uid);
    // A scan-only run fills the rows without writing archives.
    Run(uid, true);
    ASSERT_EQ(Folders(), kThree);

    // With no row selected the four selection commands are off. With one row Show in Explorer is
    // on as well. With two rows the selection commands are on but Show in Explorer is off. The
    // commands for the whole profile stay enabled in every case.
    struct Case {
        QStringList selected;
        bool anySelected;
        bool showInExplorer;
    } const cases[] = {{{}, false, false}, {{"Beta"}, true, true}, {{"Alpha", "Gamma"}, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.join(',').toStdString());
        Select(c.selected);
        for (const char* name : {"miClipboard", "miElements", "miForceExecute", "miExcludeElement"})
            EXPECT_EQ(MenuItem(name)->isEnabled(), c.anySelected) << name;
        EXPECT_EQ(MenuItem("miShowInExplorer")->isEnabled(), c.showInExplorer);
        EXPECT_FALSE(MenuItem("miExcludeElement")->isChecked());
        for (const char* name : {"miExecute", "miAnalyse", "miOpenSourceFolder", "miOpenSaveFolder"})
            EXPECT_TRUE(MenuItem(name)->isEnabled()) << name;
    }
}

TEST_F(FolderZipResultWindowTest, ExcludeFolderTogglesBothWaysAndTheNextRunDropsTheExcluded) {
    for (const QString& name : kThree)
        MakeSubfolder(name);
    const QString uid = AddProfile();
    OpenWindow(uid);
    Run(uid, true);
    const TLumo_FolderZip* fz = ctx->FindProfileByUID(uid)->FolderZip();

    // The right click lands on a row that is already selected, so the exclusion applies to both
    // Gamma and Alpha.
    Select({"Gamma", "Alpha"});
    RightClick("Alpha");
    QAction* exclude = window->Item("miExcludeElement");
    EXPECT_FALSE(exclude->isChecked());
    exclude->trigger();
    window->PopupMenu()->close();
    EXPECT_EQ(GreyRows(), (QStringList{"Alpha", "Gamma"}));
    EXPECT_EQ(fz->FolderExcludeList(), (QStringList{"Alpha", "Gamma"}));

    // Taken back: the item is checked for an excluded row, and a click takes it out.
    Select({"Gamma"});
    RightClick("Gamma");
    EXPECT_TRUE(window->Item("miExcludeElement")->isChecked());
    window->Item("miExcludeElement")->trigger();
    window->PopupMenu()->close();
    EXPECT_EQ(GreyRows(), QStringList{"Alpha"});
    EXPECT_EQ(fz->FolderExcludeList(), QStringList{"Alpha"});
    // The saved exclusions are read from the settings section named uid + "_FolderEx".
    QStringList stored;
    for (const auto& [key, value] : SavedSettings().Values(uid + "_FolderEx"))
        stored << value;
    EXPECT_EQ(stored, QStringList{"Alpha"});

    // The next scan leaves Alpha out, and Gamma, which was taken back, is no longer grey.
    Run(uid, true);
    EXPECT_EQ(Folders(), (QStringList{"Beta", "Gamma"}));
    EXPECT_EQ(GreyRows(), QStringList());
}

TEST_F(FolderZipResultWindowTest, ForceZipArchivesExactlyTheSelectedSubfolders) {
    for (const QString& name : kThree)
        MakeSubfolder(name);
    const QString uid = AddProfile();
    OpenWindow(uid);
    // A full run writes all three archives. Their identities before the forced run show which
    // archives are rewritten.
    Run(uid, false);
    ASSERT_EQ(Archives(), (QStringList{"Alpha.zip", "Beta.zip", "Gamma.zip"}));
    QStringList before;
    for (const QString& name : kThree)
        before << Identity(Storage() + name + ".zip");

    // Nothing changed since: only a forced run archives them again.
    Select({"Alpha", "Gamma"});
    MenuItem("miForceExecute")->trigger();
    // Checked right after the trigger, while the forced run is still queued or running.
    EXPECT_EQ(ProfileRow(*ctx, uid)->tAction == TTaskStatus::tsNone, false) << "the forced run is queued";
    WaitUntilQueueEmpty();
    EXPECT_NE(Identity(Storage() + "Alpha.zip"), before[0]);
    EXPECT_EQ(Identity(Storage() + "Beta.zip"), before[1]);
    EXPECT_NE(Identity(Storage() + "Gamma.zip"), before[2]);
    QStringList files = ArchiveEntries("Gamma.zip");
    // Folder entries end in '/' and are dropped, leaving the two files of Gamma under its own
    // name.
    files.removeIf([](const QString& entry) { return entry.endsWith('/'); });
    EXPECT_EQ(files, (QStringList{"Gamma/inner/data.bin", "Gamma/notes.txt"}));
    EXPECT_EQ(Folders(), kThree) << "no other subfolder is dropped or marked";
}

TEST_F(FolderZipResultWindowTest, MoveToTheSourceFolderIsRefusedAndMovesNothing) {
    for (const QString& name : kThree)
        MakeSubfolder(name);
    const QString uid = AddProfile();
    OpenWindow(uid);
    Run(uid, true);
    const QString before = TreeListing(Source());
    // The source and an upper-cased spelling of it are both refused with the same warning, and the
    // tree stays as it was.
    for (const QString& destination : {Source(), Source().toUpper()}) {
        TScopedPickerAnswers answers([&](const TPickerRequest&) { return QStringList{destination}; });
        Select({"Beta"});
        QString warning;
        AnswerWarning(warning);
        MenuItem("miMoveTo")->trigger();
        EXPECT_EQ(warning, "Warning: Invalid folder path specified.");
    }
    EXPECT_EQ(TreeListing(Source()), before);

    // A cancelled chooser does nothing at all.
    TScopedPickerAnswers cancelled([](const TPickerRequest&) { return QStringList(); });
    MenuItem("miMoveTo")->trigger();
    EXPECT_EQ(TreeListing(Source()), before);
}

TEST_F(FolderZipResultWindowTest, WhileRunningDeleteIsRefusedAndCopyToStillWorks) {
    for (const QString& name : kThree)
        MakeSubfolder(name);
    const QString uid = AddProfile(LongPause());
    OpenWindow(uid);
    Run(uid, true);
    const QString before = TreeListing(Source());
    // The before script pauses this run, so the profile stays active while the commands are tried.
    RunProfile(*ctx, uid, false);
    ASSERT_NE(ProfileRow(*ctx, uid)->tAction, TTaskStatus::tsNone);

    Select({"Alpha", "Beta"});
    // Each changing command is refused with the same warning. The tree and the exclusion list show
    // that none of them acted.
    for (const char* command : {"miDelete", "miMoveTo", "miExcludeElement"}) {
        SCOPED_TRACE(command);
        QString warning;
        AnswerWarning(warning);
        MenuItem(command)->trigger();
        EXPECT_EQ(warning, "Warning: The task is active now, making changes is impossible at the moment.");
    }
    EXPECT_EQ(TreeListing(Source()), before);
    EXPECT_EQ(ctx->FindProfileByUID(uid)->FolderZip()->FolderExcludeList(), QStringList());

    const QString copies = sandbox.path() + "/copies/";
    QDir().mkpath(copies);
    // Copying only reads the source, so it goes ahead during the run, and only the selected
    // subfolders are copied.
    TScopedPickerAnswers answers([&](const TPickerRequest&) { return QStringList{copies}; });
    MenuItem("miCopyTo")->trigger();
    EXPECT_EQ(TreeDifference(Source() + "Alpha", copies + "Alpha"), QString());
    EXPECT_EQ(TreeDifference(Source() + "Beta", copies + "Beta"), QString());
    EXPECT_FALSE(QFileInfo::exists(copies + "Gamma"));
    // Aborted by hand, so the paused run does not hold the queue until teardown.
    AbortProfile(*ctx, uid);
    WaitUntilQueueEmpty();
}

TEST_F(FolderZipResultWindowTest, DeleteMovesTheSelectedSubfoldersToTheTrash) {
    for (const QString& name : kThree)
        MakeSubfolder(name);
    const QString uid = AddProfile();
    OpenWindow(uid);
    Run(uid, true);
    Select({"Alpha", "Gamma"});
    MenuItem("miDelete")->trigger();
    EXPECT_FALSE(QFileInfo::exists(Source() + "Alpha"));
    EXPECT_FALSE(QFileInfo::exists(Source() + "Gamma"));
    EXPECT_TRUE(QFileInfo::exists(Source() + "Beta"));
    // The trash of the sandbox home, in its files folder, where each deleted subfolder keeps its
    // whole tree.
    const QString trash = sandbox.path() + "/home/.local/share/Trash/files/";
    EXPECT_TRUE(QFileInfo::exists(trash + "Alpha/inner/data.bin"));
    EXPECT_TRUE(QFileInfo::exists(trash + "Gamma/notes.txt"));
}

TEST_F(FolderZipResultWindowTest, CopyToAndMoveToAcrossFileSystemsGiveEqualTrees) {
    const QString other = sandbox.path() + "/other/";
    // A tmpfs mount puts the destination on another file system, so the copy and the move cannot
    // be a plain rename. Without the mount the test is skipped.
    const TmpfsMount mount(other);
    if (!mount.mounted())
        GTEST_SKIP() << mount.why().toStdString();
    for (const QString& name : kThree)
        MakeSubfolder(name, 300000);
    const QString uid = AddProfile();
    OpenWindow(uid);
    Run(uid, true);
    // Taken before the move, since the moved source is gone afterwards.
    const QString gamma = Snapshot("Gamma");
    TScopedPickerAnswers answers([&](const TPickerRequest&) { return QStringList{other}; });

    Select({"Alpha", "Beta"});
    MenuItem("miCopyTo")->trigger();
    EXPECT_EQ(TreeDifference(Source() + "Alpha", other + "Alpha"), QString());
    EXPECT_EQ(TreeListing(other + "Alpha"), TreeListing(Source() + "Alpha"));
    EXPECT_EQ(TreeDifference(Source() + "Beta", other + "Beta"), QString());

    Select({"Gamma"});
    MenuItem("miMoveTo")->trigger();
    EXPECT_EQ(TreeDifference(gamma, other + "Gamma"), QString());
    EXPECT_EQ(TreeListing(other + "Gamma"), TreeListing(gamma));
    EXPECT_FALSE(QFileInfo::exists(Source() + "Gamma")) << "a move leaves no source behind";
    // Only the three items are at the destination, with no hidden or temporary entries left
    // behind.
    EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Alpha", "Beta", "Gamma"}));
}

TEST_F(FolderZipResultWindowTest, ACancelledMoveLeavesEveryItemWholeInOnePlace) {
    const QString other = sandbox.path() + "/other/";
    const TmpfsMount mount(other);
    if (!mount.mounted())
        GTEST_SKIP() << mount.why().toStdString();
    QStringList snapshots;
    for (const QString& name : kThree) {
        // 2 << 20 is 2097152 bytes per big.bin, large enough for the move to still be under way
        // when the conflict is asked about.
        MakeSubfolder(name, 2 << 20);
        snapshots << Snapshot(name);
    }
    const QString uid = AddProfile();
    OpenWindow(uid);
    Run(uid, true);
    // The items go in the list's order; the second one's name is taken at
    // the destination, so the move waits there for an answer: Cancel is
    // pressed meanwhile, then the question is answered with Replace.
    QStringList order;
    // The model's row order is the order of the move, so order[0] moves first and order[1] meets
    // the conflict.
    for (int row = 0; row < window->Model()->rowCount(); ++row)
        order << window->Model()->Row(row).Folder;
    ASSERT_EQ(order.size(), 3);
    sandbox.writeFile("other/" + order[1] + "/kept.txt", "was here before");
    TScopedPickerAnswers answers([&](const TPickerRequest&) { return QStringList{other}; });
    bool cancelled = false;
    // While the conflict question is open, Cancel is pressed on the progress window. A Cancel
    // button that is disabled afterwards shows the cancel was taken. Replace then answers the
    // question, but the cancel stops any replacing.
    WhenDialogOpens("frmNameConflict", [&cancelled](QDialog& box) {
        for (QWidget* shown : QApplication::topLevelWidgets())
            if (shown->objectName() == "frmFileOperation" && shown->isVisible())
                if (auto* cancel = shown->findChild<QPushButton*>("btnCancel")) {
                    cancel->click();
                    cancelled = !cancel->isEnabled();
                }
        Click(ButtonWithText(box, "Replace"));
    });
    Select(kThree);
    MenuItem("miMoveTo")->trigger();
    EXPECT_TRUE(cancelled);

    // Each item is whole in exactly one place: either at the source or moved, matching its
    // snapshot, never split across both.
    for (int i = 0; i < kThree.size(); ++i) {
        SCOPED_TRACE(kThree[i].toStdString());
        const bool atSource = QFileInfo::exists(Source() + kThree[i]);
        const bool movedThere = QFileInfo::exists(other + kThree[i] + "/notes.txt");
        EXPECT_NE(atSource, movedThere) << "in exactly one place";
        EXPECT_EQ(TreeDifference(snapshots[i], atSource ? Source() + kThree[i] : other + kThree[i]), QString());
    }
    EXPECT_FALSE(QFileInfo::exists(Source() + order[0])) << "the first one was moved before the cancel";
    EXPECT_TRUE(QFileInfo::exists(Source() + order[1]));
    EXPECT_TRUE(QFileInfo::exists(Source() + order[2])) << "the last one was never begun";
    EXPECT_EQ(QDir(other + order[1]).entryList(QDir::Files), QStringList{"kept.txt"}) << "nothing was replaced";
    // No temporary entries of the file operation are left at the destination.
    for (const QString& name : QDir(other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_FALSE(name.startsWith(kFileOperationTempPrefix)) << name.toStdString();
}

TEST_F(FolderZipResultWindowTest, ATakenNameIsAskedAboutAndSkipLeavesBothAlone) {
    for (const QString& name : kThree)
        MakeSubfolder(name);
    const QString uid = AddProfile();
    OpenWindow(uid);
    Run(uid, true);
    const QString copies = sandbox.path() + "/copies/";
    // Beta already exists at the destination with a file of its own, so copying Beta raises the
    // conflict question.
    sandbox.writeFile("copies/Beta/mine.txt", "already here");
    TScopedPickerAnswers answers([&](const TPickerRequest&) { return QStringList{copies}; });
    QString question;
    // The progress window opens first; the question opens over it.
    WhenDialogOpens("frmNameConflict", [&question](QDialog& box) {
        question = box.objectName() + ": " + DialogText(box);
        Click(ButtonWithText(box, "Skip"));
    });
    Select({"Alpha", "Beta"});
    MenuItem("miCopyTo")->trigger();
    EXPECT_EQ(question, "frmNameConflict: The destination folder already holds \"" + copies +
                            "Beta\". Replace it with the item being copied or moved?");
    // Skip keeps the existing Beta unchanged with only mine.txt, while Alpha is still copied.
    EXPECT_EQ(QDir(copies + "Beta").entryList(QDir::Files), QStringList{"mine.txt"});
    EXPECT_EQ(TreeDifference(Source() + "Alpha", copies + "Alpha"), QString());
}

TEST_F(FolderZipResultWindowTest, TheBottomPanelAndItsLinks) {
    for (const QString& name : kThree)
        MakeSubfolder(name);
    const QString uid = AddProfile();
    OpenWindow(uid);
    Run(uid, true);
    TResultBottomPanel* panel = window->BottomPanel();
    // Before any selection the panel shows the texts for no row.
    EXPECT_EQ(panel->NameText(), "Not selected");
    EXPECT_EQ(panel->StatusText(), "Modified: No date");
    Select({"Beta"});
    EXPECT_EQ(panel->NameText(), "Beta");
    // With one row selected, the status shows that row's modified text.
    EXPECT_EQ(panel->StatusText(), window->Model()->Row(RowOf("Beta")).ModifiedText);
    EXPECT_TRUE(panel->StatusText().startsWith("Modified: ")) << panel->StatusText().toStdString();
    // A click on either link opens the menu.
    panel->NameLink()->Click();
    EXPECT_TRUE(window->PopupMenu()->isVisible());
    window->PopupMenu()->close();

    // The profile goes: its links go first.
    ASSERT_EQ(DeleteIdleProfiles(*ctx, {uid}), QStringList{uid});
    // Deleting the profile removes the panel's links while the panel itself stays.
    EXPECT_EQ(panel->NameLink(), nullptr);
    EXPECT_EQ(panel->StatusLink(), nullptr);
}

TEST_F(FolderZipResultWindowTest, ClipboardCopyAndCutListTheSubfoldersThatExist) {
    for (const QString& name : kThree)
        MakeSubfolder(name);
    const QString uid = AddProfile();
    OpenWindow(uid);
    Run(uid, true);
    // Gamma is removed from disk after the scan, so its row stays but it is left out of the
    // clipboard.
    QDir(Source() + "Gamma").removeRecursively();
    Select(kThree);
    for (const bool cut : {false, true}) {
        MenuItem(cut ? "miCutElements" : "miCopyElements")->trigger();
        const QMimeData* data = QApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        // The GNOME format puts the operation, copy or cut, on the first line and one file URI on
        // each line after it. The URIs are sorted before the comparison.
        QList<QByteArray> gnome = data->data("x-special/gnome-copied-files").split('\n');
        ASSERT_FALSE(gnome.isEmpty());
        EXPECT_EQ(gnome.takeFirst(), QByteArray(cut ? "cut" : "copy"));
        std::sort(gnome.begin(), gnome.end());
        EXPECT_EQ(gnome, (QList<QByteArray>{"file://" + (Source() + "Alpha").toUtf8(),
                                            "file://" + (Source() + "Beta").toUtf8()}));
        EXPECT_EQ(data->urls().size(), 2);
    }
}

TEST_F(FolderZipResultWindowTest, OpeningAMissingFolderSaysSo) {
    MakeSubfolder("Alpha");
    const QString uid = AddProfile();
    OpenWindow(uid);
    Run(uid, true);
    // The storage folder was never made: an analysis writes nothing.
    QString warning;
    AnswerWarning(warning);
    MenuItem("miOpenSaveFolder")->trigger();
    EXPECT_EQ(warning, "Warning: Directory not found.");

    Select({"Alpha"});
    // Removed after the selection, so Show in Explorer meets a row whose folder is gone.
    QDir(Source() + "Alpha").removeRecursively();
    warning.clear();
    AnswerWarning(warning);
    MenuItem("miShowInExplorer")->trigger();
    EXPECT_EQ(warning, "Warning: Directory not found.");
}

TEST_F(FolderZipResultWindowTest, TheFileManagerShowsTheSubfolderAndOpensTheSourceFolder) {
    // A bus of the test's own, with a recording file manager, takes the D-Bus calls in place of a
    // real file manager. The test is skipped when no such bus can be started.
    TPrivateBus bus;
    if (!bus.Started())
        GTEST_SKIP() << "no dbus-daemon to start a bus of the test's own";
    TRecordingFileManager manager;
    ASSERT_TRUE(bus.ServeFileManager(manager));
    MakeSubfolder("Alpha");
    const QString uid = AddProfile();
    OpenWindow(uid);
    Run(uid, true);
    Select({"Alpha"});
    MenuItem("miShowInExplorer")->trigger();
    MenuItem("miOpenSourceFolder")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.Items.isEmpty() && !manager.Folders.isEmpty(); }, 10000));
    EXPECT_EQ(manager.Items, QStringList{"file://" + Source() + "Alpha"});
    // Source() ends in '/', and the folder is sent without that trailing slash.
    EXPECT_EQ(manager.Folders, QStringList{"file://" + Source().chopped(1)});
}
