#pragma once

#include "app/desktop_notifier.h"
#include "history/run_record.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TAppContext;
class IScheduleTimer;

// Failures nobody watched reach the user without nagging: an unattended run
// (schedule, serve, command line, another instance) that ends with errors, is
// held back or finds its drive missing alerts once per profile and cause,
// until a run of that profile succeeds; a profile whose "warn after N days"
// is set and that has had no successful run for longer is marked on its row
// and alerted once a day. Alerts go to the desktop's notification service,
// or, while the desktop program's window is shown, to its own popups.
// Needs the context's run history (StartHistory). Main thread.
class TRunAlerts : public QObject {
    Q_OBJECT
public:
    struct THooks {
        // True while the desktop program's main window is shown.
        std::function<bool()> WindowShown;
        // The window's own popup, used instead while it is shown.
        std::function<void(const QString& title, const QString& text, bool critical)> Popup;
        // A resident program watches for overdue profiles; a one-off run
        // (the tool's run, started again and again by cron) does not, so
        // that "once a day" holds.
        bool WatchOverdue = true;
    };
    TRunAlerts(TAppContext& context, THooks hooks, std::unique_ptr<TDesktopNotifier> notifier = nullptr);
    ~TRunAlerts() override;

    // How often the overdue warnings are looked at, in the schedule's time.
    static constexpr int kOverdueCheckMs = 10 * 60 * 1000;
    // Looks at every profile's last success now (also done at start and
    // every kOverdueCheckMs): marks rows and alerts once a day.
    void CheckOverdue();
    // For a program that ends after its runs: the alerts of every run stored
    // so far are sent and answered (or waitMs has passed).
    void Deliver(int waitMs);

private:
    void OnRunStored(const TRunRecordPtr& run, bool sameCauseBefore);
    void Alert(const QString& title, const QString& text, bool critical);

    TAppContext& fContext;
    THooks fHooks;
    std::unique_ptr<TDesktopNotifier> fNotifier;
    std::unique_ptr<IScheduleTimer> fTimer;
    // The day each overdue profile was last alerted.
    QHash<QString, QDate> fOverdueAlerted;
};
