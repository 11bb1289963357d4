#pragma once

#include "profiles/enums.h"
#include "scheduler/schedule_edit.h"

#include <QString>

#include <vector>

class TAppContext;

// What the scheduler window reads and applies. Main thread only.

// A profile as the scheduler window lists it, with its user entries.
struct TScheduledProfile {
    QString UID;
    QString Title;
    TBackupClass Kind = TBackupClass::bcNone;
    std::vector<TCronEntryEdit> Entries;
};

// Every profile in the profile list's order (creation order, not the main
// window's), each with its user entries in the schedule's order.
std::vector<TScheduledProfile> ScheduledProfiles(const TAppContext& context);

// Replaces the user entries by the working copy (ReplaceUserEntries). When the
// schedule changed it is saved; the profiles' schedule marks follow it.
void ApplyScheduleEdits(TAppContext& context, const std::vector<TCronEntryEdit>& edits);
