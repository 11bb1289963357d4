#pragma once

#include "gui/profiles/profile_page_parts.h"
#include "gui/settings/general_settings.h"
#include "lang/lang_keys.h"
#include "profiles/enums.h"

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
struct TCheckFailure;
class TAppContext;
class TExcludePage;
class TGeneralSettingsPage;
class TProfileKindPage;

// The modal window that creates and edits the profiles of all three kinds and
// shows the general settings page. Up to three page items on the left, the
// chosen page on the right; each kind's pages are one page object, the
// exclusions and the general settings one each. Apply checks the input and
// hands the settings record to the engine's profile command, which stores it.
class TfrmProfile : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProfile(TAppContext& context, QWidget* parent = nullptr);
    ~TfrmProfile() override;

    // Fills the window for the profile with that UID (its kind), or for a new
    // profile of kind nType when uid is empty. False when no such profile.
    bool SetProfile(const QString& uid, TBackupClass nType);
    // Fills the window with the general settings page.
    void SetMainAppSettings(const TGeneralSettingsHooks& hooks = {});
    // What the main window puts into effect after an apply (jump list, tray...).
    void SetHooks(const TGeneralSettingsHooks& hooks) { fHooks = hooks; }

    // Runs the checks and, when they pass, stores; true when stored (and the
    // window closed) or, on the general settings page, applied.
    bool btnApplyFormClick();
    void SetLanguageToForm();

    TAppContext& Context() const { return fContext; }
    // After an apply of a new profile: its UID.
    const QString& CreatedUID() const { return fCreatedUID; }
    bool Modified() const { return fModified; }
    int CurrentPage() const;

    static constexpr int kPasswordPlaceholderLength = TPasswordField::kPlaceholderLength;

    // Close, Escape and the window's close button: asks about unsaved changes.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildWindow();
    void WatchChanges(QWidget* page);
    // Enter in a field of the current page: the next field, or Apply after the last.
    void EnterInPage(QWidget* focus);
    // The pages of the kind being edited; null on the general settings page.
    TProfileKindPage* KindPage() const;

    void ShowItems();
    void ShowPage(int item);
    void SetModified() { fModified = true; }

    bool Refuse(Lng text, int page, QWidget* field, int row = -1);
    // Refuses with the text of a failed check, on the page and at the control of its field.
    bool RefuseCheck(const TCheckFailure& failure);
    bool ApplyProfile();
    bool ApplyMain();

    TAppContext& fContext;
    TGeneralSettingsHooks fHooks;
    QString fCurrentUID; // empty for a new profile
    TBackupClass fCurrentType = TBackupClass::bcNone;
    bool fModified = false;
    bool fApplyError = false;
    bool fNowDropZip = false;
    bool fFilling = false;
    bool fClosingAfterApply = false;
    QString fCreatedUID;

    QListWidget* lstItems = nullptr;
    QStackedWidget* pages = nullptr;
    QLabel* lblPageTitle = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnClose = nullptr;
    TProfileKindPage* fSyncPage = nullptr;
    TProfileKindPage* fZipPage = nullptr;
    TProfileKindPage* fFolderZipPage = nullptr;
    TGeneralSettingsPage* pgMain = nullptr;
    TExcludePage* pgExclude = nullptr;
};
