/*
 * Runs schedule entries on the schedule's clock. Each entry owns a timer whose interval shrinks as
 * its moment nears; on each tick the entry checks whether it is due, fires its action and re-arms.
 * ArmTimer, SelfTimerTick, AdjustTimerInterval and FireAction call one another around the pActive
 * flag, so arming twice is a no-op and re-arming needs ArmTimer(false) first. ComputeNextTime sets
 * the moment of an every-N-minutes entry in epoch milliseconds, and that of a daily entry from its
 * weekday set and its last firing. CreateCron and RemoveCron add entries to and take them from the
 * schedule's owning list, and MakeCronUID draws UIDs that are unique among them.
 */
#include "scheduler/cron_entry.h"

#include "scheduler/schedule.h"
#include "util/stamp_uid.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

// TDateTime counts days, so 0.25 day is 21,600,000 ms.
constexpr qint64 kMsPerDay = 86400000;
// Five minutes: the postponement while the program boots with delayed start.
constexpr qint64 kDelayedStartMs = 300000;
// How far the clock may have been set back for the slots fired before to stand.
constexpr TDateTime kClockSetBackDays = 7;
// A timer event this much later than its interval means the computer slept
// (timers count waking time only) or the clock was moved on.
constexpr qint64 kLateTickMs = 60000;

// dayOfWeek counts from 1 and the enum counts from 0, so 1 maps to drMonday.
TDaysRepeat WeekdayOf(TDateTime date) { return static_cast<TDaysRepeat>(DecodeDateTime(date).dayOfWeek - 1); }

// Rounds to the nearest millisecond; 1.5 days gives 129,600,000.
qint64 DayCountToMs(TDateTime days) { return static_cast<qint64>(std::llround(days * kMsPerDay)); }

} // namespace

// Copies only the fields of the entry's kind. A once-entry gets its moment now; the others keep
// pActionDateTime at 0 until ComputeNextTime runs. An empty weekday set becomes Monday, which
// keeps pDailyRepeat non-empty.
TLumo_Crone::TLumo_Crone(TSchedule& schedule, const QString& uid, const TCroneSettings& nSettings)
    : fSchedule(schedule) {
    SelfTimer = schedule.Clock().MakeTimer([this] { SelfTimerTick(); });
    pUID = uid;
    pSystem = nSettings.System;
    pLastAction = nSettings.LastAction;
    pOnAction = nSettings.NotifyEvent;
    pEnabled = nSettings.Enabled;
    pExpiredCron = nSettings.ExpiredCron;
    pRepeat = nSettings.CronRepeat;
    fCronSender.SenderUID = nSettings.CronSender.SenderUID;
    switch (pRepeat) {
    case TCronRepeat::trOnce: pActionDateTime = nSettings.OnceDateTime; break;
    case TCronRepeat::trEveryTime:
        pRepeatInterval = nSettings.RepeatInterval;
        pRepeatIntervalValue = nSettings.RepeatIntervalValue;
        break;
    case TCronRepeat::trDaily:
        pDaylyRepeatTime = nSettings.DaysRepeatTime;
        pDailyRepeat = DaysRepeatFromText(nSettings.DaysRepeat);
        break;
    case TCronRepeat::trOnConnect:
        pRepeatInterval = nSettings.RepeatInterval;
        pRepeatIntervalValue = nSettings.RepeatIntervalValue;
        break;
    }
    if (pDailyRepeat.IsEmpty())
        pDailyRepeat.Include(TDaysRepeat::drMonday);
}

TLumo_Crone& CreateCron(TSchedule& schedule, const TCroneSettings& nSettings) {
    const QString uid = nSettings.UID.isEmpty() ? MakeCronUID(schedule) : nSettings.UID;
    // The entry is held by pointer, so the returned reference stays valid when the list grows,
    // until RemoveCron erases it.
    std::unique_ptr<TLumo_Crone> entry(new TLumo_Crone(schedule, uid, nSettings));
    TLumo_Crone& ref = *entry;
    schedule.Entries().push_back(std::move(entry));
    return ref;
}

void RemoveCron(TSchedule& schedule, TLumo_Crone& entry) {
    auto& list = schedule.Entries();
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.get() == &entry; });
    if (it == list.end())
        return;
    // Stops the timer and clears pActive. The erase then destroys the entry, so the caller's
    // reference must not be used afterwards.
    entry.ArmTimer(false);
    list.erase(it);
}

void TLumo_Crone::ArmTimer(bool on) {
    if (!on) {
        SelfTimer->Stop();
        pActive = false;
        return;
    }
    // Arming an active entry does nothing, so callers that need a fresh moment call
    // ArmTimer(false) first.
    if (pActive || !pEnabled)
        return;
    // Fired by the drive's mounting, never by the clock.
    if (pRepeat == TCronRepeat::trOnConnect) {
        pActive = true;
        return;
    }
    // A once-entry keeps the moment it was given.
    if (pRepeat == TCronRepeat::trEveryTime || pRepeat == TCronRepeat::trDaily)
        ComputeNextTime();
    pActive = true;
    // Cleared so that AdjustTimerInterval chooses the interval anew for the new moment.
    pDontNeedToCheckTimerInterval = false;
    AdjustTimerInterval();
}

qint64 TLumo_Crone::MsUntilDue() const {
    // The epoch value is used only while it belongs to the current moment. A daily entry resets it
    // to 0, so its distance comes from the day counts: 10.5 against 10.25 gives 21,600,000 ms.
    if (fDueEpochMs != 0 && fDueEpochFor == pActionDateTime)
        return fDueEpochMs - fSchedule.Clock().CurrentDateTime().toMSecsSinceEpoch();
    return DayCountToMs(pActionDateTime) - DayCountToMs(fSchedule.Now());
}

void TLumo_Crone::SelfTimerTick() {
    // A timer that counts only waking time comes late after a sleep; a daily
    // slot slept through fires only as an expired task, and only once.
    const qint64 nowMs = fSchedule.Clock().CurrentDateTime().toMSecsSinceEpoch();
    // Late means more than a minute beyond the interval. With a 30-minute interval, a tick
    // 2,000,000 ms after the last one is late, since that is over 1,860,000.
    const bool late = fTickedAtMs != 0 && nowMs - fTickedAtMs > SelfTimer->IntervalMs() + kLateTickMs;
    fTickedAtMs = nowMs;
    if (late && pRepeat == TCronRepeat::trDaily) {
        // ArmTimer(true) alone returns for an active entry, so the entry is switched off first to
        // make the slot be computed again.
        ArmTimer(false);
        ArmTimer(true);
    }
    if (MsUntilDue() <= 0) {
        const TLumo_GlobalCroneSettings& global = fSchedule.GlobalSettings();
        if (global.DelayedStart && global.NowAppBoot) {
            // 300,000 ms is about 0.00347 of a day. The epoch value moves by the same amount and
            // is tied to the new moment, so MsUntilDue keeps using it.
            pActionDateTime += static_cast<double>(kDelayedStartMs) / kMsPerDay;
            if (fDueEpochMs != 0) {
                fDueEpochMs += kDelayedStartMs;
                fDueEpochFor = pActionDateTime;
            }
            AdjustTimerInterval();
        } else {
            FireAction();
        }
        return;
    }
    // Once the flag is set, the timer keeps its 1 s interval until the entry fires or is armed
    // again.
    if (!pDontNeedToCheckTimerInterval)
        AdjustTimerInterval();
}

void TLumo_Crone::Recheck() {
    // An on-connect entry has no clock moment, and an unarmed entry has nothing to check.
    if (!pActive || pRepeat == TCronRepeat::trOnConnect)
        return;
    if (pRepeat == TCronRepeat::trDaily) {
        ArmTimer(false);
        ArmTimer(true);
        return;
    }
    // A tick at once: a passed moment fires, otherwise the interval is tuned again.
    SelfTimerTick();
}

void TLumo_Crone::AdjustTimerInterval() {
    // Integer division picks the band. 5,400,000 ms (90 min) gives 30-minute ticks and 150,000 ms
    // gives 1-minute ticks. 119,999 ms falls to 10 s, since 119,999/60,000 is 1. 15,000 ms, or a
    // past moment, gives 1 s with no further tuning.
    const qint64 distance = MsUntilDue();
    int interval = 1000;
    if (distance < 0) {
        pDontNeedToCheckTimerInterval = true;
    } else if (distance / 3600000 >= 1) {
        interval = 1800000;
    } else if (distance / 60000 >= 2) {
        interval = 60000;
    } else if (distance / 1000 > 20) {
        interval = 10000;
    } else {
        pDontNeedToCheckTimerInterval = true;
    }
    // Restarting an unchanged timer would push its next tick back each time.
    if (!SelfTimer->IsActive() || SelfTimer->IntervalMs() != interval) {
        SelfTimer->Start(interval);
        // Late-tick detection in SelfTimerTick measures from this start.
        fTickedAtMs = fSchedule.Clock().CurrentDateTime().toMSecsSinceEpoch();
    }
}

void TLumo_Crone::FireAction() {
    // Switching off first stops the timer during the action and lets the ArmTimer(true) below pass
    // its pActive check.
    ArmTimer(false);
    // Recorded before the action, so a daily entry's next slot is sought after this firing.
    pLastAction = fSchedule.Now();
    if (pOnAction)
        pOnAction(fCronSender);
    // A once-entry stays stopped and disabled. An every-N-minutes entry re-arms N minutes from
    // now, a daily entry at its next slot, and an on-connect entry is only marked active.
    if (pRepeat == TCronRepeat::trOnce)
        pEnabled = false;
    else
        ArmTimer(true);
}

void TLumo_Crone::ComputeNextTime() {
    const QDateTime current = fSchedule.Clock().CurrentDateTime();
    const TDateTime now = FromQDateTime(current);
    if (pRepeat == TCronRepeat::trEveryTime) {
        // Counted in real milliseconds: N = 15 puts the moment 900,000 ms ahead. fDueEpochFor ties
        // the two forms together.
        fDueEpochMs = current.toMSecsSinceEpoch() + static_cast<qint64>(pRepeatIntervalValue) * 60000;
        pActionDateTime = FromQDateTime(QDateTime::fromMSecsSinceEpoch(fDueEpochMs));
        fDueEpochFor = pActionDateTime;
        return;
    }
    if (pRepeat != TCronRepeat::trDaily)
        return;
    // Daily slots are wall-clock times, so MsUntilDue uses the day counts for them.
    fDueEpochMs = 0;
    if (pDailyRepeat.IsEmpty())
        pDailyRepeat.Include(TDaysRepeat::drMonday);
    const TDateTime time = TimeOf(pDaylyRepeatTime);
    const auto slotOf = [time](TDateTime day) { return JoinDateTime(DateOf(day), time); };
    // Shortcut for a long silence. trunc makes 7.9 days count as 7, so at least 8 whole days must
    // lie between now and the last firing; fabs counts a firing that far ahead the same way. On a
    // chosen weekday after today's slot, the entry falls due now.
    if (pExpiredCron && pDailyRepeat.Contains(WeekdayOf(now)) && std::trunc(std::fabs(now - pLastAction)) > 7 &&
        now > slotOf(now)) {
        pActionDateTime = now;
        return;
    }
    // A last firing in the future means the clock was set back. Within a
    // week, the slots up to that firing have fired and never fire again; a
    // firing further ahead was made by a clock that was wrong then, and
    // counts as yesterday's, or the entry would stay silent until that day.
    const bool setBack = pLastAction > now;
    const bool firedSlotsStand = setBack && pLastAction - now <= kClockSetBackDays;
    // With no firing yet, the scan starts 8 days back. Expired tasks on then find a passed slot
    // and fall due now; with them off, the first future slot is taken. A set-back clock scans from
    // today; otherwise the scan starts the day after the last firing.
    const TDateTime start = pLastAction == 0 ? now - 9 : setBack ? now - 1 : pLastAction;
    // The loop ends because the weekday set is non-empty. Example: Monday and Thursday at 08:00,
    // last fired Monday, now Tuesday 09:00, expired tasks off: the result is Thursday 08:00.
    for (int d = 1;; ++d) {
        const TDateTime slot = slotOf(start + d);
        if (!pDailyRepeat.Contains(WeekdayOf(slot)))
            continue;
        if (firedSlotsStand && slot <= pLastAction)
            continue;
        const bool past = now > slot;
        if (past && !pExpiredCron)
            continue;
        // A passed slot with expired tasks on means due now, not at the slot.
        pActionDateTime = past ? now : slot;
        return;
    }
}

// UIDs are compared exactly, case included.
QString MakeCronUID(const std::vector<std::unique_ptr<TLumo_Crone>>& entries, const std::function<TDateTime()>& clock,
                    const std::function<int()>& randomDigit) {
    const auto taken = [&](const QString& uid) {
        return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e->pUID == uid; });
    };
    // Entry UIDs are built like profile UIDs, unique among the entries.
    return MakeStampUID(
        QStringLiteral("CRN"), [&](const QString& uid) { return !taken(uid); }, clock, randomDigit);
}

QString MakeCronUID(const TSchedule& schedule) {
    // bounded(10) yields 0 to 9.
    return MakeCronUID(schedule.Entries(), [&schedule] { return schedule.Now(); },
                       [] { return static_cast<int>(QRandomGenerator::global()->bounded(10)); });
}

TCronAction ProfileCronAction(TSchedule& schedule, const QString& profileUID) {
    // The schedule is captured by reference and must outlive the action. The sender is ignored;
    // the profile comes from the captured UID.
    return [&schedule, profileUID](const TCronSender&) { schedule.StartProfile(profileUID); };
}

TCroneSettings ProfileEntrySettings(TSchedule& schedule, const QString& profileUID, TCronRepeat repeat) {
    // The UID stays empty, so CreateCron draws one; times and intervals stay at their defaults of
    // 0.
    TCroneSettings s;
    s.Enabled = true;
    s.System = false;
    s.CronRepeat = repeat;
    s.CronSender.SenderUID = profileUID;
    s.NotifyEvent = ProfileCronAction(schedule, profileUID);
    return s;
}
