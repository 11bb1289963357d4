/*
 * Turns the program's arguments into a TMainWindowStart, builds the main window with every group
 * of outside commands installed into its hooks, and performs its first show. CreateMainWindow runs
 * BuildMainWindow and then ShowAtStart, so the window is first shown only after every installer
 * has run.
 */
#include "gui/app/main_window_factory.h"

#include "gui/app/editor_hooks.h"
#include "gui/app/result_windows.h"
#include "gui/app/tray_icon.h"
#include "gui/restore/restore_windows.h"
#include "gui/history/history_windows.h"
#include "gui/update/update_window_side.h"

#include "app/command_line.h"

TMainWindowStart MainWindowStartFromArguments(const QStringList& arguments, bool settingsFileExisted) {
    TMainWindowStart start;
    start.ShowBootSettings = !settingsFileExisted;
    start.StartedByAutorun = IsAutorun(arguments);
    return start;
}

void ShowAtStart(TfrmMain& window, const TMainWindowStart& start) {
    if (!start.StartedByAutorun) {
        window.show();
        return;
    }
    window.Tray()->Show();
    // Shows the window minimised only when no tray icon is available, so an autorun start never
    // leaves the window unreachable.
    if (!window.Tray()->Available())
        window.showMinimized();
}

std::unique_ptr<TfrmMain> BuildMainWindow(TAppContext& context, const TMainWindowStart& start) {
    // The window exists before the installers run because each one sets its commands on this
    // window.
    auto window = std::make_unique<TfrmMain>(context, start);
    InstallEditorHooks(*window, context);
    InstallUpdateHooks(*window, context);
    InstallResultWindows(*window, context);
    InstallRestoreWindows(*window, context);
    InstallHistoryWindow(*window, context);
    return window;
}

std::unique_ptr<TfrmMain> CreateMainWindow(TAppContext& context, const TMainWindowStart& start) {
    std::unique_ptr<TfrmMain> window = BuildMainWindow(context, start);
    ShowAtStart(*window, start);
    return window;
}
