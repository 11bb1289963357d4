#pragma once

#include "gui/ui/result_window_base.h"

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class TAppContext;
class TFolderZipResultModel;

// The result window of a folder archiving profile (TfrmFolderZipResult): a
// row per subfolder of its source with the subfolder's state, error mark and,
// while its archive is written, its progress. From the rows the user runs the
// profile or an analysis, forces the archiving of chosen subfolders, excludes
// subfolders (or takes them back), opens the source or storage folder, and
// copies, moves or deletes subfolders of the source. It follows the engine's
// events for its profile and changes the profile only through the engine's
// commands.
class TfrmFolderZipResult : public TResultWindowBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 860;
    static constexpr int kHeight = 460;
    static constexpr int kMinWidth = 600;
    static constexpr int kMinHeight = 360;

    TfrmFolderZipResult(TAppContext& context, const QString& uid);
    ~TfrmFolderZipResult() override;

    void SetLanguageToForm();

    TFolderZipResultModel* Model() const { return fModel; }
    QMenu* PopupMenu() const { return pmVDT; }
    // A menu item by its name (miExecute, miForceExecute, miExcludeElement, ...), or null.
    QAction* Item(const QString& name) const;

    // Enables and checks the menu's items for the selection (before it opens).
    void UpdatePopup();

protected:
    void changeEvent(QEvent* event) override;

private:
    QAction* AddItem(QMenu* menu, const char* name, void (TfrmFolderZipResult::*command)());
    void BuildMenu();
    void UpdateBottomPanel();
    // The selected rows, top to bottom.
    QList<int> SelectedRows() const;
    QStringList SelectedNames() const;
    // The source paths of the selected subfolders that exist now.
    QStringList ExistingSelectedFolders() const;
    QString SourceFolder() const;
    // False, after the warning, while the profile is queued or running.
    bool ProfileIdle();
    void Warn(const QString& text);
    void TransferTo(bool move);

    void CmdExecute();
    void CmdAnalyse();
    void CmdForceExecute();
    void CmdOpenSourceFolder();
    void CmdOpenSaveFolder();
    void CmdExcludeElement();
    void CmdShowInExplorer();
    void CmdCopyElements();
    void CmdCutElements();
    void CmdCopyTo();
    void CmdMoveTo();
    void CmdDelete();

    TFolderZipResultModel* fModel;
    QMenu* pmVDT = nullptr;
    QMenu* fProfileMenu = nullptr;
    QMenu* fClipboardMenu = nullptr;
    QMenu* fElementsMenu = nullptr;
};
