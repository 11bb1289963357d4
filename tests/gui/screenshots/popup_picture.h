#pragma once

#include <QWidget>

#include <memory>

class TLumoNotificationSettings;

// Sets a popup manager up as the main window does (application name, title
// font two points larger and bold); with titleLabels the title stands inside
// the popup, which is how it shows where no window manager draws captions.
void SetUpShotPopups(TLumoNotificationSettings& manager, bool titleLabels);

// Popups open on the real screen: this waits for them to be drawn and makes
// a picture of the screen's corner where they stand, as a window to photograph.
std::unique_ptr<QWidget> PictureOfPopups(const TLumoNotificationSettings& manager);
