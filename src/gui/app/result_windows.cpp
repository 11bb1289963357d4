/*
 * Keeps at most one result window per profile UID. Make builds a sync or folder archiving window
 * according to the profile's class, and a map owns each window once it is made. Show wires a new
 * window's history and restore requests to the TOtherWindows callbacks and then brings it to the
 * front. The profile removal event drops and deletes the profile's window. InstallResultWindows
 * parents this object to the main window and points the main window's ShowResult hook at Show.
 */
#include "gui/app/result_windows.h"

#include "app/app_context.h"
#include "app/window_commands.h"
#include "gui/app/main_window.h"
#include "gui/folderzip/folderzip_result_window.h"
#include "gui/sync/sync_result_window.h"
#include "gui/ui/result_window_base.h"
#include "gui/util/window_helpers.h"

// With the main window as parent, this object, and with it the map of windows, goes when the main
// window is deleted.
TResultWindows::TResultWindows(TAppContext& context, QWidget* mainWindow, TOtherWindows others)
    : QObject(mainWindow), fContext(context), fMainWindow(mainWindow), fOthers(std::move(others)) {
    connect(&context.Events(), &TEngineEvents::profileAboutToBeRemoved, this, &TResultWindows::ProfileGoes);
}

TResultWindows::~TResultWindows() = default;

// An unknown UID gives null, and so do the zip and none classes, so Show does nothing for them.
std::unique_ptr<QWidget> TResultWindows::Make(const QString& uid) const {
    const std::optional<TGL_Profile> row = ProfileRow(fContext, uid);
    if (!row)
        return nullptr;
    switch (row->tClass) {
    case TBackupClass::bcSync: return std::make_unique<TfrmSyncResult>(fContext, uid);
    case TBackupClass::bcFolderZip: return std::make_unique<TfrmFolderZipResult>(fContext, uid);
    case TBackupClass::bcZip:
    case TBackupClass::bcNone: break;
    }
    return nullptr;
}

void TResultWindows::Show(const QString& uid) {
    // A window made earlier is reused as it is; only a missing one is made, centred and wired.
    auto found = fWindows.find(uid);
    if (found == fWindows.end()) {
        std::unique_ptr<QWidget> made = Make(uid);
        if (!made)
            return;
        CentreOn(made.get(), fMainWindow);
        // Only windows derived from TResultWindowBase have these signals. Each callback is checked
        // when it is asked for, since TOtherWindows defaults to empty functions.
        if (auto* result = qobject_cast<TResultWindowBase*>(made.get())) {
            connect(result, &TResultWindowBase::HistoryRequested, this, [this](const QString& asked) {
                if (fOthers.ShowHistory)
                    fOthers.ShowHistory(asked);
            });
            connect(result, &TResultWindowBase::RestoreRequested, this, [this](const QString& asked) {
                if (fOthers.ShowRestore)
                    fOthers.ShowRestore(asked);
            });
        }
        // The iterator to the new entry lets the shared line below show it.
        found = fWindows.emplace(uid, std::move(made)).first;
    }
    ShowInFront(found->second.get());
}

QWidget* TResultWindows::WindowOf(const QString& uid) const {
    const auto found = fWindows.find(uid);
    return found == fWindows.end() ? nullptr : found->second.get();
}

void TResultWindows::ProfileGoes(const QString& uid) {
    const auto found = fWindows.find(uid);
    if (found == fWindows.end())
        return;
    // The window still hears that its links go, then it goes itself.
    found->second.release()->deleteLater();
    // release() comes before erase, so the unique_ptr no longer owns the window and erasing the
    // entry does not delete it at once.
    fWindows.erase(found);
}

// The lambdas hold the main window by reference and the hook holds a raw pointer to this object;
// both live as long as the main window, which is this object's parent.
void InstallResultWindows(TfrmMain& window, TAppContext& context) {
    // The hooks are looked up when asked: the History and Restore windows may be installed later.
    auto* windows = new TResultWindows(context, &window,
                                       {[&window](const QString& uid) {
                                            if (window.Hooks().ShowHistory)
                                                window.Hooks().ShowHistory(uid);
                                        },
                                        [&window](const QString& uid) {
                                            if (window.Hooks().ShowRestore)
                                                window.Hooks().ShowRestore(uid);
                                        }});
    windows->setObjectName(QStringLiteral("resultWindows"));
    window.Hooks().ShowResult = [windows](const QString& uid) { windows->Show(uid); };
}
