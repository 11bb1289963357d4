/*
 * Turns the schedule's user entries into editable value records and applies an edited working copy
 * back to the schedule. CronEntryValuesOf and UserEntryEditsOf read entries into TCronEntryEdit
 * records whose Read snapshot marks them as untouched. ReplaceUserEntries keeps the entries behind
 * untouched edits and removes every other user entry. It then creates new entries from touched
 * edits through SettingsOf and sorts the list into the copy's order. System entries are never
 * removed here and keep their relative order at the front.
 */
#include "scheduler/schedule_edit.h"

#include "scheduler/cron_entry.h"
#include "scheduler/schedule.h"
#include "util/text_format.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace {

constexpr int kMinInterval = 1;
constexpr int kMaxInterval = 1440;
constexpr int kDefaultInterval = 15;

// Only user entries match, so a system entry with the same UID is never returned; null when none
// matches.
TLumo_Crone* UserEntryWithUID(const TSchedule& schedule, const QString& uid) {
    for (const auto& entry : schedule.Entries())
        if (!entry->pSystem && entry->pUID == uid)
            return entry.get();
    return nullptr;
}

bool Holds(const std::vector<TLumo_Crone*>& entries, const TLumo_Crone* entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

TCroneSettings SettingsOf(const TCronEntryEdit& edit, const QString& profileUID, TSchedule& schedule) {
    const TCronEntryValues& v = edit.Values;
    TCroneSettings s = ProfileEntrySettings(schedule, profileUID, v.Repeat);
    s.Enabled = v.Enabled;
    s.DaysRepeat = DaysRepeatToText(v.Days);
    s.DaysRepeatTime = TimeToMinute(v.DailyTime);
    // A drive entry keeps its least interval in the same field as the every-N-minutes interval,
    // and the unit is always minutes.
    s.RepeatIntervalValue = v.Repeat == TCronRepeat::trOnConnect ? v.LeastInterval : v.Interval;
    s.RepeatInterval = TRepeatInterval::riMinute;
    s.OnceDateTime = DateTimeToMinute(v.Moment);
    s.ExpiredCron = v.Expired;
    // A LastAction of 0 makes the new entry count as never fired, so a drive entry's least
    // interval does not hold back its first run.
    s.LastAction = 0;
    return s;
}

} // namespace

TCronEntryValues CronEntryValuesOf(const TLumo_Crone& entry) {
    TCronEntryValues v;
    v.Enabled = entry.pEnabled;
    v.Expired = entry.pExpiredCron;
    v.Repeat = entry.pRepeat;
    v.Days = entry.pDailyRepeat;
    v.DailyTime = entry.pDaylyRepeatTime;
    // Only an every-N-minutes entry holds an interval; the others show what a
    // new entry starts with, should the user make them one.
    const bool onConnect = entry.pRepeat == TCronRepeat::trOnConnect;
    // For example, a once-entry holding 0 shows an Interval of 15, and a drive entry always shows
    // 15 here because its field holds the least interval instead.
    v.Interval = onConnect ? kDefaultInterval
                           : ClampOrDefault(entry.pRepeatIntervalValue, kMinInterval, kMaxInterval, kDefaultInterval);
    v.LeastInterval = onConnect ? ClampOrDefault(entry.pRepeatIntervalValue, 0, kMaxInterval, 0) : 0;
    v.Moment = entry.pActionDateTime;
    return v;
}

std::vector<TCronEntryEdit> UserEntryEditsOf(const TSchedule& schedule, const QString& profileUID) {
    std::vector<TCronEntryEdit> edits;
    if (profileUID.isEmpty())
        return edits;
    for (const auto& entry : schedule.Entries()) {
        if (entry->pSystem || entry->SenderUID() != profileUID)
            continue;
        TCronEntryEdit edit;
        edit.EntryUID = entry->pUID;
        edit.ProfileUID = profileUID;
        edit.Values = CronEntryValuesOf(*entry);
        edit.Read = edit.Values;
        edits.push_back(std::move(edit));
    }
    return edits;
}

bool ReplaceUserEntries(TSchedule& schedule, const std::vector<TCronEntryEdit>& edits) {
    // The entries that stay: untouched, still there, their profile still there.
    std::vector<TLumo_Crone*> kept;
    for (const TCronEntryEdit& edit : edits) {
        if (edit.Touched())
            continue;
        TLumo_Crone* entry = UserEntryWithUID(schedule, edit.EntryUID);
        // Holds stops two edits with the same UID from keeping one entry twice; an entry whose
        // profile is gone is not kept and is removed below.
        if (entry && schedule.ProfileExists(entry->SenderUID()) && !Holds(kept, entry))
            kept.push_back(entry);
    }

    bool changed = false;
    auto& list = schedule.Entries();
    // Backwards, so that removals do not shift the indexes ahead; this removes every user entry
    // not kept, including entries no edit names.
    for (auto i = list.size(); i-- > 0;) {
        TLumo_Crone* entry = list[i].get();
        if (!entry->pSystem && !Holds(kept, entry)) {
            RemoveCron(schedule, *entry);
            changed = true;
        }
    }

    // What each edit stands for, in the copy's order.
    std::vector<TLumo_Crone*> order;
    for (const TCronEntryEdit& edit : edits) {
        if (!edit.Touched()) {
            // The lookup runs after the removals, so an entry that was not kept is found nowhere
            // and its edit makes nothing.
            if (TLumo_Crone* entry = UserEntryWithUID(schedule, edit.EntryUID);
                entry && !Holds(order, entry))
                order.push_back(entry);
            continue;
        }
        // The edit's UID is turned into the profile's stored spelling, because UIDs compare
        // without letter case; an empty answer means the profile is gone.
        const QString profileUID = schedule.StoredProfileUID(edit.ProfileUID);
        if (profileUID.isEmpty())
            continue;
        TLumo_Crone& entry = CreateCron(schedule, SettingsOf(edit, profileUID, schedule));
        entry.ArmTimer(entry.pEnabled);
        order.push_back(&entry);
        changed = true;
    }
    // Without a removal or a creation the list is left as it was, even when the copy put untouched
    // entries in another order.
    if (!changed)
        return false;

    // System entries first, as they were, then the user entries in the copy's order.
    QHash<const TLumo_Crone*, qsizetype> place;
    for (qsizetype i = 0; i < static_cast<qsizetype>(order.size()); ++i)
        place.insert(order[static_cast<size_t>(i)], i);
    std::stable_sort(list.begin(), list.end(), [&place](const auto& a, const auto& b) {
        // Every system entry ranks -1, so stable_sort keeps them first in their former order; user
        // entries rank by their place in order, so an order of [B, A] puts B before A.
        const qsizetype pa = a->pSystem ? -1 : place.value(a.get(), -1);
        const qsizetype pb = b->pSystem ? -1 : place.value(b.get(), -1);
        return pa < pb;
    });
    return true;
}
