/*
 * Turns a scheduler entry's values into the short text shown on its row, picking the wording by
 * repeat kind and filling placeholders with intervals, day names and times.
 */
#include "gui/scheduler/entry_text.h"

#include "lang/friendly_date.h"
#include "lang/language.h"
#include "profiles/task_texts.h"
#include "util/text_format.h"

#include <QStringList>

namespace {

// ShortDayList finds each day's text by adding an offset to ShortDay1, so the seven identifiers
// must follow one another.
static_assert(static_cast<int>(Lng::lib_lng_Date_ShortDay7) - static_cast<int>(Lng::lib_lng_Date_ShortDay1) == 6,
              "short day names must be consecutive");

} // namespace

QString ShortDayList(const TLanguage& language, TDaysRepeatSet days) {
    QStringList names;
    // The days are tested in enum order 0 to 6, so a set holding days 0, 2 and 4 gives the
    // ShortDay1, ShortDay3 and ShortDay5 texts joined as "a-b-c".
    for (int day = 0; day < 7; ++day)
        if (days.Contains(static_cast<TDaysRepeat>(day)))
            names << language.TextCopy(static_cast<Lng>(static_cast<int>(Lng::lib_lng_Date_ShortDay1) + day));
    return names.join(QLatin1Char('-'));
}

QString CronEntryText(const TLanguage& language, const TCronEntryValues& values, TDateTime now) {
    switch (values.Repeat) {
    case TCronRepeat::trOnce: return FriendlyDateText(language, values.Moment, false, now);
    case TCronRepeat::trEveryTime:
        return FillPlaceholder(language.TextCopy(Lng::lng_Scheduler_txtInterval), QLatin1StringView("%d"),
                               QString::number(values.Interval));
    case TCronRepeat::trDaily:
        return FillPlaceholders(language.TextCopy(Lng::lng_Scheduler_txtDays), QLatin1StringView("%s"),
                                {ShortDayList(language, values.Days), HourMinuteText(values.DailyTime)});
    case TCronRepeat::trOnConnect:
        // A least interval of zero or below uses the plain "on connect" text without a number.
        if (values.LeastInterval <= 0)
            return language.TextCopy(Lng::lng_Scheduler_txtOnConnect);
        return FillPlaceholder(language.TextCopy(Lng::lng_Scheduler_txtOnConnectInterval), QLatin1StringView("%d"),
                               QString::number(values.LeastInterval));
    }
    // Reached only for a repeat value outside the listed cases, which then yields empty text.
    return {};
}
