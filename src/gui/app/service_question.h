#pragma once

#include <QString>

class QWidget;
class TDataFolderLock;

// The desktop program started while the command-line tool's serve holds the
// data folder: instead of ending without a word, it says so and lets the
// user choose between the window and the service.

enum class TServiceChoice { Leave, Stop };

class tfm_MessageBox;

// Puts the question's text and buttons (Leave it, Stop service) in a box.
void FillServiceQuestion(tfm_MessageBox& box, const QString& dataFolder);

// The question in the program's message box; the safe answer (leave the
// service running) has the focus, and closing the box leaves it too.
TServiceChoice AskAboutRunningService(const QString& dataFolder, QWidget* parent = nullptr);

// The whole take-over: asks, and on Stop has the service close (its runs end
// as Stop ends them) and waits up to waitMs for the data folder's lock. True
// once this program holds the lock; false when the user left the service
// running, or it did not let go (the user is told why).
bool TakeOverFromService(TDataFolderLock& lock, const QString& dataFolder, int waitMs = 120000);
