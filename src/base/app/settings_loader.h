#pragma once

#include "ini/ini_document.h"

#include <QString>

class TAppContext;
class TLanguage;
struct TAppPaths;

// Reads the settings file into memory; a missing or unreadable file gives an
// empty document (every loader then keeps its defaults). For what was read
// and why it failed, see ReadSettingsBytes.
IniDocument ReadSettingsFile(const QString& path);

// One kind's profiles from its list section, made in this context's profile
// list, as the start-up load reads them.
void LoadSync(TAppContext& context, const IniDocument& ini);
void LoadZip(TAppContext& context, const IniDocument& ini);
void LoadFolderZip(TAppContext& context, const IniDocument& ini);

// Every profile's script lists, in list order, handed to the profile without a
// save request. An unexpected error ends the loading for the remaining profiles.
void LoadScripts(TAppContext& context, const IniDocument& ini);

// "Main": the global options and the stored profile order.
void LoadSettings(TAppContext& context, const IniDocument& ini);

// The whole start-up load in its fixed order: the options, the language, the
// profiles of each registered kind in registration order (sync, zip, folder
// zip), the scripts, the schedule. A family that meets an error stops there
// and keeps what it has read; the next goes on.
//
// A settings file that cannot be read whole (a read error part-way, a
// folder in its place, no right to read it) is never taken for a shorter or
// empty one: what could be read is loaded for show, the context becomes a
// reader (SetSettingsUnreadable: no save pass, no run) and the reason is
// returned. Empty when the file was read whole or is missing.
//
// Values read otherwise than stored and the profiles and entries left out are
// kept in context.LoadSkips (LoadSkipText words them); the file keeps them.
//
// Schedule entries of profiles that no longer exist are left out, and the
// next save pass of a writer rewrites the schedule without them.
QString LoadAllSettings(TAppContext& context);

// The language the settings file chooses, with nothing else loaded or
// written: what a start says before it holds the data folder.
void ChooseLanguageFromSettings(TLanguage& language, const TAppPaths& paths);
