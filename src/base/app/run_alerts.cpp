/*
 * Turns stored runs and overdue checks into alerts. The constructor subscribes to the history's
 * RunStored and, when WatchOverdue is set, starts a schedule-clock timer plus one check posted to
 * the event loop. OnRunStored clears the overdue state on a real success and alerts an unattended
 * failure only when the same cause has not come before. CheckOverdue recomputes each profile's
 * overdue days and alerts at most once per calendar day per profile, with fOverdueAlerted as its
 * memory. Alert picks the window's popup or the desktop notifier.
 */
#include "app/run_alerts.h"

#include "app/app_context.h"
#include "app/run_history.h"
#include "lang/language.h"
#include "profiles/task_texts.h"
#include "scheduler/schedule.h"
#include "scheduler/schedule_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>

namespace {

// Held back and drive missing have their own wording; every other alerted result falls to the
// errors text.
Lng CauseText(TRunResult result) {
    switch (result) {
    case TRunResult::rrHeldBack: return Lng::lng_History_AlertHeldBack;
    case TRunResult::rrDriveMissing: return Lng::lng_History_AlertDriveMissing;
    default: break;
    }
    return Lng::lng_History_AlertErrors;
}

} // namespace

// Without a notifier passed in, a default one is made, so fNotifier is never null; without a
// history, no run alerts ever fire.
TRunAlerts::TRunAlerts(TAppContext& context, THooks hooks, std::unique_ptr<TDesktopNotifier> notifier)
    : fContext(context), fHooks(std::move(hooks)),
      fNotifier(notifier ? std::move(notifier) : std::make_unique<TDesktopNotifier>()) {
    if (TRunHistory* history = context.History())
        connect(history, &TRunHistory::RunStored, this,
                [this](const TRunRecordPtr& run, bool sameCauseBefore) { OnRunStored(run, sameCauseBefore); });
    if (!fHooks.WatchOverdue)
        return;
    // The timer runs on the schedule's clock, not wall time.
    fTimer = context.Schedule().Clock().MakeTimer([this] { CheckOverdue(); });
    fTimer->Start(kOverdueCheckMs);
    // And once as soon as the program is up.
    QTimer::singleShot(0, this, [this] { CheckOverdue(); });
}

TRunAlerts::~TRunAlerts() = default;

void TRunAlerts::Deliver(int waitMs) {
    // The deadline starts before the flush so the whole call is bounded: waitMs 3000 and a 1000 ms
    // flush leave about 2000 ms for answers, and the max keeps the rest from going negative.
    QDeadlineTimer deadline(waitMs);
    if (TRunHistory* history = fContext.History())
        history->Flush(waitMs);
    // What the writer posted (RunStored) arrives, then its notifications are answered.
    QCoreApplication::processEvents();
    fNotifier->WaitForAnswers(static_cast<int>(std::max<qint64>(0, deadline.remainingTime())));
}

void TRunAlerts::Alert(const QString& title, const QString& text, bool critical) {
    // The popup is used only when WindowShown is set and returns true and Popup is set; otherwise
    // the desktop notifier takes it.
    if (fHooks.WindowShown && fHooks.WindowShown() && fHooks.Popup)
        fHooks.Popup(title, text, critical);
    else
        fNotifier->Notify(title, text, critical);
}

void TRunAlerts::OnRunStored(const TRunRecordPtr& run, bool sameCauseBefore) {
    // An analysis-only success clears nothing. Removing the profile from fOverdueAlerted lets it
    // be alerted again the same day if it falls overdue once more.
    if (run->Result == TRunResult::rrSuccess && !run->AnalysisOnly) {
        // A success ends what was overdue.
        if (TLumo_BackupProfile* profile = fContext.FindProfileByUID(run->ProfileUID))
            profile->SetOverdueDays(0);
        fOverdueAlerted.remove(run->ProfileUID);
        return;
    }
    // A repeated failure with sameCauseBefore stays quiet, so each cause alerts once until a
    // success.
    if (run->AnalysisOnly || !IsUnattended(run->Starter) || !IsAlerted(run->Result) || sameCauseBefore)
        return;
    QString text = LngText(CauseText(run->Result));
    if (!run->ErrorText.isEmpty())
        text += QLatin1Char(' ') + run->ErrorText;
    // Only rrErrors is critical; held back and drive missing are not.
    Alert(FillPlaceholder(LngText(Lng::lng_History_AlertTitle), QLatin1StringView("%s"), run->Title), text,
          run->Result == TRunResult::rrErrors);
}

void TRunAlerts::CheckOverdue() {
    TRunHistory* history = fContext.History();
    if (!history)
        return;
    const QDateTime now = fContext.Schedule().Clock().CurrentDateTime();
    for (const auto& profile : fContext.Profiles()) {
        const int warnAfter = profile->WarnAfterDays();
        int overdue = 0;
        // With warnAfter 3 and a last success 4.5 days ago, 4.5 days exceed 3, so overdue becomes
        // 4 (truncated). Exactly 3 days is not overdue, because the test is strict.
        if (warnAfter > 0) {
            const QDateTime last = history->LastSuccess(profile->UID());
            // A profile without any success on record is not judged: nothing says since when.
            if (last.isValid() && last.msecsTo(now) > qint64(warnAfter) * 86400000)
                overdue = static_cast<int>(last.msecsTo(now) / 86400000);
        }
        // Every check rewrites the row's overdue days, 0 included, so turning the warning off also
        // clears the mark.
        profile->SetOverdueDays(overdue);
        if (overdue == 0) {
            fOverdueAlerted.remove(profile->UID());
            continue;
        }
        // Keyed by the date of now: a profile alerted at 23:50 is alerted again at the first check
        // after midnight.
        if (fOverdueAlerted.value(profile->UID()) == now.date())
            continue;
        fOverdueAlerted.insert(profile->UID(), now.date());
        Alert(FillPlaceholder(LngText(Lng::lng_History_OverdueTitle), QLatin1StringView("%s"), profile->Title()),
              FillPlaceholder(LngText(Lng::lng_History_Overdue), QLatin1StringView("%s"), QString::number(overdue)),
              false);
    }
}
