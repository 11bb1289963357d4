#pragma once

class TAppContext;
class TfrmMain;

// Points the main window's profile, script, general-settings, scheduler and
// settings-archive commands at the profile editor, the script editor, the
// scheduler window and the settings commands.
void InstallEditorHooks(TfrmMain& window, TAppContext& context);
