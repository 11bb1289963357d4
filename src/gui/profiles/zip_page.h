/*
 * Declares the archive backup kind of the profile editor, which offers two widgets: one with the
 * archive's settings and one with the list of files and folders it archives. The editor reaches
 * them through SettingsPage and ItemsPage, loads a profile's settings into the widgets with Fill,
 * and collects them back with Read. It reports a profile that was stored through Applied. Every
 * widget pointer starts null, so the page getters return whatever has been built into pgZip and
 * pgZipElements.
 */
#pragma once

#include "gui/profiles/profile_page.h"
#include "gui/profiles/profile_page_parts.h"

class QCheckBox;
class TEncryptionChoice;
class TRemoteAccessFields;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;

// The archive backup pages of the profile editor: its settings and the
// files and folders it archives.
class TZipPage final : public TProfileKindPage {
    Q_OBJECT
public:
    explicit TZipPage(QWidget* window);
    ~TZipPage() override;

    QWidget* SettingsPage() const override { return pgZip; }
    QWidget* ItemsPage() const override { return pgZipElements; }
    // Both captions are returned as language identifiers rather than text, so the caller turns
    // them into text in the current language.
    Lng ItemsCaption() const override { return Lng::lng_SetF_txtZipElements; }
    Lng KindName() const override { return Lng::lng_MF_miNewZip; }
    // A new archive backup keeps the last version count applied in this window.
    TProfileSettings NewSettings() const override;
    void Fill(const TProfileSettings& settings) override;
    TProfileSettings Read() const override;
    TPageField FieldOf(TProfileField field) const override;
    QList<TBoundedSpinBox*> Numbers() const override;
    void Applied(const TProfileSettings& settings) override;
    void SetTexts() override;
    // Only stores the place; the page keeps it in fPasswordPlace for its own later use.
    void SetPasswordPlace(TPasswordPlace place) override { fPasswordPlace = place; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildSettings(QWidget* window);
    // The row counter is passed by reference so that the rows this adds move the caller's next
    // free grid row.
    void BuildVersions(QGridLayout* grid, int& row);
    void BuildFilenameMenu(QWidget* window);
    void SetMenuTexts();
    void BuildElements(QWidget* window);
    void UpdateEnabled();
    void ElementsChanged();
    // Adds one path to the element list, and the result tells the caller whether it did so;
    // AddPaths is the form that takes several paths.
    bool AddPath(const QString& path);
    void AddPaths(const QStringList& paths);
    void AddFolder();
    void AddFiles();
    void EditElement();
    void DeleteElements();
    void InsertPlaceholder(const QString& placeholder);
    void ShowFilenameResult();

    // The last version count applied in this window.
    int fLastVersionsValue = TZip_Settings::kDefaultVersions;

    // These two pointers are the widgets that SettingsPage and ItemsPage hand out.
    QWidget* pgZip = nullptr;
    QWidget* pgZipElements = nullptr;
    QLabel* lblZipTitle = nullptr;
    QLineEdit* edtZipTitle = nullptr;
    QLabel* lblZipFilename = nullptr;
    QLineEdit* edtZipFilename = nullptr;
    QMenu* mnuFilename = nullptr;
    QLabel* lblZipFolder = nullptr;
    QLineEdit* edtZipFolder = nullptr;
    TRemoteAccessFields* fRemote = nullptr;
    QLabel* lblZipPassword = nullptr;
    TPasswordField* fPassword = nullptr;
    TEncryptionChoice* fEncryption = nullptr;
    // Stays ppNone until the editor calls SetPasswordPlace.
    TPasswordPlace fPasswordPlace = TPasswordPlace::ppNone;
    QLabel* lblZipCompression = nullptr;
    TBoundedSpinBox* spnZipCompression = nullptr;
    QCheckBox* chkZipVerify = nullptr;
    QLabel* lblVersions = nullptr;
    QCheckBox* chkUseVersion = nullptr;
    QRadioButton* rbItemsCount = nullptr;
    QRadioButton* rbItemsDays = nullptr;
    TBoundedSpinBox* spnVersions = nullptr;
    QCheckBox* chkZipSpan = nullptr;
    TBoundedSpinBox* spnZipSpan = nullptr;
    QLabel* lblZipDisks = nullptr;
    QLabel* lblZipDiskSource = nullptr;
    QLabel* lblZipDiskStorage = nullptr;
    TDiskFields* fDisks = nullptr;
    QLabel* lblZipDisksHint = nullptr;
    QListWidget* lstZipElements = nullptr;
    QPushButton* btnZipAddFolder = nullptr;
    QPushButton* btnZipAddFiles = nullptr;
    QPushButton* btnZipEdit = nullptr;
    QPushButton* btnZipDelete = nullptr;
};
