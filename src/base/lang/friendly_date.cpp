/*
 * Turns a TDateTime into words of a language. A value of 0 gives the not-set text. The full form
 * gives the day, month word and year, plus the time unless it is exactly midnight. The short form
 * picks today, yesterday, tomorrow, a weekday, or a weekday with the full date, by the number of
 * calendar days from now. Day and month words come from Lng keys found by an offset from the first
 * key.
 */
#include "lang/friendly_date.h"

#include "lang/language.h"
#include "util/text_format.h"

#include <QDate>

namespace {

// DayWordKey and MonthWordKey add an offset to the first key, which is right only while the
// enumerators stay consecutive; these checks fail the build otherwise.
static_assert(static_cast<int>(Lng::lib_lng_Date_Day7) - static_cast<int>(Lng::lib_lng_Date_Day1) == 6,
              "week day words must be consecutive");
static_assert(static_cast<int>(Lng::lib_lng_Date_MonthText12) - static_cast<int>(Lng::lib_lng_Date_MonthText1) == 11,
              "month words must be consecutive");

// dayOfWeek 1 to 7 maps onto Day1 to Day7; likewise month 2 maps onto MonthText1 plus one.
Lng DayWordKey(int dayOfWeek) { return static_cast<Lng>(static_cast<int>(Lng::lib_lng_Date_Day1) + dayOfWeek - 1); }

Lng MonthWordKey(int month) { return static_cast<Lng>(static_cast<int>(Lng::lib_lng_Date_MonthText1) + month - 1); }

// The first "%s" of a text replaced by the argument; a text without one stays as
// it is, since a language file may have lost its placeholder.
QString FillFirst(const QString& format, const QString& argument) {
    return FillPlaceholders(format, QLatin1StringView("%s"), {argument});
}

QString TimeText(const TDateTimeParts& parts) {
    // Hours and minutes are padded to two digits, so 9:05 gives "09:05"; seconds are not shown.
    return QStringLiteral("%1:%2").arg(parts.hour, 2, 10, QLatin1Char('0')).arg(parts.minute, 2, 10, QLatin1Char('0'));
}

// "5 february 2024 y."
QString DateText(const TLanguage& language, const TDateTimeParts& parts) {
    return QString::number(parts.day) + u' ' + language.TextCopy(MonthWordKey(parts.month)) + u' '
           + QString::number(parts.year) + u' ' + language.TextCopy(Lng::lib_lng_Date_YearShort);
}

bool IsMidnight(const TDateTimeParts& parts) {
    // Milliseconds count too, so 00:00:00.500 is not midnight, and the full form then shows
    // "00:00".
    return parts.hour == 0 && parts.minute == 0 && parts.second == 0 && parts.msec == 0;
}

} // namespace

QString HourMinuteText(TDateTime value) { return TimeText(DecodeDateTime(value)); }

QString FriendlyDateText(const TLanguage& language, TDateTime value, bool full, TDateTime now) {
    if (value == 0)
        return language.TextCopy(Lng::lib_lng_Date_DTNoResult);

    const TDateTimeParts parts = DecodeDateTime(value);
    if (full) {
        QString text = DateText(language, parts);
        if (!IsMidnight(parts))
            text += u' ' + TimeText(parts);
        return text;
    }

    const TDateTimeParts today = DecodeDateTime(now);
    // Only calendar dates are compared, so 23:59 yesterday against 00:01 now gives -1 although the
    // times are two minutes apart.
    const qint64 daysAhead =
        QDate(today.year, today.month, today.day).daysTo(QDate(parts.year, parts.month, parts.day));
    const QString time = TimeText(parts);
    if (daysAhead == 0)
        return FillFirst(language.TextCopy(Lng::lib_lng_Date_DTToday), time);
    if (daysAhead == -1)
        return FillFirst(language.TextCopy(Lng::lib_lng_Date_DTYesterday), time);
    if (daysAhead == 1)
        return FillFirst(language.TextCopy(Lng::lib_lng_Date_DTTomorrow), time);

    const QString weekDay = language.TextCopy(DayWordKey(parts.dayOfWeek));
    // Days further back than yesterday, and days a week or more ahead, fall through to the weekday
    // with the full date.
    if (daysAhead >= 2 && daysAhead <= 6)
        return weekDay + QStringLiteral(", ") + time;
    return weekDay + QStringLiteral(", ") + DateText(language, parts) + QStringLiteral(", ") + time;
}

QString FriendlyDateText(TDateTime value, bool full, TDateTime now) {
    return FriendlyDateText(TLanguage::Current(), value, full, now);
}
