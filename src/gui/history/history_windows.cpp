#include "gui/history/history_windows.h"

#include "gui/app/main_window.h"
#include "gui/history/history_window.h"

#include <QPointer>

void InstallHistoryWindow(TfrmMain& window, TAppContext& context) {
    auto shown = std::make_shared<QPointer<THistoryWindow>>();
    QWidget* mainWindow = &window;
    window.Hooks().ShowHistory = [&context, shown, mainWindow](const QString& uid) {
        if (!*shown) {
            // Owned by the main window, but a window of its own.
            *shown = new THistoryWindow(context, uid, mainWindow);
            QRect frame = (*shown)->frameGeometry();
            frame.moveCenter(mainWindow->frameGeometry().center());
            (*shown)->move(frame.topLeft());
        } else {
            (*shown)->ShowProfile(uid);
        }
        THistoryWindow* history = *shown;
        if (history->isMinimized())
            history->showNormal();
        else
            history->show();
        history->raise();
        history->activateWindow();
    };
}
