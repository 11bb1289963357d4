/*
 * Loads schedule entries from an INI document and writes them back. CronList maps each entry UID
 * to a profile UID, and each entry's settings sit in a section named by that UID.
 * TScheduleSectionNames decides which names may be such sections, so profile and fixed sections
 * are never touched. LoadCrons walks CronList in order, finds the profile, reads the section
 * through ReadCronSettings and ReadInterval, and makes the entry with CreateCron; entries it
 * cannot load are kept in the schedule. WriteCronList erases the old entry sections and rebuilds
 * the list, writing each section through WriteCronEntry.
 */
#include "scheduler/cron_persistence.h"

#include "ini/ini_values.h"
#include "scheduler/cron_entry.h"
#include "scheduler/schedule.h"
#include "util/stamp_uid.h"

#include <algorithm>
#include <exception>

namespace {

const QString kCronList = QStringLiteral("CronList");
const QString kRepeat = QStringLiteral("Repeat");
const QString kIntervalValue = QStringLiteral("IntervalValue");
const QString kDateTime = QStringLiteral("DateTime");
const QString kExpired = QStringLiteral("Expired");
const QString kEnabled = QStringLiteral("Enabled");
const QString kLastAction = QStringLiteral("LastAction");
const QString kDaysRepeat = QStringLiteral("DaysRepeat");
const QString kDaysRepeatTime = QStringLiteral("DaysRepeatTime");

// An every-N-minutes interval runs from a minute to a day; an on-connect entry's range starts at 0
// instead.
constexpr int kMinIntervalMinutes = 1;
constexpr int kMaxIntervalMinutes = 1440;

} // namespace

// The lengths are kept so that Allows tests one prefix per distinct UID length, not one per
// profile.
TScheduleSectionNames::TScheduleSectionNames(const TSchedule& schedule) {
    for (const QString& uid : schedule.ProfileUIDs()) {
        fProfileUIDs.insert(uid.toLower());
        fUIDLengths.insert(uid.size());
    }
}

bool TScheduleSectionNames::Allows(const QString& name) const {
    // Whitespace-only names count as blank, so every allowed name is non-empty, which LoadCrons
    // relies on.
    if (name.trimmed().isEmpty())
        return false;
    if (IsFixedSectionName(name))
        return false;
    // Every section of a profile starts with its UID.
    const QString folded = name.toLower();
    // A case-insensitive prefix test. With UIDs of length 21, a 25-character name is refused when
    // its first 21 characters, lower-cased, are a profile's UID.
    for (const qsizetype length : fUIDLengths)
        if (length <= folded.size() && fProfileUIDs.contains(folded.left(length)))
            return false;
    return true;
}

bool IsScheduleSectionName(const QString& name, const TSchedule& schedule) {
    // Builds the sets on every call; loops over many names should use the class.
    return TScheduleSectionNames(schedule).Allows(name);
}

// The interval in minutes in its range; a number outside it takes the nearest
// end, which is reported.
int ReadInterval(const IniDocument& ini, const QString& section, int fallback, int low, int high,
                 const TLoadSkipSink& skipped) {
    const int value = IniReadInteger(ini, section, kIntervalValue, fallback);
    // A missing key is not reported; the fallback is used, clamped into the range.
    if (!ini.HasKey(section, kIntervalValue))
        return std::clamp(value, low, high);
    // A value that is not an integer is reported as taking the clamped fallback.
    if (!IniValueIsInteger(ini, section, kIntervalValue, true))
        ReportSkip(skipped, {TLoadSkipKind::lsNotANumber, section, kIntervalValue, ini.Value(section, kIntervalValue),
                             {}, QString::number(std::clamp(fallback, low, high))});
    else if (value < low || value > high)
        ReportSkip(skipped, {TLoadSkipKind::lsClamped, section, kIntervalValue, ini.Value(section, kIntervalValue),
                             QStringLiteral("%1..%2").arg(low).arg(high), QString::number(std::clamp(value, low, high))});
    // Out-of-range example: 2000 against 1..1440 is reported with "1..1440" and returned as 1440,
    // and 0 becomes 1.
    return std::clamp(value, low, high);
}

TCroneSettings ReadCronSettings(const IniDocument& ini, const QString& entryUID, const QString& profileUID,
                                const TLoadSkipSink& skipped) {
    // Stored entries are always user entries. System is false whatever the section holds, and the
    // profile UID comes from CronList, not from the section.
    TCroneSettings s;
    s.UID = entryUID;
    s.CronSender.SenderUID = profileUID;
    s.System = false;
    s.LastAction = IniReadReportedDateTime(ini, entryUID, kLastAction, skipped);
    // Any result other than 1, 2 or 3 becomes a once-entry through the default branch.
    switch (IniReadChoice(ini, entryUID, kRepeat, {0, 1, 2, 3}, 0, skipped)) {
    case 1: s.CronRepeat = TCronRepeat::trEveryTime; break;
    case 2: s.CronRepeat = TCronRepeat::trDaily; break;
    case 3: s.CronRepeat = TCronRepeat::trOnConnect; break;
    default: s.CronRepeat = TCronRepeat::trOnce; break;
    }
    // Both default to true.
    s.ExpiredCron = IniReadBool(ini, entryUID, kExpired, true);
    s.Enabled = IniReadBool(ini, entryUID, kEnabled, true);
    switch (s.CronRepeat) {
    case TCronRepeat::trOnce: s.OnceDateTime = IniReadReportedDateTime(ini, entryUID, kDateTime, skipped); break;
    case TCronRepeat::trEveryTime:
        s.RepeatInterval = TRepeatInterval::riMinute;
        s.RepeatIntervalValue =
            ReadInterval(ini, entryUID, kMinIntervalMinutes, kMinIntervalMinutes, kMaxIntervalMinutes, skipped);
        break;
    case TCronRepeat::trDaily:
        // Weekday text that chooses no day ends up as Monday in the entry's constructor.
        s.DaysRepeat = IniReadString(ini, entryUID, kDaysRepeat);
        s.DaysRepeatTime = Text6ToTime(IniReadString(ini, entryUID, kDaysRepeatTime, QStringLiteral("0")));
        break;
    case TCronRepeat::trOnConnect:
        // The least interval between two runs: 0 (none) to a day.
        s.RepeatInterval = TRepeatInterval::riMinute;
        s.RepeatIntervalValue = ReadInterval(ini, entryUID, 0, 0, kMaxIntervalMinutes, skipped);
        break;
    }
    return s;
}

bool LoadCrons(TSchedule& schedule, const IniDocument& ini, const TLoadSkipSink& skipped,
               const std::function<bool(const QString& profileUID)>& profileLeftOut) {
    // Set only for keys whose profile is gone.
    bool orphans = false;
    const TScheduleSectionNames sectionNames(schedule);
    QSet<QString> made;
    // Seeded with the entries already in the schedule, so a key naming one of them is refused
    // rather than made twice. The test is exact, not case-folded.
    for (const auto& entry : schedule.Entries())
        made.insert(entry->pUID);
    const auto entries = ini.Values(kCronList);
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [key, profileUID] = entries[i];
        // Empty when the value names no profile in the store; otherwise it is the UID as the store
        // keeps it, which the entry and its action use.
        const QString storedUID = schedule.StoredProfileUID(profileUID);
        // A profile left out of loading is neither an orphan nor reported here.
        if (storedUID.isEmpty() && profileLeftOut && profileLeftOut(profileUID)) {
            // Reported with its profile; kept for when the file is mended.
            if (sectionNames.Allows(key))
                schedule.KeepUnloadedEntry(key, profileUID);
            continue;
        }
        if (storedUID.isEmpty()) {
            orphans = true;
            ReportSkip(skipped, {TLoadSkipKind::lsOrphanEntry, key, {}, {}, {}, profileUID});
            continue;
        }
        // A key naming another family's section, or an entry already made,
        // is not an entry of its own; the next schedule write drops it.
        if (!sectionNames.Allows(key) || made.contains(key)) {
            ReportSkip(skipped, {TLoadSkipKind::lsNameNotUsable, kCronList, key, {}, {}, {}});
            continue;
        }
        try {
            TCroneSettings settings = ReadCronSettings(ini, key, storedUID, skipped);
            settings.NotifyEvent = ProfileCronAction(schedule, storedUID);
            // The entry's UID is the key: Allows has refused blank keys, so CreateCron draws no
            // new one. The timer is not started.
            made.insert(CreateCron(schedule, settings).pUID);
        } catch (const std::exception&) {
            // The entries made so far stay; the rest of the schedule is not loaded.
            for (size_t rest = i; rest < entries.size(); ++rest) {
                // The failing key is among those reported, and each report names it as the cause.
                // Allowed keys not made yet are kept for the next write.
                const auto& [restKey, restProfile] = entries[rest];
                ReportSkip(skipped, {TLoadSkipKind::lsNotLoadedAfterError, restKey, {}, {}, {}, key});
                if (sectionNames.Allows(restKey) && !made.contains(restKey))
                    schedule.KeepUnloadedEntry(restKey, restProfile);
            }
            // Only std::exception is caught; anything else leaves LoadCrons.
            break;
        }
    }
    return orphans;
}

void WriteCronEntry(IniDocument& ini, const TLumo_Crone& entry) {
    const QString& section = entry.pUID;
    const bool everyTime = entry.pRepeat == TCronRepeat::trEveryTime;
    const bool daily = entry.pRepeat == TCronRepeat::trDaily;
    // A section left from elsewhere would keep its own key order.
    if (ini.HasSection(section))
        ini.EraseSection(section);
    // The TCronRepeat ordinal, which ReadCronSettings maps back.
    IniWriteInteger(ini, section, kRepeat, static_cast<int>(entry.pRepeat));
    const bool onConnect = entry.pRepeat == TCronRepeat::trOnConnect;
    // Only every-N-minutes and on-connect entries have an interval; the others store 0.
    IniWriteInteger(ini, section, kIntervalValue, everyTime || onConnect ? entry.pRepeatIntervalValue : 0);
    // Written for every kind, though only a once-entry reads it back.
    IniWriteDateTime(ini, section, kDateTime, entry.pActionDateTime);
    IniWriteBool(ini, section, kExpired, entry.pExpiredCron);
    IniWriteBool(ini, section, kEnabled, entry.pEnabled);
    IniWriteDateTime(ini, section, kLastAction, entry.pLastAction);
    // Kinds other than daily store Monday alone, whatever their set holds.
    TDaysRepeatSet mondayOnly;
    mondayOnly.Include(TDaysRepeat::drMonday);
    ini.SetValue(section, kDaysRepeat, DaysRepeatToText(daily ? entry.pDailyRepeat : mondayOnly));
    ini.SetValue(section, kDaysRepeatTime, TimeToText6(entry.pDaylyRepeatTime));
}

void WriteCronList(IniDocument& ini, const TSchedule& schedule) {
    const TScheduleSectionNames sectionNames(schedule);
    QSet<QString> kept;
    // Lower-cased so that the test below ignores case.
    for (const auto& [entryUID, profileUID] : schedule.UnloadedEntries())
        kept.insert(entryUID.toLower());
    // Each section the old list names is erased unless its name is refused by Allows, the section
    // is missing, or it belongs to an entry kept unloaded. Then the list itself is erased.
    if (ini.HasSection(kCronList)) {
        for (const QString& key : ini.Keys(kCronList))
            if (sectionNames.Allows(key) && ini.HasSection(key) && !kept.contains(key.toLower()))
                ini.EraseSection(key);
        ini.EraseSection(kCronList);
    }
    // Kept entries come first in the new list, then the loaded ones in schedule order.
    for (const auto& [entryUID, profileUID] : schedule.UnloadedEntries())
        ini.SetValue(kCronList, entryUID, profileUID);
    for (const auto& entry : schedule.Entries()) {
        // Entries of deleted profiles are left out here, which drops the keys that LoadCrons
        // reported as orphans.
        if (entry->pSystem || entry->SenderUID().isEmpty() || !schedule.ProfileExists(entry->SenderUID()))
            continue;
        // A UID that names a refused section is left out rather than overwriting that section.
        if (!sectionNames.Allows(entry->pUID))
            continue;
        ini.SetValue(kCronList, entry->pUID, entry->SenderUID());
        WriteCronEntry(ini, *entry);
    }
}
