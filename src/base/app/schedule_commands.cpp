/*
 * Connects the scheduler window to the context's schedule. ScheduledProfiles builds one row per
 * profile with its user entries. ApplyScheduleEdits writes the window's working copy back and
 * posts a cron save only when ReplaceUserEntries reports a change.
 */
#include "app/schedule_commands.h"

#include "app/app_context.h"
#include "scheduler/schedule.h"
#include "settings/save_settings.h"

std::vector<TScheduledProfile> ScheduledProfiles(const TAppContext& context) {
    std::vector<TScheduledProfile> profiles;
    profiles.reserve(context.Profiles().size());
    for (const auto& profile : context.Profiles()) {
        TScheduledProfile row;
        row.UID = profile->UID();
        row.Title = profile->Title();
        row.Kind = profile->Kind();
        row.Entries = UserEntryEditsOf(context.Schedule(), row.UID);
        profiles.push_back(std::move(row));
    }
    return profiles;
}

void ApplyScheduleEdits(TAppContext& context, const std::vector<TCronEntryEdit>& edits) {
    // An unchanged schedule is not written: Backup.ini keeps it as it is.
    if (ReplaceUserEntries(context.Schedule(), edits))
        context.Saver().AddNewTask(TSaveSetType::stCrone);
    // The profiles' schedule marks are refreshed even when nothing changed.
    context.UpdateAllHaveCron();
}
