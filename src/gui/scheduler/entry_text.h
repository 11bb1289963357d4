#pragma once

#include "scheduler/schedule_edit.h"
#include "util/date_time.h"

#include <QString>

class TLanguage;

// The line of an entry row in the scheduler window, in the given language:
//   once             -> the moment in the short friendly form ("Tomorrow at 09:00")
//   every N minutes  -> "Every 15 min."
//   daily            -> "Everyday [Mo-We-Fr] at 08:30" (short day names, Monday first)
QString CronEntryText(const TLanguage& language, const TCronEntryValues& values, TDateTime now);

// The chosen days' short names, Monday first, joined by "-".
QString ShortDayList(const TLanguage& language, TDaysRepeatSet days);
