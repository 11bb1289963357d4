#pragma once

#include "scheduler/cron_settings.h"
#include "util/date_time.h"

#include <QString>

#include <vector>

class TLumo_Crone;
class TSchedule;

// The schedule as an editor changes it: a working copy of the user entries
// that replaces them only when the user applies it.

// What the user sets in a user entry.
struct TCronEntryValues {
    bool Enabled = true;
    bool Expired = false;
    TCronRepeat Repeat = TCronRepeat::trOnce;
    TDaysRepeatSet Days;
    TDateTime DailyTime = 0;
    int Interval = 15;
    // Of a "when the drive is connected" entry: the least minutes between two runs (0: none).
    int LeastInterval = 0;
    // A once-entry's moment; for the other kinds the next action time, shown only.
    TDateTime Moment = 0;

    bool operator==(const TCronEntryValues&) const = default;
};

// One user entry in the working copy.
struct TCronEntryEdit {
    // The entry it was read from; empty for an entry added in the editor.
    QString EntryUID;
    QString ProfileUID;
    TCronEntryValues Values;
    // The values as they were read: an entry that still holds them was not touched.
    TCronEntryValues Read;

    bool Touched() const { return EntryUID.isEmpty() || !(Values == Read); }
};

// An interval outside 1..1440 (entries of the other kinds hold 0) reads as 15.
TCronEntryValues CronEntryValuesOf(const TLumo_Crone& entry);

// The user entries that start the profile, in list order, as untouched edits.
std::vector<TCronEntryEdit> UserEntryEditsOf(const TSchedule& schedule, const QString& profileUID);

// Replaces the user entries by the working copy, whose order becomes the
// list's. An entry the user did not touch stays as it is, with its UID, its
// last firing and its running timer, so applying starts nothing the user did
// not ask for. A touched or added one becomes a new entry: a new UID, never
// fired, the seconds of its moment and daily time dropped, armed when
// enabled. An untouched edit whose entry has gone meanwhile, or an edit whose
// profile is gone, makes nothing. Every user entry the copy does not keep is
// removed; system entries are left alone. True when the schedule changed
// (an entry removed or made); otherwise even the order is kept.
bool ReplaceUserEntries(TSchedule& schedule, const std::vector<TCronEntryEdit>& edits);
