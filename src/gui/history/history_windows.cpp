/*
 * Wires the main window's ShowHistory hook to one History window: the first call builds and
 * centres it, later calls switch it to the asked profile, and every call brings it to the front.
 */
#include "gui/history/history_windows.h"

#include "gui/app/main_window.h"
#include "gui/history/history_window.h"
#include "gui/util/window_helpers.h"

#include <QPointer>

void InstallHistoryWindow(TfrmMain& window, TAppContext& context) {
    // QPointer goes null when the window is deleted, so the next request builds a new one; the
    // shared holder lets every copy of the hook see the same window.
    auto shown = std::make_shared<QPointer<THistoryWindow>>();
    QWidget* mainWindow = &window;
    window.Hooks().ShowHistory = [&context, shown, mainWindow](const QString& uid) {
        if (!*shown) {
            // Owned by the main window, but a window of its own.
            *shown = new THistoryWindow(context, uid, mainWindow);
            CentreOn(*shown, mainWindow);
        } else {
            (*shown)->ShowProfile(uid);
        }
        ShowInFront(*shown);
    };
}
