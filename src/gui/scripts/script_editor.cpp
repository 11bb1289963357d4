/*
 * Runs the modal script editor of one profile: a TScriptTree holding the two action lists, add,
 * delete and edit links, context menus, and Apply, Restore and Cancel. SetDataToForm loads the
 * lists for a profile uid and remembers that uid. Each command then acts on the tree's selection,
 * asks for values through AskActionValues where needed, and marks the window modified.
 * UpdateCommands derives every action's and link's enabled state from ScriptCommandsFor the
 * selected row, on each selection change, menu opening and edit. Apply writes both lists back
 * through ApplyProfileScripts, and Cancel asks first when there are changes.
 */
#include "gui/scripts/script_editor.h"

#include "app/app_context.h"
#include "app/script_commands.h"
#include "app/window_commands.h"
#include "gui/notify/notifications.h"
#include "gui/scripts/execute_choose_dialog.h"
#include "gui/scripts/remove_choose_dialog.h"
#include "gui/scripts/script_images.h"
#include "gui/scripts/script_tree.h"
#include "gui/ui/dialog_settings.h"
#include "gui/ui/link_controls.h"
#include "gui/ui/link_host.h"
#include "gui/ui/program_link_style.h"
#include "gui/ui/standard_dialogs.h"
#include "lang/language.h"
#include "profiles/task_texts.h"
#include "util/text_format.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

constexpr int kPauseDefault = 30;
constexpr int kPauseMax = 9999;
constexpr int kProcessMaxLength = 200;

// One entry of the add menu: the action kind, the object name of its QAction, its caption key and
// whether a separator goes before it.
struct TAddCommand {
    TActionType Type;
    const char* Name;
    Lng Caption;
    bool SeparatorBefore;
};

// The add commands in menu order, in groups: waiting and starting, deleting,
// conditions, ending the list.
constexpr TAddCommand kAddCommands[] = {
    {TActionType::taPause, "miAddPause", Lng::lng_ScriptForm_miAddPause, false},
    {TActionType::taExecute, "miAddExecuteApp", Lng::lng_ScriptForm_miAddExecuteApp, false},
    {TActionType::taDeleteFile, "miRemoveFile", Lng::lng_ScriptForm_miRemoveFile, true},
    {TActionType::taDeleteFolder, "miRemoveFolder", Lng::lng_ScriptForm_miRemoveFolder, false},
    {TActionType::taEmptyRecycleBin, "miAddEmptyRecycleBin", Lng::lng_ScriptForm_miAddEmptyRecycleBin, false},
    {TActionType::taIfFileExists, "miConditionFileExists", Lng::lng_ScriptForm_miConditionFileExists, true},
    {TActionType::taIfFolderExists, "miConditionFolderExists", Lng::lng_ScriptForm_miConditionFolderExists, false},
    {TActionType::taIfDriveExists, "miConditionDriveConnected", Lng::lng_ScriptForm_miConditionDriveConnected, false},
    {TActionType::taIfAppRunning, "miConditionAppRunning", Lng::lng_ScriptForm_miConditionAppRunning, false},
    {TActionType::taIfProcessRunning, "miConditionProcessRunning", Lng::lng_ScriptForm_miConditionProcessRunning,
     false},
    {TActionType::taBreakScript, "miAddBreakScript", Lng::lng_ScriptForm_miAddBreakScript, true},
    {TActionType::taBreakTask, "miAddBreakTask", Lng::lng_ScriptForm_miAddBreakTask, false},
};

// Both stop kinds share one enable rule, AddStop, in UpdateCommands and in AddCommand.
bool IsStop(TActionType type) { return type == TActionType::taBreakScript || type == TActionType::taBreakTask; }

// A new action of the kind with the values a dialog opens with.
TLumo_ProfileScript DefaultAction(TActionType type) {
    // Only a pause is given a start value here, 30 seconds.
    TLumo_ProfileScript action(type);
    if (type == TActionType::taPause)
        action.AddValue(QStringLiteral("Pause"), QString::number(kPauseDefault));
    return action;
}

int PauseForDialog(const TLumo_ProfileScript& action) {
    // The stored text is read as a 64-bit number and clamped to the int range. An oversized value
    // such as 10000000000 therefore reaches the dialog as 2147483647 instead of wrapping.
    const qint64 seconds = TextToInt64(action.GetValue(QStringLiteral("Pause")));
    return static_cast<int>(std::clamp<qint64>(seconds, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// Menus come after the window because BuildMenus hooks the add menu to lnkAdd. Texts and enabled
// states come last because they touch both.
TfrmScript::TfrmScript(TAppContext& context, QWidget* parent) : QDialog(parent), fContext(context) {
    setObjectName(QStringLiteral("TfrmScript"));
    setModal(true);
    BuildWindow();
    BuildMenus();
    SetLanguageToForm();
    UpdateCommands();
}

// The links go before the style they are drawn in.
TfrmScript::~TfrmScript() {
    delete lnkAdd;
    delete lnkDelete;
    delete lnkEdit;
}

// ---- building ----------------------------------------------------------------

TLinkHost* TfrmScript::NewLink(const char* name) {
    // The link has no parent of its own; it draws with the style object kept in fLinkStyle and is
    // held by a TLinkHost parented to the window.
    auto* link = new TLumo_Link(fLinkStyle->Style(), nullptr, -1);
    link->pLabel->setObjectName(QString::fromLatin1(name));
    return new TLinkHost(link, this);
}

void TfrmScript::BuildWindow() {
    auto* root = new QVBoxLayout(this);
    tvScript = new TScriptTree(this);
    tvScript->setContextMenuPolicy(Qt::CustomContextMenu);
    root->addWidget(tvScript, 1);

    fLinkStyle = std::make_unique<TProgramLinkStyle>();
    fLinkStyle->Style()->FFont = font();
    lnkAdd = NewLink("lnkAddElement");
    lnkDelete = NewLink("lnkDelete");
    lnkEdit = NewLink("lnkEdit");
    // Delete and Edit run the same commands as their menu items. lnkAdd gets no click handler
    // here.
    lnkDelete->Link()->SetOnClick([this](TLumo_Link&) { DeleteSelected(); });
    lnkEdit->Link()->SetOnClick([this](TLumo_Link&) { EditSelected(); });
    auto* links = new QHBoxLayout;
    links->setSpacing(18);
    links->addWidget(lnkAdd);
    links->addWidget(lnkDelete);
    links->addWidget(lnkEdit);
    links->addStretch();
    root->addLayout(links);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnApply = new QPushButton(this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnRestore = new QPushButton(this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* button : {btnApply, btnRestore, btnClose}) {
        // With autoDefault off, none of the three buttons becomes the dialog's default button on
        // focus.
        button->setAutoDefault(false);
        bottom->addWidget(button);
    }
    root->addLayout(bottom);
    // btnApplyClick returns a bool, so a lambda calls it and drops the result.
    connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    connect(btnRestore, &QPushButton::clicked, this, &TfrmScript::btnRestoreClick);
    // Cancel goes through reject, so it asks about unsaved changes just as Escape and the close
    // box do.
    connect(btnClose, &QPushButton::clicked, this, &TfrmScript::reject);

    connect(tvScript, &QTreeWidget::itemSelectionChanged, this, &TfrmScript::UpdateCommands);
    connect(tvScript, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        auto* row = static_cast<TScriptRow*>(item);
        // Double-clicking edits only action rows; header rows and items of other types are
        // ignored.
        if (item && item->type() == TScriptRow::kType && row->IsActionRow())
            EditSelected();
    });
    connect(tvScript, &QWidget::customContextMenuRequested, this, &TfrmScript::ShowContextMenu);
    // A drop inside the tree changes the order, so it counts as an edit.
    connect(tvScript, &TScriptTree::rowsDropped, this, [this] {
        SetModified();
        UpdateCommands();
    });
    // The tree's add glyph opens the same add menu at the reported screen position.
    connect(tvScript, &TScriptTree::addGlyphClicked, this, [this](const QPoint& globalPos) {
        UpdateCommands();
        pmAdd->popup(globalPos);
    });
    resize(560, 600);
}

QAction* TfrmScript::NewAction(const char* name, QMenu* menu) {
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    menu->addAction(action);
    // Listed by the window as well, so that their shortcuts work without the menu.
    addAction(action);
    return action;
}

void TfrmScript::BuildMenus() {
    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    pmAdd = new QMenu(this);
    pmAdd->setObjectName(QStringLiteral("pmAdd"));
    pmMoveTo = new QMenu(this);
    pmMoveTo->setObjectName(QStringLiteral("pmMoveTo"));

    // Each add action keeps its kind, so that UpdateCommands can apply the right enable rule to
    // it.
    for (const TAddCommand& command : kAddCommands) {
        if (command.SeparatorBefore)
            pmAdd->addSeparator();
        QAction* action = NewAction(command.Name, pmAdd);
        action->setIcon(ScriptActionImage(command.Type));
        const TActionType type = command.Type;
        connect(action, &QAction::triggered, this, [this, type] { AddCommand(type); });
        fAddActions.emplace_back(type, action);
    }
    pmTree->addMenu(pmAdd);
    pmTree->addSeparator();
    miEdit = NewAction("miEdit", pmTree);
    miDublicate = NewAction("miDublicate", pmTree);
    // Ctrl+C duplicates the selected row here rather than copying to the clipboard.
    miDublicate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    miDelete = NewAction("miDelete", pmTree);
    miDelete->setShortcut(QKeySequence::Delete);
    pmTree->addSeparator();
    pmTree->addMenu(pmMoveTo);
    miMoveTop = NewAction("miMoveTop", pmMoveTo);
    miMoveUp = NewAction("miMoveUp", pmMoveTo);
    miMoveUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    miMoveDown = NewAction("miMoveDown", pmMoveTo);
    miMoveDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    miMoveBottom = NewAction("miMoveBottom", pmMoveTo);

    connect(miEdit, &QAction::triggered, this, &TfrmScript::EditSelected);
    connect(miDublicate, &QAction::triggered, this, &TfrmScript::DuplicateSelected);
    connect(miDelete, &QAction::triggered, this, &TfrmScript::DeleteSelected);
    connect(miMoveTop, &QAction::triggered, this, [this] { MoveSelected(static_cast<int>(TScriptMove::Top)); });
    connect(miMoveUp, &QAction::triggered, this, [this] { MoveSelected(static_cast<int>(TScriptMove::Up)); });
    connect(miMoveDown, &QAction::triggered, this, [this] { MoveSelected(static_cast<int>(TScriptMove::Down)); });
    connect(miMoveBottom, &QAction::triggered, this, [this] { MoveSelected(static_cast<int>(TScriptMove::Bottom)); });
    // Each menu takes the selection's state when it opens, however it was opened.
    for (QMenu* menu : {pmTree, pmAdd, pmMoveTo})
        connect(menu, &QMenu::aboutToShow, this, &TfrmScript::UpdateCommands);

    // lnkAdd opens pmAdd as a popup instead of running a click handler.
    lnkAdd->Link()->SetPopupMenu(pmAdd);
    lnkAdd->Link()->SetCommand(lnkCommand_OpenPopup);
}

// ---- language ----------------------------------------------------------------

void TfrmScript::SetLanguageToForm() {
    // The add actions stand in the order of their commands.
    for (size_t i = 0; i < fAddActions.size(); ++i)
        fAddActions[i].second->setText(LngText(kAddCommands[i].Caption));
    pmAdd->setTitle(DialogText(Lng::lib_lng_btn_AddElement));
    pmMoveTo->setTitle(DialogText(Lng::lib_lng_btn_MoveTo));
    miEdit->setText(DialogText(Lng::lib_lng_btn_Edit));
    miDublicate->setText(DialogText(Lng::lib_lng_btn_Dublicate));
    miDelete->setText(DialogText(Lng::lib_lng_btn_Delete));
    miMoveTop->setText(DialogText(Lng::lib_lng_btn_MoveToTop));
    miMoveUp->setText(DialogText(Lng::lib_lng_btn_MoveToUp));
    miMoveDown->setText(DialogText(Lng::lib_lng_btn_MoveToDown));
    miMoveBottom->setText(DialogText(Lng::lib_lng_btn_MoveToBottom));
    lnkAdd->Link()->SetCaption(DialogText(Lng::lib_lng_btn_AddElement));
    lnkDelete->Link()->SetCaption(DialogText(Lng::lib_lng_btn_Delete));
    lnkEdit->Link()->SetCaption(DialogText(Lng::lib_lng_btn_Edit));
    btnApply->setText(DialogText(Lng::lib_lng_btn_Apply));
    btnRestore->setText(DialogText(Lng::lib_lng_btn_Restore));
    btnClose->setText(DialogText(Lng::lib_lng_btn_Cancel));
    // The title is set only while the current uid still names a profile. The profile's title fills
    // the %s placeholder.
    if (const std::optional<TGL_Profile> row = ProfileRow(fContext, fCurrentBackup))
        setWindowTitle(FillPlaceholder(LngText(Lng::lng_ScriptForm_frmTitle), QLatin1StringView("%s"), row->txtTitle));
    tvScript->RefreshTexts();
}

void TfrmScript::changeEvent(QEvent* event) {
    // A runtime language switch re-texts the window the same way construction does.
    if (event->type() == QEvent::LanguageChange)
        SetLanguageToForm();
    QDialog::changeEvent(event);
}

// ---- state -------------------------------------------------------------------

bool TfrmScript::SetDataToForm(const QString& uid) {
    // For an unknown uid the window is left untouched and false is returned, so EditProfileScripts
    // never shows it.
    const std::optional<TProfileScripts> scripts = ProfileScripts(fContext, uid);
    if (!scripts)
        return false;
    fCurrentBackup = uid;
    tvScript->Fill(scripts->Before, scripts->After);
    // Each load starts with a header row selected, so the commands start from a known state.
    tvScript->SelectRow(tvScript->HeaderRow(true));
    fModified = false;
    // Texts are set again because the window title depends on fCurrentBackup.
    SetLanguageToForm();
    UpdateCommands();
    return true;
}

void TfrmScript::SetModified() { fModified = true; }

void TfrmScript::UpdateCommands() {
    const TScriptCommandState state = ScriptCommandsFor(tvScript->SelectedRow());
    // Conditions and stops have their own enable flags; every other add action follows Add.
    for (const auto& [type, action] : fAddActions)
        action->setEnabled(IsConditionAction(type) ? state.AddCondition : IsStop(type) ? state.AddStop : state.Add);
    // The add submenu itself follows Add alone, whatever the condition and stop flags say.
    pmAdd->menuAction()->setEnabled(state.Add);
    miEdit->setEnabled(state.Edit);
    miDublicate->setEnabled(state.Duplicate);
    miDelete->setEnabled(state.Delete);
    pmMoveTo->menuAction()->setEnabled(state.Move);
    miMoveTop->setEnabled(state.Top);
    miMoveUp->setEnabled(state.Up);
    miMoveDown->setEnabled(state.Down);
    miMoveBottom->setEnabled(state.Bottom);
    lnkAdd->Link()->SetEnabled(state.Add);
    lnkDelete->Link()->SetEnabled(state.Delete);
    lnkEdit->Link()->SetEnabled(state.Edit);
}

void TfrmScript::ShowContextMenu(const QPoint& pos) {
    UpdateCommands();
    // The position comes in viewport coordinates, so it is mapped from the viewport rather than
    // from the tree.
    pmTree->popup(tvScript->viewport()->mapToGlobal(pos));
}

// ---- commands ----------------------------------------------------------------

std::optional<TLumo_ProfileScript> TfrmScript::AskActionValues(const TLumo_ProfileScript& current) {
    const auto value = [&current](const char* name) { return current.GetValue(QLatin1String(name)); };
    // The result starts from the action kind alone. Only the names each dialog returns are added
    // to it, so any other values of the current action do not carry over.
    TLumo_ProfileScript action(current.ActionType());
    switch (current.ActionType()) {
    case TActionType::taPause: {
        // The field's own lower limit is 0, so that a 0 reaches the rule below
        // instead of silently becoming 1.
        const auto result = AskIntegerDialog(LngText(Lng::lng_Dialog_PauseEnterTitle),
                                             LngText(Lng::lng_Dialog_PauseEnterLabel), PauseForDialog(current), 0,
                                             kPauseMax, this);
        // An unset value means the dialog was cancelled, and the caller then leaves the action as
        // it was.
        if (!result->FValueIsSet)
            return std::nullopt;
        // Any value outside 1 to 9999 becomes the default: 0, the only one the field lets through,
        // becomes 30.
        const int seconds = result->FValueInteger >= 1 && result->FValueInteger <= kPauseMax ? result->FValueInteger
                                                                                              : kPauseDefault;
        action.AddValue(QStringLiteral("Pause"), QString::number(seconds));
        return action;
    }
    case TActionType::taExecute: {
        const std::optional<TExecuteValues> values =
            ChooseExecuteApp({value("File"), value("Cmd"), value("Folder"), current.GetValueBool(QStringLiteral("OnlyOneApp"))},
                             this);
        if (!values)
            return std::nullopt;
        action.AddValue(QStringLiteral("File"), values->File);
        action.AddValue(QStringLiteral("Cmd"), values->Cmd);
        action.AddValue(QStringLiteral("Folder"), values->Folder);
        // An unchecked box leaves the OnlyOneApp value out altogether.
        if (values->OnlyOneApp)
            action.AddValue(QStringLiteral("OnlyOneApp"), QStringLiteral("True"));
        return action;
    }
    case TActionType::taDeleteFile:
    case TActionType::taDeleteFolder: {
        const bool folder = current.ActionType() == TActionType::taDeleteFolder;
        const QString name = folder ? QStringLiteral("Folder") : QStringLiteral("File");
        // A new deletion goes to the Trash unless the user chooses otherwise.
        const QString recycle = TrimBlanks(value("ToRecycle"));
        const std::optional<TRemoveValues> values =
            ChooseRemoveTarget(folder, {current.GetValue(name), recycle.isEmpty() || recycle == QLatin1String("1")}, this);
        if (!values)
            return std::nullopt;
        action.AddValue(name, values->Path);
        // The choice is written back as 1 or 0, the two forms the read above understands.
        action.AddValue(QStringLiteral("ToRecycle"), values->ToRecycle ? QStringLiteral("1") : QStringLiteral("0"));
        return action;
    }
    case TActionType::taIfFileExists: {
        const auto result = ChooseFileDialog(value("File"), this);
        if (!result->FValueIsSet)
            return std::nullopt;
        action.AddValue(QStringLiteral("File"), result->FValueString);
        return action;
    }
    case TActionType::taIfFolderExists: {
        const auto result = ChooseFolderDialog(value("Folder"), this);
        if (!result->FValueIsSet)
            return std::nullopt;
        action.AddValue(QStringLiteral("Folder"), result->FValueString);
        return action;
    }
    case TActionType::taIfDriveExists: {
        // The drive of a condition is the mount point of a volume.
        const auto result = ChooseDriveRootDialog(TrimBlanks(value("Drive")), this);
        // An empty drive counts as a cancel, so no drive condition is added or changed without a
        // drive.
        if (!result->FValueIsSet || result->FValueString.isEmpty())
            return std::nullopt;
        action.AddValue(QStringLiteral("Drive"), result->FValueString);
        return action;
    }
    case TActionType::taIfAppRunning: {
        const auto result = ChooseFileDialogEx(DialogText(Lng::lib_lng_Dlg_Title_ChooseApplication),
                                               DialogText(Lng::lib_lng_Edit_Application), value("App"),
                                               TFileDialogTypes{tFileDialog_Type::fd_Application}, this);
        if (!result->FValueIsSet)
            return std::nullopt;
        action.AddValue(QStringLiteral("App"), result->FValueString);
        return action;
    }
    case TActionType::taIfProcessRunning: {
        // The process name is asked with a 200-character limit and stored as returned.
        const auto result = AskTextDialog(DialogText(Lng::lib_lng_Dlg_Title_ChooseProcess),
                                          DialogText(Lng::lib_lng_Edit_Process), value("Process"), kProcessMaxLength,
                                          this);
        if (!result->FValueIsSet)
            return std::nullopt;
        action.AddValue(QStringLiteral("Process"), result->FValueString);
        return action;
    }
    // These kinds have no values to ask for, so they yield no result and editing one changes
    // nothing.
    case TActionType::taEmptyRecycleBin:
    case TActionType::taBreakScript:
    case TActionType::taBreakTask:
    case TActionType::taBlank: break;
    }
    return std::nullopt;
}

void TfrmScript::AddCommand(TActionType type) {
    // The selection's rules are checked again here, the same way UpdateCommands sets them, before
    // any dialog is opened.
    const TScriptCommandState state = ScriptCommandsFor(tvScript->SelectedRow());
    const bool allowed = IsConditionAction(type) ? state.AddCondition : IsStop(type) ? state.AddStop : state.Add;
    if (!allowed)
        return;
    std::optional<TLumo_ProfileScript> action;
    // Emptying the Trash and the stop actions have no values to ask for.
    if (type == TActionType::taEmptyRecycleBin || IsStop(type))
        action = TLumo_ProfileScript(type);
    else
        action = AskActionValues(DefaultAction(type));
    // A cancelled dialog, or a tree that refuses the action, leaves the window unmodified.
    if (!action || !tvScript->AddAction(*action))
        return;
    SetModified();
    UpdateCommands();
}

void TfrmScript::EditSelected() {
    TScriptRow* row = tvScript->SelectedRow();
    // Editing needs a selected action row; with no selection, or a header row selected, nothing
    // happens.
    if (!row || !row->IsActionRow())
        return;
    const std::optional<TLumo_ProfileScript> action = AskActionValues(row->Action());
    // The dialog may have outlived the row (the window closing under it).
    if (!action || tvScript->SelectedRow() != row)
        return;
    row->SetAction(*action);
    SetModified();
}

void TfrmScript::DuplicateSelected() {
    // The tree reports whether it changed anything. Only then is the window marked modified and
    // the commands refreshed, as in deleting and moving below.
    if (!tvScript->DuplicateSelected())
        return;
    SetModified();
    UpdateCommands();
}

void TfrmScript::DeleteSelected() {
    if (!tvScript->DeleteSelected())
        return;
    SetModified();
    UpdateCommands();
}

void TfrmScript::MoveSelected(int move) {
    // The int is turned back into TScriptMove; the four move actions pass its Top, Up, Down and
    // Bottom values.
    if (!tvScript->MoveSelected(static_cast<TScriptMove>(move)))
        return;
    SetModified();
    UpdateCommands();
}

// ---- apply, restore, close ---------------------------------------------------

bool TfrmScript::btnApplyClick() {
    // Without changes, Apply writes nothing and just closes as Accepted.
    if (!fModified) {
        QDialog::accept();
        return true;
    }
    // A refused save, reported as an active task, keeps the window open with its changes and
    // fModified still set.
    if (!ApplyProfileScripts(fContext, fCurrentBackup, tvScript->List(true), tvScript->List(false))) {
        ShowNotification(DialogText(Lng::lib_lng_Dlg_Title_Warning), LngText(Lng::lng_Dialog_ActiveTaskCantSave),
                         kNotificationImageInfo, -1);
        return false;
    }
    fModified = false;
    QDialog::accept();
    return true;
}

void TfrmScript::btnRestoreClick() {
    // Restore reloads from the stored profile. If the uid no longer names one, both lists are
    // emptied.
    const std::optional<TProfileScripts> scripts = ProfileScripts(fContext, fCurrentBackup);
    tvScript->Fill(scripts ? scripts->Before : TLumo_ScriptList{}, scripts ? scripts->After : TLumo_ScriptList{});
    tvScript->SelectRow(tvScript->HeaderRow(true));
    fModified = false;
    UpdateCommands();
}

void TfrmScript::reject() {
    // While the application is closing, no question is asked and the changes are dropped.
    if (fModified && !fContext.AppClosing) {
        const int answer = AskSaveChangesOnClose(this);
        if (answer == mrYes) {
            // Applied and closed, or refused: then the changes stay in the window.
            btnApplyClick();
            return;
        }
        // Any answer other than Yes or No, such as cancelling the question, keeps the window open.
        if (answer != mrNo)
            return;
        fModified = false;
    }
    QDialog::reject();
}

void TfrmScript::done(int result) {
    // However the window closed, the tree is emptied afterwards and the commands are recomputed
    // for the empty tree.
    QDialog::done(result);
    tvScript->clear();
    UpdateCommands();
}

bool EditProfileScripts(TAppContext& context, const QString& uid, QWidget* parent) {
    TfrmScript window(context, parent);
    // The stay-on-top option is applied before the window is shown.
    if (context.Options.StayOnTop)
        window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (!window.SetDataToForm(uid))
        return false;
    // True only when the window closed through accept, that is Apply with or without changes. A
    // refused save does not close it.
    return window.exec() == QDialog::Accepted;
}
