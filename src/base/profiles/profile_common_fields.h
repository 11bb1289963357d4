#pragma once

#include "ini/ini_document.h"
#include "ini/ini_load_report.h"

class TLumo_BackupProfile;

// The settings every kind of profile keeps besides its own, in the profile's
// settings section; each key stands there only while set, so the sections of
// profiles that never used them stay as they were.
struct TProfileCommonSettings {
    // "Warn when there has been no successful run for N days"; 0 is off.
    int WarnAfterDays = 0;
    // Runs nobody started by hand are skipped on battery.
    bool SkipOnBattery = false;
};

// Reads the common settings of the section; a missing or unreadable key gives
// its default.
// What cannot be taken as stored is told to skipped.
TProfileCommonSettings ReadProfileCommonSettings(const IniDocument& ini, const QString& section,
                                                 const TLoadSkipSink& skipped = {});
// Writes the profile's common settings into the section.
void WriteProfileCommonSettings(IniDocument& ini, const QString& section, const TLumo_BackupProfile& profile);
// Gives the profile the settings read (without a save request).
void ApplyProfileCommonSettings(TLumo_BackupProfile& profile, const TProfileCommonSettings& settings);
