#pragma once

#include "profiles/enums.h"

#include <QString>

#include <functional>

// The commands of the main window whose windows live elsewhere. The program
// and the tests set them all in one place (BuildMainWindow); a window made
// without them answers an empty one with the popup "not available yet" rather
// than hiding the command.
struct TMainWindowHooks {
    // A new profile of the kind; the editor calls TfrmMain::AddProfileRow when it saved one.
    std::function<void(TBackupClass kind)> NewProfile;
    std::function<void(const QString& uid)> EditProfile;
    std::function<void(const QString& uid)> EditScript;
    std::function<void(const QString& uid)> ShowResult;
    // The Restore window of the profile.
    std::function<void(const QString& uid)> ShowRestore;
    // The run history window, of one profile (uid) or of all (empty).
    std::function<void(const QString& uid)> ShowHistory;
    // Modal; the main window applies StayOnTop (and a changed language) afterwards.
    std::function<void()> GeneralSettings;
    std::function<void()> Scheduler;
    std::function<void()> BackupSettings;
    std::function<void()> RestoreSettings;
    std::function<void()> ResetSettings;
    // A visible update check; CheckUpdateRunning tells whether one runs now.
    std::function<void()> CheckUpdate;
    std::function<bool()> CheckUpdateRunning;
    // The silent check of the start and the day restart, when one is due.
    std::function<void()> AutoUpdateCheck;
    // Stops every update check or download at shutdown.
    std::function<void()> StopUpdates;
    // The engine's part of closing; empty: ShutdownEngine. The resident
    // program puts its own here, which also closes its instance channel.
    std::function<void()> ShutdownEngine;
};
