/*
 * Declares the folder archive kind of profile page, which the editor window drives only through
 * TProfileKindPage. SettingsPage and ItemsPage are the two pages the window stacks, and
 * ItemsCaption and KindName give the list caption and the window title. Fill and Read convert
 * between the record and the widgets, while FieldOf and Numbers serve the checks made on Apply.
 */
#pragma once

#include "gui/profiles/profile_page.h"
#include "gui/profiles/profile_page_parts.h"

class QCheckBox;
class TEncryptionChoice;
class TRemoteAccessFields;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// The folder archiving pages of the profile editor: its settings and the
// subfolders it leaves out.
class TFolderZipPage final : public TProfileKindPage {
    Q_OBJECT
public:
    explicit TFolderZipPage(QWidget* window);
    ~TFolderZipPage() override;

    QWidget* SettingsPage() const override { return pgFolderZip; }
    QWidget* ItemsPage() const override { return pgFolderExclude; }
    Lng ItemsCaption() const override { return Lng::lng_SetF_txtFolderExclude; }
    Lng KindName() const override { return Lng::lng_MF_miNewFolderZip; }
    TProfileSettings NewSettings() const override;
    void Fill(const TProfileSettings& settings) override;
    TProfileSettings Read() const override;
    TPageField FieldOf(TProfileField field) const override;
    QList<TBoundedSpinBox*> Numbers() const override;
    void Applied(const TProfileSettings& settings) override;
    void SetTexts() override;
    // Only stores the place; the next Fill is what shows it.
    void SetPasswordPlace(TPasswordPlace place) override { fPasswordPlace = place; }

private:
    void BuildSettings(QWidget* window);
    // QGridLayout is declared inline in the parameter list, because it is not among the forward
    // declarations above.
    void BuildCleaning(class QGridLayout* grid, int& row);
    void UpdateEnabled();

    QWidget* pgFolderZip = nullptr;
    QWidget* pgFolderExclude = nullptr;
    QLabel* lblFzTitle = nullptr;
    QLineEdit* edtFzTitle = nullptr;
    QLabel* lblFzSource = nullptr;
    QLineEdit* edtFzSource = nullptr;
    QLabel* lblFzStorage = nullptr;
    QLineEdit* edtFzStorage = nullptr;
    TRemoteAccessFields* fRemote = nullptr;
    QLabel* lblFzPassword = nullptr;
    TPasswordField* fPassword = nullptr;
    TEncryptionChoice* fEncryption = nullptr;
    // The stored password's place, kept between SetPasswordPlace and the Fill that follows it.
    TPasswordPlace fPasswordPlace = TPasswordPlace::ppNone;
    QLabel* lblFzCompression = nullptr;
    TBoundedSpinBox* spnFzCompression = nullptr;
    QCheckBox* chkFzVerify = nullptr;
    QCheckBox* chkCleanFolder = nullptr;
    QLabel* lblCleanFolder = nullptr;
    QLabel* lblFzDelete = nullptr;
    QRadioButton* rbFzDelRecycle = nullptr;
    QRadioButton* rbFzDelPermanent = nullptr;
    QCheckBox* chkFzSpan = nullptr;
    TBoundedSpinBox* spnFzSpan = nullptr;
    QLabel* lblFzDisks = nullptr;
    QLabel* lblFzDiskSource = nullptr;
    QLabel* lblFzDiskStorage = nullptr;
    TDiskFields* fDisks = nullptr;
    // Subfolders to leave out, one per line, on the items page.
    QPlainTextEdit* memFolderExclude = nullptr;
};
