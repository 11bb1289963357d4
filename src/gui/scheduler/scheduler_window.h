#pragma once

#include "scheduler/schedule_edit.h"

#include <QDialog>

#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QTreeWidgetItem;
class TAppContext;
class TLinkHost;
class TProgramLinkStyle;
class TSchedulerItem;
class TSchedulerTree;
class TWeekdayBar;

// The modal window in which the user sees, adds, changes and deletes the
// schedule entries of all profiles. It edits a working copy held in its tree;
// Apply hands the copy to the engine, which replaces the entries the user
// touched and keeps the others as they run.
class TfrmScheduler : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScheduler(TAppContext& context, QWidget* parent = nullptr);
    ~TfrmScheduler() override;

    // Fills the tree from the profiles and their entries and forgets the edits.
    void gl_BuildList();
    void SetLanguageToForm();

    // Hands the working copy to the engine and closes the window.
    void Apply();
    // Adds an entry to the selected profile (or to the selected entry's profile).
    void AddNew();
    // Deletes the selected entry row; nothing for a profile row.
    void DeleteSelected();

    bool Modified() const { return fModified; }
    TSchedulerTree* Tree() const { return VDT; }
    // The entry row the editor shows, or none.
    TSchedulerItem* NowEdit() const { return fnd_NowEdit; }
    // The working copy as Apply would hand it over, in tree order.
    std::vector<TCronEntryEdit> WorkingCopy() const;

    // Cancel, Escape and the close box: asks whether to apply changes.
    void reject() override;

    static constexpr int kClientWidth = 864;
    static constexpr int kClientHeight = 454;

private:
    void BuildWindow();
    void BuildEditor();
    void PlaceLinks();
    void PlaceEditorControls();

    void SelectRow(QTreeWidgetItem* item);
    void FillEditor(TSchedulerItem& row);
    void ClearEditor();
    void LayoutEditor();
    // Writes the editor into the edited row (unless the editor is being filled).
    void StoreEdit(bool dayClick = false);
    void RefreshRowText(TSchedulerItem& row);
    TCronRepeat ChosenRepeat() const;
    TDateTime ScheduleNow() const;

    TAppContext& fContext;
    TSchedulerItem* fnd_NowEdit = nullptr;
    bool fModified = false;
    bool fNowSetData = false;

    TSchedulerTree* VDT = nullptr;
    std::unique_ptr<TProgramLinkStyle> fLinkStyle;
    TLinkHost* flnk_AddNew = nullptr;
    TLinkHost* flnk_Delete = nullptr;
    QFrame* fLinkSeparator = nullptr;
    QMenu* pmItems = nullptr;
    QAction* miAddNew = nullptr;
    QAction* miDelete = nullptr;

    QWidget* pnlEditor = nullptr;
    QCheckBox* chkEnabledCron = nullptr;
    QButtonGroup* fRepeatGroup = nullptr;
    QRadioButton* rbShRunOnce = nullptr;
    QRadioButton* rbShMinutes = nullptr;
    QRadioButton* rbShEveryday = nullptr;
    QRadioButton* rbShOnConnect = nullptr;
    QFrame* fKindLine = nullptr;
    QDateEdit* dtShPickerDate = nullptr;
    QTimeEdit* dtShPickerTime = nullptr;
    QLabel* lblMinutes = nullptr;
    QSpinBox* seShMinInterval = nullptr;
    TWeekdayBar* stbDays = nullptr;
    QLabel* lblTimeRun = nullptr;
    QTimeEdit* dtShDaysPickerTime = nullptr;
    QLabel* lblLeastInterval = nullptr;
    QSpinBox* seLeastInterval = nullptr;
    QCheckBox* chkExpiredCron = nullptr;

    QPushButton* btnApplyForm = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnCloseForm = nullptr;
};
