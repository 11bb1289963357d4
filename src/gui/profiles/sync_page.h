/*
 * Declares the synchronization kind of profile page, built on TProfileKindPage and answering the
 * same virtual calls that the archive page answers. It owns two widgets: one for the settings and
 * one for the list of folder pairs. The base class reaches them through SettingsPage and
 * ItemsPage. The private Build methods, the update of enabled states and the pair add, edit and
 * delete handlers keep the widget pointers below filled in and in step.
 */
#pragma once

#include "gui/profiles/profile_page.h"
#include "gui/profiles/profile_page_parts.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The folder synchronization pages of the profile editor: its settings and
// its folder pairs.
class TSyncPage final : public TProfileKindPage {
    Q_OBJECT
public:
    explicit TSyncPage(QWidget* window);
    ~TSyncPage() override;

    // Returns the widget built for the settings, which stays null until it has been built.
    QWidget* SettingsPage() const override { return pgSync; }
    QWidget* ItemsPage() const override { return pgSyncPairs; }
    Lng ItemsCaption() const override { return Lng::lng_SetF_txtSyncElements; }
    Lng KindName() const override { return Lng::lng_MF_miNewSync; }
    TProfileSettings NewSettings() const override;
    void Fill(const TProfileSettings& settings) override;
    TProfileSettings Read() const override;
    TPageField FieldOf(TProfileField field) const override;
    QList<TBoundedSpinBox*> Numbers() const override;
    // The body is empty, so this page does no work after the settings are applied.
    void Applied(const TProfileSettings&) override {}
    void SetTexts() override;

private:
    void BuildSettings(QWidget* window);
    // Takes the row by reference so that the grid rows it adds move the caller's next free row
    // forward.
    void BuildGuard(class QGridLayout* grid, int& row);
    void BuildPairs(QWidget* window);
    void UpdateEnabled();
    void AddPairRow(const QString& source, const QString& storage);
    void AddPair();
    void EditPair();
    void DeletePairs();
    void PairsChanged();

    // Every pointer starts as null and is only set when the page builds its widgets.
    QWidget* pgSync = nullptr;
    QWidget* pgSyncPairs = nullptr;
    QLabel* lblSyncTitle = nullptr;
    QLineEdit* edtSyncTitle = nullptr;
    QCheckBox* chkSyncAutoMode = nullptr;
    QLabel* lblCompare = nullptr;
    QRadioButton* rbCompareTimeSize = nullptr;
    QRadioButton* rbCompareSize = nullptr;
    QLabel* lblSyncDelete = nullptr;
    QRadioButton* rbSyncDelRecycle = nullptr;
    QRadioButton* rbSyncDelPermanent = nullptr;
    QLabel* lblSkip = nullptr;
    QCheckBox* chkSkipHidden = nullptr;
    QCheckBox* chkKeepMetadata = nullptr;
    QCheckBox* chkSkipLarge = nullptr;
    TBoundedSpinBox* spnBigFileSize = nullptr;
    QLabel* lblMassDeletion = nullptr;
    QLabel* lblMassDeleteShare = nullptr;
    TBoundedSpinBox* spnMassDeleteShare = nullptr;
    QLabel* lblMassReplaceShare = nullptr;
    TBoundedSpinBox* spnMassReplaceShare = nullptr;
    QLabel* lblMassDeleteMinimum = nullptr;
    TBoundedSpinBox* spnMassDeleteMinimum = nullptr;
    QLabel* lblMassDeletionHint = nullptr;
    QLabel* lblSyncDisks = nullptr;
    QLabel* lblSyncDiskSource = nullptr;
    QLabel* lblSyncDiskStorage = nullptr;
    TDiskFields* fDisks = nullptr;
    QLabel* lblSyncDisksHint = nullptr;
    QListWidget* lstSyncPairs = nullptr;
    QPushButton* btnSyncAdd = nullptr;
    QPushButton* btnSyncEdit = nullptr;
    QPushButton* btnSyncDelete = nullptr;
};
