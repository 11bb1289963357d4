/*
 * Builds and drives the main window: a profile list whose model is fed from the engine's events, a
 * status bar of links, the row, settings, new-profile and tray menus, and the tray icon. Menu
 * commands act on the view's selected UIDs. Commands the window cannot carry out itself go through
 * the hook table fHooks, and an unset hook shows a "not available yet" warning popup instead.
 * Whether the window counts as hidden is kept in fMainFormHidden and passed to the task priority
 * on every change. Shutdown runs once, from closing or from the destructor.
 */
#include "gui/app/main_window.h"

#include "app/app_context.h"
#include "app/window_commands.h"
#include "gui/app/about_addresses.h"
#include "gui/app/profile_list_model.h"
#include "gui/app/profile_list_view.h"
#include "gui/app/profile_row_delegate.h"
#include "gui/app/status_bar_links.h"
#include "gui/app/tray_icon.h"
#include "gui/app/window_questions.h"
#include "gui/images/image_list.h"
#include "gui/images/program_images.h"
#include "gui/notify/notifications.h"
#include "gui/ui/program_link_style.h"
#include "gui/ui/standard_dialogs.h"
#include "gui/util/window_helpers.h"
#include "lang/language.h"
#include "profiles/task_texts.h"
#include "util/version.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The first client size the window is given and the smallest it can be made, in pixels.
constexpr int kClientWidth = 780;
constexpr int kClientHeight = 420;
constexpr int kMinWidth = 720;
constexpr int kMinHeight = 380;
// The image index of a warning popup.
constexpr int kWarningImage = 1;

QString Text(Lng key) { return LngText(key); }

// Replaces every "%s" in the language text with value; e.g. a text "Version %s" with value "2.1"
// gives "Version 2.1".
QString WithValue(Lng key, const QString& value) {
    QString text = Text(key);
    return text.replace(QStringLiteral("%s"), value);
}

} // namespace

// Order matters here. The menus are built before the tray icon, which takes the tray menu. They
// are also built before the addresses and texts are set, which touch the actions. Rows are filled
// only once the model, the view and every connection exist.
TfrmMain::TfrmMain(TAppContext& context, TMainWindowStart start, QWidget* parent)
    : QMainWindow(parent), fContext(context), fStart(start) {
    // Tray clicks are refused while the window is being made.
    frmMain_Boot = true;
    // The window counts as hidden until its first show says otherwise.
    fMainFormHidden = true;
    setWindowTitle(QStringLiteral("Norvane Backup"));
    setWindowIcon(ProgramIcon(EProgramImage::ProgramIcon));
    // Cleared before SetAboutAddresses and SetLanguageToForm below; while it is set,
    // SetLanguageToForm returns without setting any text.
    frmMain_Boot = false;

    // The popup manager lives as long as the window unless a test brought its own.
    if (!TLumoNotificationSettings::Current()) {
        // The link style points into the link image list, so both are kept as members and live as
        // long as the popup manager that uses them.
        fNotifications = std::make_unique<TLumoNotificationSettings>();
        fNotifications->SetDefaultFormSize(318, 118, 8);
        fNotifications->fDefaultShowTime = 5;
        fNotifications->pDontUseTitleLabel = true;
        QFont title = font();
        title.setBold(true);
        title.setPointSize(title.pointSize() + 2);
        fNotifications->SetFonts(title, font());
        fNotifications->pAppName = QStringLiteral("Backup");
        fNotificationLinkImages = MakeNotificationLinkImageList();
        fNotificationLinkStyle = std::make_unique<TProgramLinkStyle>(fNotificationLinkImages.get());
        fNotifications->pLinkStyle = fNotificationLinkStyle->Style();
    }
    // The context holds a plain pointer to these questions; the destructor clears it before the
    // object goes.
    fQuestions = std::make_unique<TWindowQuestions>(this);
    fContext.SetQuestions(fQuestions.get());
    // Only an explicit Yes answer lets a deletion go ahead.
    fAskDelete = [this](const QString& title, const QString& text) { return YesNoQuestion(title, text, this) == mrYes; };

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The model takes the engine's event source itself, so the window does not pass row changes on
    // to it.
    fModel = new TProfileListModel(fContext.Events(), this);
    fView = new TProfileListView(central);
    fView->setObjectName(QStringLiteral("vdtProfiles"));
    fDelegate = new TProfileRowDelegate(fView);
    fView->setItemDelegate(fDelegate);
    fView->SetProfileModel(fModel);
    fView->setContextMenuPolicy(Qt::CustomContextMenu);
    fLinks = new TStatusBarLinks(central);
    layout->addWidget(fView, 1);
    layout->addWidget(fLinks);
    setCentralWidget(central);

    BuildMenus();
    // The icon is made with the tray menu, so BuildMenus must have run first.
    fTray = new TTrayIcon(fTrayMenu, this);
    SetAboutAddresses(BuiltInAboutAddresses());
    if (fContext.Options.ShowTrayIcon)
        fTray->Show();
    ApplyStayOnTop();
    SetLanguageToForm();
    resize(kClientWidth, kClientHeight);
    setMinimumSize(kMinWidth, kMinHeight);
    // The size is set before centring, because centring works from the window's current size.
    CentreOnWorkArea();

    // The row's action button and a double click both toggle the profile's run through the same
    // command.
    connect(fView, &TProfileListView::actionButtonClicked, this,
            [this](const QString& uid) { ToggleProfileRun(fContext, uid); });
    connect(fView, &TProfileListView::rowDoubleClicked, this,
            [this](const QString& uid) { ToggleProfileRun(fContext, uid); });
    connect(fView, &TProfileListView::rowsDropped, this, &TfrmMain::OnRowsDropped);
    connect(fView, &TProfileListView::selectionOrderChanged, this, &TfrmMain::UpdateRowMenu);
    connect(fView, &QWidget::customContextMenuRequested, this, &TfrmMain::ShowRowMenu);
    // Any change in row data, such as a profile starting or ending, re-evaluates which commands
    // are enabled.
    connect(fModel, &QAbstractItemModel::dataChanged, this, &TfrmMain::UpdateRowMenu);
    connect(&fContext.Events(), &TEngineEvents::queueStateChanged, this, [this](bool running, int) {
        fTray->SetRunning(running);
        // A worker started while the window is hidden yields from its start.
        if (running && fMainFormHidden)
            ApplyTaskPriority(fContext, true);
        UpdateRowMenu();
    });
    connect(&fContext.Events(), &TEngineEvents::notify, this,
            [](const QString& title, const QString& text, TNotifyKind kind) {
                ShowNotification(title, text, static_cast<int>(kind), -1);
            });
    connect(fTray, &TTrayIcon::clicked, this, &TfrmMain::TrayIconClick);
    // Profiles without a successful run for longer than they warn after are named in the tray's tooltip.
    connect(&fContext.Events(), &TEngineEvents::profileChanged, this, [this](const QString&, const TGL_Profile&) {
        QStringList overdue;
        for (const auto& profile : fContext.Profiles())
            if (profile->OverdueDays() > 0)
                overdue << profile->Title() + QStringLiteral(": ") + OverdueRowText(profile->OverdueDays());
        fTray->SetNotes(overdue);
    });
    // The status bar's links open the same settings and new-profile menus as the rest of the
    // window.
    fLinks->SetMenus(fSettingsMenu, fNewProfileMenu);
    connect(fLinks, &TStatusBarLinks::updateClicked, this, &TfrmMain::CmdCheckUpdate);

    // The starting priority and tray state are read only after the rows exist, from the current
    // hidden flag and the current queue.
    FillList();
    ApplyTaskPriority(fContext, fMainFormHidden);
    fTray->SetRunning(IsQueueRunning(fContext));
    LayoutStatusBar();
    UpdateRowMenu();
}

// After a close, fShutDown makes Shutdown do nothing here. The context's pointer to the questions
// is cleared so that it never outlives them.
TfrmMain::~TfrmMain() {
    Shutdown();
    fContext.SetQuestions(nullptr);
}

// Each action is owned by the window and named, so it can be found by object name; run is called
// on every trigger.
QAction* TfrmMain::NewAction(const char* name, const std::function<void()>& run) {
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, run);
    return action;
}

void TfrmMain::BuildMenus() {
    // The actions are made once and shared by both row menus. Enabling or disabling one therefore
    // changes it in every menu that holds it.
    miRunTask = NewAction("miRunTask", [this] { CmdRun(false); });
    miAnalysis = NewAction("miAnalysis", [this] { CmdRun(true); });
    miStopTask = NewAction("miStopTask", [this] { CmdStop(); });
    miShowResult = NewAction("miShowResult", [this] { CmdShowResult(); });
    miRestore = NewAction("miRestore", [this] { CmdRestore(); });
    miHistory = NewAction("miHistory", [this] { CmdHistory(false); });
    miTrayHistory = NewAction("miTrayHistory", [this] { CmdHistory(true); });
    miEdit = NewAction("miEdit", [this] { CmdEdit(); });
    miScript = NewAction("miScript", [this] { CmdScript(); });
    miDelete = NewAction("miDelete", [this] { CmdDelete(); });
    miCopyUID = NewAction("miCopyUID", [this] { CmdCopyUID(); });
    miShowResult->setShortcut(Qt::Key_F3);
    miEdit->setShortcut(Qt::Key_F2);
    miScript->setShortcut(Qt::Key_F4);
    miCopyUID->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));

    // The menu for a single row; Run is its default entry.
    fRowMenu = new QMenu(this);
    fRowMenu->setObjectName(QStringLiteral("pmRow"));
    fRowMenu->addAction(miRunTask);
    fRowMenu->setDefaultAction(miRunTask);
    fRowMenu->addAction(miAnalysis);
    fRowMenu->addAction(miStopTask);
    fRowMenu->addSeparator();
    fRowMenu->addAction(miShowResult);
    fRowMenu->addAction(miRestore);
    fRowMenu->addAction(miHistory);
    fRowMenu->addSeparator();
    fRowMenu->addAction(miEdit);
    fRowMenu->addAction(miScript);
    fRowMenu->addSeparator();
    fRowMenu->addAction(miDelete);
    fRowMenu->addSeparator();
    fRowMenu->addAction(miCopyUID);

    // The menu for several selected rows. It offers only the commands that loop over the whole
    // selection: run, stop and delete.
    fRowMenuMulti = new QMenu(this);
    fRowMenuMulti->setObjectName(QStringLiteral("pmRowMulti"));
    fRowMenuMulti->addAction(miRunTask);
    fRowMenuMulti->addAction(miStopTask);
    fRowMenuMulti->addSeparator();
    fRowMenuMulti->addAction(miDelete);
    fCurrentRowMenu = fRowMenu;

    miGeneral = NewAction("miGeneral", [this] { CmdGeneralSettings(); });
    miScheduler = NewAction("miScheduler", [this] { CmdScheduler(); });
    // These three go through hooks. When a hook is unset, the action's own text titles the "not
    // available" popup.
    miBackupSettings = NewAction("miBackupSettings", [this] { RunHook(fHooks.BackupSettings, miBackupSettings->text()); });
    miRestoreSettings =
        NewAction("miRestoreSettings", [this] { RunHook(fHooks.RestoreSettings, miRestoreSettings->text()); });
    miResetSettings = NewAction("miResetSettings", [this] { RunHook(fHooks.ResetSettings, miResetSettings->text()); });
    miMinimizeToTray = NewAction("miMinimizeToTray", [this] { MinimizeToTray(); });
    miMinimizeToTray->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    miCheckUpdate = NewAction("miCheckUpdate", [this] { CmdCheckUpdate(); });
    // The version entry only displays text: it has no handler and stays disabled.
    miVersion = NewAction("miVersion", [] {});
    miVersion->setEnabled(false);
    // Makes one handler per entry from a pointer to a member of TAboutAddresses. Each handler
    // reads fAbout at click time, so a later SetAboutAddresses takes effect without rebuilding the
    // actions.
    const auto open = [this](QString TAboutAddresses::*address, bool email) {
        return [this, address, email] {
            const QString url = AboutEntryUrl(fAbout.*address, email);
            if (!url.isEmpty())
                QDesktopServices::openUrl(QUrl(url));
        };
    };
    miSite = NewAction("miSite", open(&TAboutAddresses::Site, false));
    miEmail = NewAction("miEmail", open(&TAboutAddresses::Email, true));
    miGroupVk = NewAction("miGroupVk", open(&TAboutAddresses::GroupVk, false));
    miGroupTelegram = NewAction("miGroupTelegram", open(&TAboutAddresses::GroupTelegram, false));
    miDonate1 = NewAction("miDonate1", open(&TAboutAddresses::Donate1, false));
    miDonate2 = NewAction("miDonate2", open(&TAboutAddresses::Donate2, false));

    fSettingsMenu = new QMenu(this);
    fSettingsMenu->setObjectName(QStringLiteral("pmSettings"));
    fSettingsMenu->setToolTipsVisible(true);
    // Checked each time the menu opens: the update entry is disabled while a check runs, and an
    // unset running query counts as not running.
    connect(fSettingsMenu, &QMenu::aboutToShow, this,
            [this] { miCheckUpdate->setEnabled(!(fHooks.CheckUpdateRunning && fHooks.CheckUpdateRunning())); });
    fSettingsMenu->addAction(miGeneral);
    fSettingsMenu->addAction(miScheduler);
    fSettingsMenu->addSeparator();
    // Submenu titles start empty; SetLanguageToForm sets them.
    fBackupMenu = fSettingsMenu->addMenu(QString());
    fBackupMenu->setObjectName(QStringLiteral("pmBackupRestore"));
    fBackupMenu->addAction(miBackupSettings);
    fBackupMenu->addAction(miRestoreSettings);
    fBackupMenu->addSeparator();
    fBackupMenu->addAction(miResetSettings);
    fSettingsMenu->addSeparator();
    fSettingsMenu->addAction(miMinimizeToTray);
    fSettingsMenu->addSeparator();
    fSettingsMenu->addAction(miCheckUpdate);
    fAboutMenu = fSettingsMenu->addMenu(QString());
    fAboutMenu->setObjectName(QStringLiteral("pmAbout"));
    fAboutMenu->addAction(miVersion);
    fAboutMenu->addSeparator();
    fAboutMenu->addAction(miSite);
    fAboutMenu->addAction(miEmail);
    fAboutMenu->addAction(miGroupVk);
    fAboutMenu->addAction(miGroupTelegram);
    fAboutMenu->addSeparator();
    fAboutMenu->addAction(miDonate1);
    fAboutMenu->addAction(miDonate2);

    miNewSync = NewAction("miNewSync", [this] { CmdNewProfile(TBackupClass::bcSync); });
    miNewZip = NewAction("miNewZip", [this] { CmdNewProfile(TBackupClass::bcZip); });
    miNewFolderZip = NewAction("miNewFolderZip", [this] { CmdNewProfile(TBackupClass::bcFolderZip); });
    fNewProfileMenu = new QMenu(this);
    fNewProfileMenu->setObjectName(QStringLiteral("pmNewProfile"));
    fNewProfileMenu->addAction(miNewSync);
    fNewProfileMenu->addAction(miNewZip);
    fNewProfileMenu->addAction(miNewFolderZip);

    // Show or hide from the tray menu behaves exactly like a click on the icon.
    miShowHideApp = NewAction("miShowHideApp", [this] { TrayIconClick(); });
    miHideAllNotification = NewAction("miHideAllNotification", [] { HideAllNotifies(); });
    miExit = NewAction("miExit", [this] { close(); });
    fTrayMenu = new QMenu(this);
    fTrayMenu->setObjectName(QStringLiteral("pmTray"));
    fTrayMenu->addAction(miShowHideApp);
    fTrayMenu->addSeparator();
    fTrayMenu->addAction(miTrayHistory);
    fTrayRestoreMenu = fTrayMenu->addMenu(QString());
    fTrayRestoreMenu->setObjectName(QStringLiteral("pmTrayRestore"));
    // The restore submenu is rebuilt from the current profiles each time it opens.
    connect(fTrayRestoreMenu, &QMenu::aboutToShow, this, &TfrmMain::FillTrayRestoreMenu);
    fTrayMenu->addAction(miHideAllNotification);
    fTrayMenu->addSeparator();
    fTrayMenu->addAction(miExit);

    // The keys work whether a menu is open or not.
    for (QAction* action : {miShowResult, miEdit, miScript, miCopyUID, miMinimizeToTray}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
}

// Sets every visible text from the current language; while frmMain_Boot is set it does nothing.
void TfrmMain::SetLanguageToForm() {
    if (frmMain_Boot)
        return;
    miRunTask->setText(Text(Lng::lng_MF_miRunTask));
    miAnalysis->setText(Text(Lng::lng_MF_miAnalysis));
    miStopTask->setText(Text(Lng::lng_MF_miStopTask));
    miShowResult->setText(Text(Lng::lng_MF_miShowResult));
    miRestore->setText(Text(Lng::lng_Restore_miRestore));
    miHistory->setText(Text(Lng::lng_History_miHistory));
    // The row menu and the tray menu use the same history text.
    miTrayHistory->setText(Text(Lng::lng_History_miHistory));
    fTrayRestoreMenu->setTitle(Text(Lng::lng_Restore_miRestore));
    miEdit->setText(Text(Lng::lib_lng_btn_Edit));
    miScript->setText(Text(Lng::lng_MF_miScript));
    miDelete->setText(Text(Lng::lib_lng_btn_Delete));
    miCopyUID->setText(Text(Lng::lng_MF_miCopyUID));
    miGeneral->setText(Text(Lng::lng_MF_miGeneral));
    miScheduler->setText(Text(Lng::lng_Scheduler_Title));
    fBackupMenu->setTitle(Text(Lng::lib_lng_RestoreBackup_BackupAndRestore));
    miBackupSettings->setText(Text(Lng::lib_lng_RestoreBackup_DoBackup));
    miRestoreSettings->setText(Text(Lng::lib_lng_RestoreBackup_RestoreSettings));
    miResetSettings->setText(Text(Lng::lib_lng_RestoreBackup_ResetSettings));
    miMinimizeToTray->setText(Text(Lng::lng_MF_miMinimizeToTray));
    // Without a tray the option cannot hide the window; it says so.
    const QString trayNote = fTray && !fTray->Available() ? Text(Lng::lng_MF_TrayUnavailable) : QString();
    // When the tray exists, the tooltip falls back to the entry's own text.
    miMinimizeToTray->setToolTip(trayNote.isEmpty() ? miMinimizeToTray->text() : trayNote);
    miMinimizeToTray->setStatusTip(trayNote);
    miCheckUpdate->setText(Text(Lng::lng_MF_miCheckUpdate));
    fAboutMenu->setTitle(Text(Lng::lng_MF_miAbout));
    // E.g. a version text "Version %s" with caption "2.1" reads "Version 2.1"; the beta text is
    // appended when BetaVersion is set.
    QString version = WithValue(Lng::lng_AboutForm_Version, VersionCaption());
    if (fContext.Options.BetaVersion)
        version += Text(Lng::lng_AboutForm_Beta);
    miVersion->setText(version);
    miSite->setText(Text(Lng::lng_AboutForm_Site));
    miEmail->setText(Text(Lng::lng_AboutForm_Email));
    miGroupVk->setText(Text(Lng::lib_lng_Global_GroupVk));
    miGroupTelegram->setText(Text(Lng::lib_lng_Global_GroupTelegram));
    // A donate entry shows the donate text alone, or adds " · " and the trimmed name when one is
    // given.
    const auto donate = [](const QString& name) {
        return name.trimmed().isEmpty() ? Text(Lng::lng_AboutForm_Donate)
                                        : Text(Lng::lng_AboutForm_Donate) + QStringLiteral(" · ") + name.trimmed();
    };
    miDonate1->setText(donate(fAbout.Donate1Name));
    miDonate2->setText(donate(fAbout.Donate2Name));
    miNewSync->setText(Text(Lng::lng_MF_miNewSync));
    miNewZip->setText(Text(Lng::lng_MF_miNewZip));
    miNewFolderZip->setText(Text(Lng::lng_MF_miNewFolderZip));
    miShowHideApp->setText(Text(Lng::lng_MF_miShowHideApp));
    miHideAllNotification->setText(Text(Lng::lib_lng_Global_HideAllNotification));
    miExit->setText(Text(Lng::lib_lng_btn_Exit));
    fLinks->SetTexts(Text(Lng::lib_lng_btn_Settings), Text(Lng::lng_MF_lnkNewProfile),
                     Text(Lng::lng_MF_lnkUpdateAvailable));
}

// The window keeps its own copy, which the open handlers read later.
void TfrmMain::SetAboutAddresses(const TAboutAddresses& addresses) {
    fAbout = addresses;
    // An entry without an address would open nothing: it is not shown. The
    // menu folds the separators that have nothing left between them.
    const std::pair<QAction*, const QString*> entries[] = {
        {miSite, &fAbout.Site},       {miEmail, &fAbout.Email},     {miGroupVk, &fAbout.GroupVk},
        {miGroupTelegram, &fAbout.GroupTelegram}, {miDonate1, &fAbout.Donate1}, {miDonate2, &fAbout.Donate2}};
    for (const auto& [action, address] : entries)
        action->setVisible(!address->trimmed().isEmpty());
    // The texts are set again because the donate entries take their names from the addresses.
    SetLanguageToForm();
}

// A language change reaches both the window's own texts and every profile row's texts.
void TfrmMain::ApplyLanguageChange() {
    SetLanguageToForm();
    fContext.RefreshAllProfileTexts();
}

void TfrmMain::ApplyStayOnTop() { SetStaysOnTop(fContext.Options.StayOnTop); }

// Returns early when the flag already matches, so the window is neither hidden nor shown for no
// change.
void TfrmMain::SetStaysOnTop(bool onTop) {
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing a flag hides a shown window.
    if (wasVisible)
        show();
}

void TfrmMain::LayoutStatusBar() {
    fLinks->SetUpdateVisible(fContext.Options.UpdateAvailable);
    fLinks->SetMaximized(isMaximized());
}

void TfrmMain::CentreOnWorkArea() {
    // No larger than the free area first (a small screen, a large scale),
    // then centred on it with the frame counted.
    KeepInsideWorkArea(this);
    const QRect area = WorkAreaOf(this);
    // The frame margins are added to the client size so that the outer frame is centred, not only
    // the client area. FitFrameIntoArea then pulls the frame back inside the area.
    QRect frame(pos(), size().grownBy(FrameMarginsOf(this)));
    frame.moveCenter(area.center());
    move(FitFrameIntoArea(frame, area).topLeft());
}

void TfrmMain::FillList() {
    // The stored order first, then every other profile in load order.
    for (const QString& uid : fContext.DisplayOrderUIDs())
        if (const std::optional<TGL_Profile> row = ProfileRow(fContext, uid))
            fModel->AppendRow(*row);
}

// Appends the new row at the end and stores the new order, so FillList later finds the profile in
// that place.
void TfrmMain::AddProfileRow(const QString& uid) {
    if (uid.isEmpty())
        return;
    if (const std::optional<TGL_Profile> row = ProfileRow(fContext, uid)) {
        fModel->AppendRow(*row);
        SetRowOrder(fContext, fModel->UIDs());
    }
}

QStringList TfrmMain::ProfileUIDs() const { return fModel->UIDs(); }

// Empty when no row or several rows are selected; commands built on it then do nothing.
QString TfrmMain::SingleSelectedUID() const {
    const QStringList selected = fView->SelectedUIDs();
    return selected.size() == 1 ? selected.first() : QString();
}

// Both the menu choice and the enabled state follow the first selected row only. E.g. with a
// running profile first and an idle one second, Run, Edit, Script and Delete are off and Stop is
// on.
void TfrmMain::UpdateRowMenu() {
    const QStringList selected = fView->SelectedUIDs();
    fCurrentRowMenu = selected.size() > 1 ? fRowMenuMulti : fRowMenu;
    const QString first = selected.isEmpty() ? QString() : selected.first();
    const std::optional<TGL_Profile> row = first.isEmpty() ? std::nullopt : ProfileRow(fContext, first);
    const bool any = row.has_value();
    const bool idle = any && IsProfileIdle(fContext, first);
    // Profiles of the bcZip class have no result to show or analyse.
    const bool hasResult = any && row->tClass != TBackupClass::bcZip;
    miRunTask->setEnabled(idle);
    miEdit->setEnabled(idle);
    miScript->setEnabled(idle);
    miDelete->setEnabled(idle);
    miStopTask->setEnabled(any && !idle);
    miAnalysis->setEnabled(hasResult);
    miShowResult->setEnabled(hasResult);
    miRestore->setEnabled(any);
    miHistory->setEnabled(any);
    miCopyUID->setEnabled(any);
}

// The state is refreshed just before the popup; pos is in the viewport's coordinates.
void TfrmMain::ShowRowMenu(const QPoint& pos) {
    UpdateRowMenu();
    fCurrentRowMenu->popup(fView->viewport()->mapToGlobal(pos));
}

// The "&" mnemonic markers are removed from the action text, which is used as the popup's title.
void TfrmMain::NotAvailableYet(const QString& command) {
    QString title = command;
    title.remove(QLatin1Char('&'));
    ShowNotification(title, Text(Lng::lng_MF_NotAvailableYet), kWarningImage, -1);
}

void TfrmMain::RunHook(const std::function<void()>& hook, const QString& command) {
    if (hook)
        hook();
    else
        NotAvailableYet(command);
}

// Each selected profile is run in the order the view gives. The menu state is refreshed
// afterwards, since a run changes which commands apply.
void TfrmMain::CmdRun(bool onlyScan) {
    for (const QString& uid : fView->SelectedUIDs())
        RunProfile(fContext, uid, onlyScan);
    UpdateRowMenu();
}

void TfrmMain::CmdStop() {
    for (const QString& uid : fView->SelectedUIDs())
        AbortProfile(fContext, uid);
    UpdateRowMenu();
}

// With allProfiles, an empty UID is passed on for the tray's entry; otherwise exactly one selected
// row is needed.
void TfrmMain::CmdHistory(bool allProfiles) {
    const QString uid = allProfiles ? QString() : SingleSelectedUID();
    if (!allProfiles && uid.isEmpty())
        return;
    if (fHooks.ShowHistory)
        fHooks.ShowHistory(uid);
    else
        NotAvailableYet(miHistory->text());
}

void TfrmMain::CmdShowResult() {
    const QString uid = SingleSelectedUID();
    const std::optional<TGL_Profile> row = ProfileRow(fContext, uid);
    // Nothing happens with no single selection, an unknown UID, or a bcZip profile.
    if (!row || row->tClass == TBackupClass::bcZip)
        return;
    if (fHooks.ShowResult)
        fHooks.ShowResult(uid);
    else
        NotAvailableYet(miShowResult->text());
}

void TfrmMain::CmdRestore() { RestoreProfile(SingleSelectedUID()); }

// Lists the profiles in the stored display order. Each handler captures its UID by value, so it
// still names that profile later.
void TfrmMain::FillTrayRestoreMenu() {
    fTrayRestoreMenu->clear();
    for (const QString& uid : fContext.DisplayOrderUIDs())
        if (const std::optional<TGL_Profile> row = ProfileRow(fContext, uid)) {
            QAction* entry = fTrayRestoreMenu->addAction(row->txtTitle, this, [this, uid] { RestoreProfile(uid); });
            entry->setObjectName(QStringLiteral("miTrayRestore_") + uid);
        }
}

// A UID without a profile row, the empty one included, opens nothing.
void TfrmMain::RestoreProfile(const QString& uid) {
    if (!ProfileRow(fContext, uid))
        return;
    if (fHooks.ShowRestore)
        fHooks.ShowRestore(uid);
    else
        NotAvailableYet(miRestore->text());
}

void TfrmMain::CmdEdit() {
    const QString uid = SingleSelectedUID();
    if (!ProfileRow(fContext, uid))
        return;
    if (fHooks.EditProfile)
        fHooks.EditProfile(uid);
    else
        NotAvailableYet(miEdit->text());
}

void TfrmMain::CmdScript() {
    const QString uid = SingleSelectedUID();
    // Only a single idle selection opens the script editor.
    if (!IsProfileIdle(fContext, uid))
        return;
    if (fHooks.EditScript)
        fHooks.EditScript(uid);
    else
        NotAvailableYet(miScript->text());
}

void TfrmMain::CmdDelete() {
    const QStringList selected = fView->SelectedUIDs();
    if (selected.isEmpty())
        return;
    // One question covers the whole selection; nothing is deleted unless the answer is Yes.
    if (!fAskDelete(Text(Lng::lib_lng_Dlg_Title_DeleteConfirm), Text(Lng::lng_Dialog_ConfirmDeleteText)))
        return;
    // Each deleted profile's row goes with the engine's removal event.
    DeleteIdleProfiles(fContext, selected);
    UpdateRowMenu();
}

void TfrmMain::CmdCopyUID() {
    const QString uid = SingleSelectedUID();
    if (!uid.isEmpty() && ProfileRow(fContext, uid))
        QGuiApplication::clipboard()->setText(uid);
}

// Without the hook, the entry for the requested class titles the popup. Any class other than
// bcSync and bcZip maps to miNewFolderZip.
void TfrmMain::CmdNewProfile(TBackupClass kind) {
    if (fHooks.NewProfile) {
        fHooks.NewProfile(kind);
        return;
    }
    const QAction* item = kind == TBackupClass::bcSync ? miNewSync : kind == TBackupClass::bcZip ? miNewZip : miNewFolderZip;
    NotAvailableYet(item->text());
}

void TfrmMain::CmdGeneralSettings() {
    if (!fHooks.GeneralSettings) {
        NotAvailableYet(miGeneral->text());
        return;
    }
    // The language and its local flag are noted before the dialog, so texts are redone only when
    // one of them changed. Stay-on-top is applied again in any case.
    const QString language = fContext.Options.Language;
    const bool local = fContext.Options.LanguageLocal;
    fHooks.GeneralSettings();
    ApplyStayOnTop();
    if (fContext.Options.Language != language || fContext.Options.LanguageLocal != local)
        ApplyLanguageChange();
}

void TfrmMain::CmdScheduler() {
    // With no profiles a warning is shown, but the scheduler still opens.
    if (fModel->rowCount() == 0)
        ShowNotification(Text(Lng::lib_lng_Dlg_Title_Warning), Text(Lng::lng_Dialog_NoProfilesForScheduler),
                         kWarningImage, -1);
    if (!fHooks.Scheduler) {
        NotAvailableYet(miScheduler->text());
        return;
    }
    // The scheduler takes the window's stay-on-top state; the window steps back
    // meanwhile. The option itself stays: a save pass may run while it is open.
    const bool onTop = fContext.Options.StayOnTop;
    if (onTop)
        SetStaysOnTop(false);
    fHooks.Scheduler();
    if (onTop)
        ApplyStayOnTop();
}

void TfrmMain::CmdCheckUpdate() {
    // A second request while a check runs is ignored.
    if (fHooks.CheckUpdateRunning && fHooks.CheckUpdateRunning())
        return;
    RunHook(fHooks.CheckUpdate, miCheckUpdate->text());
}

void TfrmMain::OnRowsDropped(const QStringList& moved, const QString& target, bool after) {
    // The order is stored only when the model reports that rows actually moved.
    if (fModel->MoveRows(moved, target, after))
        SetRowOrder(fContext, fModel->UIDs());
}

// The priority is applied on every call; hiddenChanged is emitted only when the state flips.
void TfrmMain::SetHidden(bool hidden) {
    const bool changed = hidden != fMainFormHidden;
    fMainFormHidden = hidden;
    ApplyTaskPriority(fContext, hidden);
    if (changed)
        emit hiddenChanged(hidden);
}

// A minimised window is restored and any other is shown; it is then raised and activated.
void TfrmMain::BringToFront() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    // Briefly on top so that it comes in front of other windows.
    if (!fContext.Options.StayOnTop) {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        show();
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        show();
    }
}

void TfrmMain::MinimizeToTray() {
    // The icon is shown even when the option is off, so the hidden window can be brought back from
    // it.
    fTray->Show();
    // The window counts as hidden whether it goes to the tray or is minimised.
    SetHidden(true);
    if (fTray->Available()) {
        hide();
        return;
    }
    // Without a tray a hidden window could never be brought back: the taskbar keeps it.
    ShowNotification(miMinimizeToTray->text().remove(QLatin1Char('&')), Text(Lng::lng_MF_TrayUnavailable),
                     kWarningImage, -1);
    showMinimized();
}

// Toggles the window. With ShowTrayIcon off, a click always brings the window up and hides the
// icon. Otherwise a shown, non-minimised window goes to the tray, or to the taskbar without one,
// and any other window comes to the front. Ignored while frmMain_Boot is set.
void TfrmMain::TrayIconClick() {
    if (frmMain_Boot)
        return;
    const bool showing = isVisible() && !isMinimized();
    if (!fContext.Options.ShowTrayIcon) {
        fTray->Hide();
        BringToFront();
        SetHidden(false);
        return;
    }
    if (showing) {
        if (fTray->Available()) {
            hide();
        } else {
            showMinimized();
        }
        SetHidden(true);
        return;
    }
    BringToFront();
    SetHidden(false);
}

// Returns true when the window was brought to the front; returns false when it was hidden or is
// still being built.
bool TfrmMain::ShowOnLaterStart() {
    if (frmMain_Boot)
        return false;
    // Only a window the user is looking at is hidden, and only when a tray
    // icon is there to bring it back; a window behind another program's,
    // minimised or hidden comes to the front instead.
    const bool inFront = isVisible() && !isMinimized() && isActiveWindow();
    // Hiding needs a working tray and an icon that is already visible or is set to be shown.
    if (inFront && fTray->Available() && (fContext.Options.ShowTrayIcon || fTray->IsVisible())) {
        hide();
        SetHidden(true);
        return false;
    }
    if (!fContext.Options.ShowTrayIcon)
        fTray->Hide();
    BringToFront();
    SetHidden(false);
    return true;
}

// Only the first show sets the hidden state and opens the boot settings. The settings call is
// queued, so the window finishes showing before the dialog opens.
void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (fFirstShowDone)
        return;
    fFirstShowDone = true;
    if (!isMinimized())
        SetHidden(false);
    if (fStart.ShowBootSettings)
        QMetaObject::invokeMethod(this, [this] { CmdGeneralSettings(); }, Qt::QueuedConnection);
}

void TfrmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // The status bar's layout follows the maximised state.
    fLinks->SetMaximized(isMaximized());
    // A window minimised to the taskbar counts as hidden for the priority.
    if (isVisible())
        SetHidden(isMinimized());
}

// Shutdown runs before the close is accepted and closed() is emitted.
void TfrmMain::closeEvent(QCloseEvent* event) {
    Shutdown();
    event->accept();
    emit closed();
}

// Runs at most once: fShutDown blocks a second call, such as the destructor's after a close.
// Update work is stopped before the engine shuts down. The engine shuts down through the hook when
// one is set, or through ShutdownEngine otherwise. Popups are hidden before the window's own
// manager is destroyed.
void TfrmMain::Shutdown() {
    if (fShutDown)
        return;
    fShutDown = true;
    if (fHooks.StopUpdates)
        fHooks.StopUpdates();
    if (fHooks.ShutdownEngine)
        fHooks.ShutdownEngine();
    else
        ShutdownEngine(fContext);
    fTray->Hide();
    HideAllNotifies();
    // Only a manager the window made itself is destroyed; one a test brought stays alive.
    if (fNotifications)
        fNotifications->NowDestroy();
}
