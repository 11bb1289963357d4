/*
 * Text helpers for task displays: filling a "%s" placeholder, the last-run line, a shortened
 * title, and the overdue row.
 */
#include "profiles/task_texts.h"

#include "lang/friendly_date.h"
#include "lang/language.h"
#include "util/text_format.h"

QString FillPlaceholder(const QString& format, QLatin1StringView placeholder, const QString& value) {
    return FillPlaceholders(format, placeholder, {value});
}

QString LastRunText(Lng formatKey, TDateTime lastActive, TDateTime now) {
    // A zero time means the task never ran, and gives an empty text.
    if (lastActive == 0)
        return {};
    return FillPlaceholder(LngText(formatKey), QLatin1StringView("%s"), FriendlyDateText(lastActive, false, now));
}

QString NormalizedTitle(const QString& title, int maxLength) {
    if (title.isEmpty())
        return QStringLiteral("-");
    if (title.size() <= maxLength)
        return title;
    qsizetype length = maxLength;
    // If the cut would fall right after a high surrogate, it moves back one unit so the pair is
    // not split. Example: maxLength 5 with a high surrogate at index 4 keeps 4 units.
    if (length > 0 && title.at(length - 1).isHighSurrogate())
        --length;
    return title.left(length);
}

QString OverdueRowText(int days) {
    return FillPlaceholder(LngText(Lng::lng_History_OverdueRow), QLatin1StringView("%s"), QString::number(days));
}
