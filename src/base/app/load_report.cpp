/*
 * Turns the skips met while loading stored settings into lines in the current language.
 * LoadSkipText picks one text per kind of skip and fills its "%s" placeholders with the skip's
 * fields. LoadSkipTexts words a whole list in order, and LoadSkipsWarning builds the start-up
 * message from a heading, the first lines and a count of the rest.
 */
#include "app/load_report.h"

#include "lang/language.h"
#include "profiles/task_texts.h"
#include "util/text_format.h"

namespace {

// Fills the "%s" placeholders of the key's text with the values, in the order given.
QString Filled(Lng key, const QStringList& values) {
    return FillPlaceholders(LngText(key), QLatin1StringView("%s"), values);
}

} // namespace

// Each kind passes only the fields its text has placeholders for: an empty title has only Where,
// while a clamped or out-of-range value also carries its Range.
QString LoadSkipText(const TLoadSkip& s) {
    switch (s.Kind) {
    case TLoadSkipKind::lsNotANumber: return Filled(Lng::lng_Global_LoadNotANumber, {s.Where, s.Key, s.Value, s.Detail});
    case TLoadSkipKind::lsOutOfRange:
        return Filled(Lng::lng_Global_LoadOutOfRange, {s.Where, s.Key, s.Value, s.Range, s.Detail});
    case TLoadSkipKind::lsClamped: return Filled(Lng::lng_Global_LoadClamped, {s.Where, s.Key, s.Value, s.Range, s.Detail});
    case TLoadSkipKind::lsUnknownChoice:
        return Filled(Lng::lng_Global_LoadUnknownChoice, {s.Where, s.Key, s.Value, s.Detail});
    case TLoadSkipKind::lsNotADate: return Filled(Lng::lng_Global_LoadNotADate, {s.Where, s.Key, s.Value});
    case TLoadSkipKind::lsImpossibleDate: return Filled(Lng::lng_Global_LoadImpossibleDate, {s.Where, s.Key, s.Value});
    case TLoadSkipKind::lsEmptyTitle: return Filled(Lng::lng_Global_LoadEmptyTitle, {s.Where});
    case TLoadSkipKind::lsNameNotUsable: return Filled(Lng::lng_Global_LoadNameNotUsable, {s.Where, s.Key});
    case TLoadSkipKind::lsNotLoadedAfterError: return Filled(Lng::lng_Global_LoadNotLoaded, {s.Where, s.Detail});
    case TLoadSkipKind::lsOrphanEntry: return Filled(Lng::lng_Global_LoadOrphanEntry, {s.Where, s.Detail});
    }
    // Reached only for a Kind outside the listed cases; then the bare Where stands as the text.
    return s.Where;
}

QStringList LoadSkipTexts(const std::vector<TLoadSkip>& skips) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(skips.size()));
    for (const TLoadSkip& skip : skips)
        texts << LoadSkipText(skip);
    return texts;
}

QString LoadSkipsWarning(const std::vector<TLoadSkip>& skips, int shown) {
    if (skips.empty())
        return {};
    QStringList lines{LngText(Lng::lng_Global_LoadSkipsTitle)};
    const qsizetype count = static_cast<qsizetype>(skips.size());
    // With 15 skips and shown = 12, the lines are the heading, 12 skip lines and one "more" line
    // that reads 3.
    for (qsizetype i = 0; i < count && i < shown; ++i)
        lines << LoadSkipText(skips[static_cast<size_t>(i)]);
    if (count > shown)
        lines << FillPlaceholder(LngText(Lng::lng_Global_LoadMore), QLatin1StringView("%d"), QString::number(count - shown));
    return lines.join(QLatin1Char('\n'));
}
