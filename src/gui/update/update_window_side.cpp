/*
 * Connects the program-update object to the main window. The constructor configures the object
 * from the options and wires its finish and install callbacks. CheckNow and RunAutomaticRule start
 * checks. InstallUpdateHooks creates the side and points the window's hooks at it. The side is a
 * QObject child of the window, so the window's destruction deletes it.
 */
#include "gui/update/update_window_side.h"

#include "app/app_context.h"
#include "gui/app/main_window.h"
#include "scheduler/schedule.h"
#include "update/program_update.h"

TUpdateWindowSide::TUpdateWindowSide(TfrmMain& window, TAppContext& context)
    : QObject(&window), fWindow(window), fContext(context), fUpdate(fPopups, this) {
    SetUpProgramUpdate(fUpdate, fContext.Options);
    fUpdate.FOnFinished = [this] { OnFinished(); };
    // Closing runs from the event loop: the popup's link has finished by then.
    fUpdate.FOnInstallStarted = [this] {
        QMetaObject::invokeMethod(&fWindow, [this] { fWindow.close(); }, Qt::QueuedConnection);
    };
}

void TUpdateWindowSide::CheckNow(bool silent) {
    // A check that is already running is left alone rather than restarted.
    if (fUpdate.FActive)
        return;
    // The options may have changed since the start (general settings, a restore).
    SetUpProgramUpdate(fUpdate, fContext.Options);
    fUpdate.CheckVersion(silent);
}

void TUpdateWindowSide::RunAutomaticRule() {
    if (AutoUpdateCheckDue(fContext.Options, fContext.Schedule().Now()))
        CheckNow(true);
}

void TUpdateWindowSide::OnFinished() {
    if (RecordUpdateOutcome(fUpdate, fContext.Options, fContext.Saver(), fContext.Schedule().Now()))
        fWindow.LayoutStatusBar();
}

TUpdateWindowSide* InstallUpdateHooks(TfrmMain& window, TAppContext& context) {
    // Parented to the window in the constructor, so this raw pointer needs no delete.
    auto* side = new TUpdateWindowSide(window, context);
    TMainWindowHooks& hooks = window.Hooks();
    hooks.CheckUpdate = [side] { side->CheckNow(false); };
    hooks.CheckUpdateRunning = [side] { return side->Updater().FActive; };
    hooks.StopUpdates = [side] { side->Updater().AbortAll(); };
    hooks.AutoUpdateCheck = [side] { side->RunAutomaticRule(); };
    side->RunAutomaticRule();
    return side;
}
