#pragma once

#include "gui/ui/result_window_base.h"

#include <QString>

#include <memory>

class QAction;
class QMenu;
class TAppContext;
class TFileTypeIcons;
class TSyncResultModel;

// The result window of a sync profile (TfrmSyncResult): what its last run
// left out of step, one row per entry, with the entry's state and size; the
// file being copied shows its progress. From a row the user adds exclusions
// to the profile (that entry, files with its extension, its folder) and
// shows the entry in the file manager. It follows the engine's events for its
// profile and changes the profile only through the engine's commands.
class TfrmSyncResult : public TResultWindowBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 860;
    static constexpr int kHeight = 460;
    static constexpr int kMinWidth = 300;
    static constexpr int kMinHeight = 200;
    // A folder part longer than this is shown by its end in the menu.
    static constexpr int kFolderCaptionLength = 50;

    TfrmSyncResult(TAppContext& context, const QString& uid);
    ~TfrmSyncResult() override;

    void SetLanguageToForm();

    TSyncResultModel* Model() const { return fModel; }
    QMenu* PopupMenu() const { return pmVDT; }
    QAction* AddToExcludeItem() const { return miAddToExclude; }
    QAction* ThisElementItem() const { return miThisElement; }
    QAction* ThisFileExtItem() const { return miThisFileExt; }
    QAction* SubFolderItem() const { return miSubFolder; }
    QAction* OpenInExplorerItem() const { return miOpenInExplorer; }

    // Sets the menu's items for the selected row (before it opens).
    void UpdatePopup();

protected:
    void changeEvent(QEvent* event) override;

private:
    void BuildMenu();
    void ShowPopup(const QPoint& viewportPos);
    void UpdateBottomPanel();
    // The selected row, or -1.
    int SelectedRow() const;
    // Adds line as an exclusion unless the profile is busy (then it warns);
    // true when it was added (or was there already).
    bool AddExclusion(const QString& line);
    void RecheckExcluded();

    void CmdThisElement();
    void CmdThisFileExt();
    void CmdSubFolder();
    void CmdOpenInExplorer();

    std::unique_ptr<TFileTypeIcons> fIcons;
    TSyncResultModel* fModel;
    QMenu* pmVDT = nullptr;
    QMenu* fExcludeMenu = nullptr;
    QAction* miAddToExclude = nullptr;
    QAction* miThisElement = nullptr;
    QAction* miThisFileExt = nullptr;
    QAction* miSubFolder = nullptr;
    QAction* miOpenInExplorer = nullptr;
};
