// Pictures of the script editor with both lists filled (every kind of row, a
// condition with both branches), each of its menus open, and its program and
// deletion dialogs.

#include "shot_registry.h"

#include "app/app_context.h"
#include "gui/scripts/execute_choose_dialog.h"
#include "gui/scripts/remove_choose_dialog.h"
#include "gui/scripts/script_editor.h"
#include "gui/scripts/script_tree.h"
#include "profiles/backup_profile.h"
#include "sync/sync_task.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>

namespace {

// Builds one script action of the given type and appends each line as one of its strings, so an
// empty list gives an action with no strings, as the break and empty-recycle-bin rows below use.
TLumo_ProfileScript Make(TActionType type, const QStringList& lines = {}) {
    TLumo_ProfileScript action(type);
    for (const QString& line : lines)
        action.AddString(line);
    return action;
}

// A profile whose lists hold every kind of row.
QString ProfileWithScripts(TAppContext& context) {
    // The sync task lives in the given context; the UID returned at the end is what the editor
    // loads its lists from.
    TLumo_Sync& task = TLumo_Sync::Create(context, QString());
    TSyncSettings settings;
    settings.nTitle = QStringLiteral("Documents to the USB disk");
    settings.nValueList = {QStringLiteral("/home/anna/Documents/"), QStringLiteral("/media/anna/USB/Documents/")};
    task.ApplyNewSettings(settings, false);
    TLumo_ProfileScript usb = Make(TActionType::taIfDriveExists, {"Drive=/media/anna/USB"});
    // The drive condition gets a row in each branch, so the picture shows a condition with both
    // branches filled.
    usb.fIfYesList = {Make(TActionType::taDeleteFolder, {"Folder=/media/anna/USB/tmp/", "ToRecycle=1"})};
    usb.fIfNoList = {Make(TActionType::taPause, {"Pause=60"})};
    // This condition fills only its yes branch; its empty no branch is the row the short add menu
    // is opened on.
    TLumo_ProfileScript mail = Make(TActionType::taIfProcessRunning, {"Process=thunderbird"});
    mail.fIfYesList = {Make(TActionType::taExecute, {"File=/usr/bin/notify-send", "Cmd=Backup"})};
    // Index 1 of this list is the program row that ActionRow selects, so the order of these rows
    // matters to every picture.
    const TLumo_ScriptList before = {
        Make(TActionType::taPause, {"Pause=30"}),
        Make(TActionType::taExecute, {"File=/usr/local/bin/mount-usb", "OnlyOneApp=True"}),
        usb,
        Make(TActionType::taIfFileExists, {"File=/home/anna/.nobackup"}),
        Make(TActionType::taBreakTask),
        Make(TActionType::taDeleteFile, {"File=/home/anna/Documents/~lock.odt", "ToRecycle=0"}),
    };
    // Index 3 is the process condition, whose second child, the empty no branch, is what the
    // ShortAdd case reaches through HeaderRow(false)->ChildRow(3)->ChildRow(1).
    const TLumo_ScriptList after = {
        Make(TActionType::taEmptyRecycleBin),
        Make(TActionType::taIfFolderExists, {"Folder=/media/anna/USB/Documents/"}),
        Make(TActionType::taIfAppRunning, {"App=/usr/bin/thunderbird"}),
        mail,
        Make(TActionType::taBreakScript),
    };
    task.Profile()->SetScriptLists(before, after, false);
    return task.UID();
}

// The editor is not modal, so showing it does not block the picture tool; the fixed 600 by 960
// size keeps every picture of it the same size.
std::unique_ptr<TfrmScript> MakeEditor(TShotEnv& env) {
    auto editor = std::make_unique<TfrmScript>(env.Context);
    editor->setModal(false);
    editor->SetDataToForm(ProfileWithScripts(env.Context));
    editor->resize(600, 960);
    return editor;
}

// The before list's program start: a row with every command enabled but Top.
TScriptRow* ActionRow(TfrmScript& editor) { return editor.Tree()->HeaderRow(true)->ChildRow(1); }

// Context is the context menu alone, ContextAdd and ContextMove add its Add or Move submenu opened
// from it, and ShortAdd is the add menu alone.
enum class Menu { Context, ContextAdd, ContextMove, ShortAdd };

// A menu is a popup: the picture is the screen where the editor and its open
// menus stand.
std::unique_ptr<QWidget> EditorWithMenu(TShotEnv& env, Menu which) {
    std::unique_ptr<TfrmScript> editor = MakeEditor(env);
    editor->move(30, 30);
    editor->show();
    // A window that is never exposed cannot be grabbed from the screen, so no widget is returned.
    if (!QTest::qWaitForWindowExposed(editor.get()))
        return nullptr;
    TScriptTree* tree = editor->Tree();
    // The short add menu is shown for an empty branch row, where the
    // conditions and stops are not offered.
    TScriptRow* row = which == Menu::ShortAdd ? tree->HeaderRow(false)->ChildRow(3)->ChildRow(1) : ActionRow(*editor);
    // Selecting the row and updating the commands before the popup makes the menu items enabled or
    // disabled as they would be for that row.
    tree->SelectRow(row);
    editor->UpdateCommands();
    const QRect rect = tree->visualItemRect(row);
    QMenu* menu = which == Menu::ShortAdd ? editor->AddMenu() : editor->ContextMenu();
    // popup takes screen coordinates, so the point is mapped from the tree's viewport: the short
    // menu hangs from the bottom-left of the row's add glyph, the context menu opens 120 pixels
    // into the row at its vertical middle.
    const QPoint at = which == Menu::ShortAdd ? tree->viewport()->mapToGlobal(tree->AddGlyphRect(row).bottomLeft())
                                              : tree->viewport()->mapToGlobal(QPoint(rect.left() + 120, rect.center().y()));
    menu->popup(at);
    // The 150 ms wait lets the popup appear and take its final geometry before it is measured.
    QTest::qWait(150);
    // The grabbed area is the union of the editor frame and the menu, so a menu that reaches past
    // the editor's edge widens it.
    QRect covered = editor->frameGeometry() | menu->geometry();
    QMenu* sub = which == Menu::ContextAdd ? editor->AddMenu() : which == Menu::ContextMove ? editor->MoveMenu() : nullptr;
    if (sub) {
        const QRect item = menu->actionGeometry(sub->menuAction());
        // Making the submenu's item active highlights it in the parent menu, so the picture shows
        // where the submenu opened from; the submenu is placed at that item's top-right corner.
        menu->setActiveAction(sub->menuAction());
        sub->popup(menu->mapToGlobal(item.topRight()));
        QTest::qWait(150);
        covered |= sub->geometry();
    }
    // A 4-pixel margin on each side widens the grab by 8 pixels in each direction.
    covered.adjust(-4, -4, 4, 4);
    // The menus are separate popup windows, so the screen area is grabbed rather than one widget.
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0, covered.x(), covered.y(), covered.width(),
                                                                          covered.height());
    // Everything is hidden before returning, because only the label with the pixmap goes to the
    // tool; the editor is destroyed when this function returns.
    if (sub)
        sub->hide();
    menu->hide();
    editor->hide();
    auto label = std::make_unique<QLabel>();
    label->setPixmap(picture);
    label->resize(picture.size());
    return label;
}

// Here the editor itself is handed to the tool, with the program row selected and its commands
// updated.
const TShotRegistrar kEditor("script_editor", [](TShotEnv& env) -> std::unique_ptr<QWidget> {
    std::unique_ptr<TfrmScript> editor = MakeEditor(env);
    editor->Tree()->SelectRow(ActionRow(*editor));
    editor->UpdateCommands();
    return editor;
});
const TShotRegistrar kContextMenu("script_editor_menu", [](TShotEnv& env) { return EditorWithMenu(env, Menu::Context); });
const TShotRegistrar kAddMenu("script_editor_menu_add",
                              [](TShotEnv& env) { return EditorWithMenu(env, Menu::ContextAdd); });
const TShotRegistrar kMoveMenu("script_editor_menu_move",
                               [](TShotEnv& env) { return EditorWithMenu(env, Menu::ContextMove); });
const TShotRegistrar kShortAddMenu("script_editor_short_add_menu",
                                   [](TShotEnv& env) { return EditorWithMenu(env, Menu::ShortAdd); });
// The values follow the program dialog's order in the tests: file, command line, folder and the
// only-one-app flag.
const TShotRegistrar kProgramDialog("script_program_dialog", [](TShotEnv&) {
    return TakeDialog(new tFrmExecuteChoose(
        {QStringLiteral("/usr/local/bin/mount-usb"), QStringLiteral("--label BACKUP"), QStringLiteral("/media/anna/"),
         true},
        nullptr));
});
// The first argument chooses a file or a folder dialog; the pair holds the path and the
// recycle-bin choice.
const TShotRegistrar kDeleteFileDialog("script_deletion_dialog_file", [](TShotEnv&) {
    return TakeDialog(new tFrmRemoveFileFolderChoose(
        false, {QStringLiteral("/home/anna/Documents/~lock.odt"), false}, nullptr));
});
const TShotRegistrar kDeleteFolderDialog("script_deletion_dialog_folder", [](TShotEnv&) {
    return TakeDialog(
        new tFrmRemoveFileFolderChoose(true, {QStringLiteral("/media/anna/USB/tmp/"), true}, nullptr));
});

} // namespace
