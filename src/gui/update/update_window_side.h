#pragma once

#include "gui/update/update_popups.h"
#include "update/app_update.h"

#include <QObject>

class TAppContext;
class TfrmMain;

// The update check as the main window offers it: "Check update" and the
// "Update available" link start a visible check, the notices are popups, the
// finish handler records the outcome and shows or hides the link, "Install!"
// closes the window, and closing the window stops any check or download.
// Lives as long as its window (a child of it).
class TUpdateWindowSide : public QObject {
    Q_OBJECT
public:
    TUpdateWindowSide(TfrmMain& window, TAppContext& context);

    TLumo_AppUpdate& Updater() { return fUpdate; }
    // A check with the options as they are now (beta channel, address).
    void CheckNow(bool silent);
    // At start and at the day restart: a silent check when one is due.
    void RunAutomaticRule();

private:
    void OnFinished();

    TfrmMain& fWindow;
    TAppContext& fContext;
    TUpdatePopups fPopups;
    TLumo_AppUpdate fUpdate;
};

// Points the main window's update command, its update link and its shutdown
// at a new update side, and runs the automatic rule of the start.
TUpdateWindowSide* InstallUpdateHooks(TfrmMain& window, TAppContext& context);
