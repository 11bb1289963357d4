#pragma once

#include <QString>

#include <memory>

// Desktop notifications through the session bus's
// org.freedesktop.Notifications (the bus the environment names). Nothing
// happens when there is no bus or no notification service: the run's record
// and the journal still tell. Main thread.
class TDesktopNotifier {
public:
    virtual ~TDesktopNotifier() = default;
    // critical: the notification stays until the user closes it.
    virtual void Notify(const QString& title, const QString& text, bool critical);
    // Serves the main thread until every notification sent has been answered
    // or waitMs has passed: for a program that ends right after sending.
    void WaitForAnswers(int waitMs);

private:
    std::shared_ptr<int> fPending = std::make_shared<int>(0);
};
