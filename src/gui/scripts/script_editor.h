#pragma once

#include "scripts/script_list.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidgetItem;
class TAppContext;
class TLinkHost;
class TProgramLinkStyle;
class TScriptRow;
class TScriptTree;

// The modal window in which the user edits the before and after lists of one
// profile as a tree. It works on a copy: the profile's lists change only on
// Apply, through the engine, which refuses while the profile is busy.
class TfrmScript : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScript(TAppContext& context, QWidget* parent = nullptr);
    ~TfrmScript() override;

    // Fills the tree from the profile with that UID; false when there is none.
    bool SetDataToForm(const QString& uid);
    void SetLanguageToForm();

    // Apply: stores the lists and closes. Nothing changed: closes. A busy
    // profile: a warning, and the window stays open with its changes. True
    // when the window closed.
    bool btnApplyClick();
    // Discards the changes and shows the profile's lists again.
    void btnRestoreClick();
    // Close, Escape and the window's close button: asks about unsaved changes.
    void reject() override;

    bool Modified() const { return fModified; }
    TScriptTree* Tree() const { return tvScript; }
    QMenu* ContextMenu() const { return pmTree; }
    // The add commands: the context menu's "Add element" and the short add menu.
    QMenu* AddMenu() const { return pmAdd; }
    QMenu* MoveMenu() const { return pmMoveTo; }
    TLinkHost* AddLink() const { return lnkAdd; }
    TLinkHost* DeleteLink() const { return lnkDelete; }
    TLinkHost* EditLink() const { return lnkEdit; }

    // Sets the enabled state of the menu commands and the links from the selection.
    void UpdateCommands();

protected:
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    void BuildWindow();
    void BuildMenus();
    QAction* NewAction(const char* name, QMenu* menu);
    TLinkHost* NewLink(const char* name);
    void SetModified();

    // Asks the user for the values of an action of current's kind, prefilled
    // with current's; the new action, or none when cancelled or when the kind
    // has nothing to ask.
    std::optional<TLumo_ProfileScript> AskActionValues(const TLumo_ProfileScript& current);
    void AddCommand(TActionType type);
    void EditSelected();
    void DuplicateSelected();
    void DeleteSelected();
    void MoveSelected(int move);
    void ShowContextMenu(const QPoint& pos);

    TAppContext& fContext;
    QString fCurrentBackup; // the UID of the profile being edited
    bool fModified = false;

    TScriptTree* tvScript = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnClose = nullptr;
    std::unique_ptr<TProgramLinkStyle> fLinkStyle;
    TLinkHost* lnkAdd = nullptr;
    TLinkHost* lnkDelete = nullptr;
    TLinkHost* lnkEdit = nullptr;

    QMenu* pmTree = nullptr;
    QMenu* pmAdd = nullptr;
    QMenu* pmMoveTo = nullptr;
    std::vector<std::pair<TActionType, QAction*>> fAddActions;
    QAction* miEdit = nullptr;
    QAction* miDublicate = nullptr;
    QAction* miDelete = nullptr;
    QAction* miMoveTop = nullptr;
    QAction* miMoveUp = nullptr;
    QAction* miMoveDown = nullptr;
    QAction* miMoveBottom = nullptr;
};

// The main window's Script command: opens the editor modally on the profile
// and returns when it has closed; true when it was closed by Apply.
bool EditProfileScripts(TAppContext& context, const QString& uid, QWidget* parent = nullptr);
