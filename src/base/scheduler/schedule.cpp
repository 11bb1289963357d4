/*
 * Holds the schedule's entries together with the clock whose timers drive them, the boot flags and
 * the profile hooks the owner supplies. BeginBoot marks the program as booting, and StartBootTimer
 * clears that mark after kBootPeriodMs. SetClock rebuilds each entry's timer on a new clock.
 * Resume and DriveMounted walk the entries and make them fire while allowing for actions that
 * change the list. The profile queries pass straight to the hooks and answer empty, or do nothing,
 * when a hook is unset.
 */
#include "scheduler/schedule.h"

#include "scheduler/cron_entry.h"
#include "scheduler/schedule_clock.h"

#include <algorithm>

TSchedule::TSchedule(TScheduleHooks hooks)
    : fHooks(std::move(hooks)), fClock(std::make_shared<TSystemScheduleClock>()) {}

TSchedule::~TSchedule() {
    // The entries' timers belong to the clock: they go first.
    fEntries.clear();
    fBootTimer.reset();
}

void TSchedule::SetClock(std::shared_ptr<IScheduleClock> clock) {
    // A null clock falls back to a new system clock, so fClock is never null and Now and Clock can
    // dereference it.
    if (!clock)
        clock = std::make_shared<TSystemScheduleClock>();
    for (const auto& entry : fEntries) {
        entry->ArmTimer(false);
        // The lambda captures the raw entry pointer; the timer is stored in the entry itself, so
        // the entry outlives the timer that calls it.
        TLumo_Crone* raw = entry.get();
        entry->SelfTimer = clock->MakeTimer([raw] { raw->SelfTimerTick(); });
    }
    // The boot timer came from the old clock, so it is dropped here; the boot period only runs
    // again after another StartBootTimer.
    fBootTimer.reset();
    fClock = std::move(clock);
}

TDateTime TSchedule::Now() const { return FromQDateTime(fClock->CurrentDateTime()); }

void TSchedule::BeginBoot(bool delayedStart) {
    fGlobal.DelayedStart = delayedStart;
    fGlobal.NowAppBoot = true;
}

void TSchedule::StartBootTimer() {
    // The tick clears the booting mark and stops the timer, so NowAppBoot holds for kBootPeriodMs
    // (5000 ms) after this call.
    fBootTimer = fClock->MakeTimer([this] {
        fGlobal.NowAppBoot = false;
        fBootTimer->Stop();
    });
    fBootTimer->Start(kBootPeriodMs);
}

void TSchedule::ArmAll(bool on) {
    for (const auto& entry : fEntries)
        entry->ArmTimer(on);
}

void TSchedule::Resume() {
    // By UID: a firing's action may add or remove entries (the day restart does).
    QStringList uids;
    for (const auto& entry : fEntries)
        uids << entry->pUID;
    // Each UID is looked up again before its recheck, so an entry removed by an earlier firing is
    // skipped, and an entry added during the pass is not rechecked in it.
    for (const QString& uid : uids) {
        const auto it = std::find_if(fEntries.begin(), fEntries.end(), [&](const auto& e) { return e->pUID == uid; });
        if (it != fEntries.end())
            (*it)->Recheck();
    }
}

void TSchedule::DriveMounted(const QString& mountPoint) {
    QString point = mountPoint;
    // Trailing slashes are dropped, so "/media/usb/" and "/media/usb" match the same folders; "/"
    // becomes empty and the method returns.
    while (point.endsWith(QLatin1Char('/')))
        point.chop(1);
    if (point.isEmpty() || !fHooks.StorageFolders)
        return;
    // A folder counts when it equals the mount point or lies below it at a slash, so "/media/usb2"
    // is not on "/media/usb".
    const auto onDrive = [&point](const QString& folder) {
        return folder == point || folder.startsWith(point + QLatin1Char('/'));
    };
    const TDateTime now = Now();
    std::vector<TLumo_Crone*> due;
    for (const auto& entry : fEntries) {
        if (entry->pRepeat != TCronRepeat::trOnConnect || !entry->pEnabled || !entry->pActive)
            continue;
        const QStringList folders = fHooks.StorageFolders(entry->SenderUID());
        if (std::none_of(folders.begin(), folders.end(), onDrive))
            continue;
        // The difference of two TDateTime values is scaled by 1440 to minutes; for example, an
        // action 10 minutes ago with a least interval of 30 gives 10 < 30, and the entry is
        // skipped.
        const double minutesSince = (now - entry->pLastAction) * 1440.0;
        // The interval is not applied when it is 0, when the entry never fired (pLastAction 0), or
        // when the last action lies ahead of now (negative minutes).
        if (entry->pRepeatIntervalValue > 0 && entry->pLastAction != 0 && minutesSince >= 0 &&
            minutesSince < entry->pRepeatIntervalValue)
            continue;
        due.push_back(entry.get());
    }
    // Fired after the walk: an action may change the list.
    for (TLumo_Crone* entry : due)
        if (std::any_of(fEntries.begin(), fEntries.end(), [entry](const auto& e) { return e.get() == entry; }))
            entry->FireAction();
}

bool TSchedule::HasEnabledEntryFor(const QString& profileUID) const {
    return std::any_of(fEntries.begin(), fEntries.end(),
                       [&](const auto& entry) { return entry->pEnabled && entry->SenderUID() == profileUID; });
}

void TSchedule::RemoveEntriesOf(const QString& profileUID) {
    // Walks backwards so that a removal does not shift the indexes still to visit.
    for (auto i = fEntries.size(); i-- > 0;)
        if (fEntries[i]->SenderUID() == profileUID)
            RemoveCron(*this, *fEntries[i]);
}

QString TSchedule::StoredProfileUID(const QString& uid) const {
    return fHooks.StoredProfileUID ? fHooks.StoredProfileUID(uid) : QString();
}

QStringList TSchedule::ProfileUIDs() const { return fHooks.ProfileUIDs ? fHooks.ProfileUIDs() : QStringList(); }

void TSchedule::StartProfile(const QString& uid) const {
    if (fHooks.StartProfile)
        fHooks.StartProfile(uid);
}
