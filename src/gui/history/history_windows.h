#pragma once

class TAppContext;
class TfrmMain;

// Points the main window's "Run history" (row menu and tray) at one History
// window, made when first asked for and kept until the main window goes;
// asking again shows it in front with the profile asked for.
void InstallHistoryWindow(TfrmMain& window, TAppContext& context);
