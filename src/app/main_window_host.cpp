/*
 * Adapts the main window to the desktop-window interface that the start and the resident engine
 * use. Create builds the window, forwards its hidden-state signal to OnHiddenChanged and quits the
 * event loop, queued, once the window has closed. Show does the start's own first show once.
 * BringToFront, TrayIconClick and ShowOnLaterStart also count as that first show, so a later Show
 * only raises the window. Every method except IsShown, AutoUpdateCheck and AddProfileRows assumes
 * Create has run.
 */
#include "main_window_host.h"

#include "gui/app/tray_icon.h"

#include <QApplication>

TMainWindowHost::TMainWindowHost(TMainWindowStart start) : fStart(start) {}

TMainWindowHost::~TMainWindowHost() = default;

void TMainWindowHost::Create(TAppContext& context) {
    fWindow = BuildMainWindow(context, fStart);
    // The window is the connection's context object, so the forwarding ends with the window;
    // OnHiddenChanged may be unset.
    QObject::connect(fWindow.get(), &TfrmMain::hiddenChanged, fWindow.get(), [this](bool hidden) {
        if (OnHiddenChanged)
            OnHiddenChanged(hidden);
    });
    // The window's close has run its shutdown steps; the resident engine's
    // own follow once the event loop has ended.
    QObject::connect(fWindow.get(), &TfrmMain::closed, qApp, &QApplication::quit, Qt::QueuedConnection);
}

void TMainWindowHost::Show() {
    // Only the first call uses the start's mode (an autorun start shows the tray icon only); every
    // later call just raises the window.
    if (!fFirstShowDone) {
        fFirstShowDone = true;
        ShowAtStart(*fWindow, fStart);
        return;
    }
    fWindow->BringToFront();
}

void TMainWindowHost::HideToTray() { fWindow->MinimizeToTray(); }

void TMainWindowHost::BringToFront() {
    fFirstShowDone = true;
    fWindow->BringToFront();
}

void TMainWindowHost::Close() { fWindow->close(); }

bool TMainWindowHost::IsShown() const { return fWindow && !fWindow->MainFormHidden(); }

// Any open modal widget of the application counts as an open editor.
bool TMainWindowHost::EditorOpen() const { return QApplication::activeModalWidget() != nullptr; }

bool TMainWindowHost::TrayIconClick() {
    fFirstShowDone = true;
    const bool wasHidden = fWindow->MainFormHidden();
    fWindow->TrayIconClick();
    // True only when the click turned a hidden window visible; a visible window hidden by the
    // click gives false.
    return wasHidden && !fWindow->MainFormHidden();
}

bool TMainWindowHost::ShowOnLaterStart() {
    fFirstShowDone = true;
    return fWindow->ShowOnLaterStart();
}

void TMainWindowHost::SetTrayAnimation(bool running) { fWindow->Tray()->SetRunning(running); }

void TMainWindowHost::AutoUpdateCheck() {
    if (fWindow && fWindow->Hooks().AutoUpdateCheck)
        fWindow->Hooks().AutoUpdateCheck();
}

void TMainWindowHost::AddProfileRows(const QStringList& uids) {
    if (!fWindow)
        return;
    for (const QString& uid : uids)
        fWindow->AddProfileRow(uid);
}
