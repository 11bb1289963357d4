#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// Something a loader could not take as the settings file stores it: a value
// read otherwise than written, or a profile or entry left out. The file itself
// is never changed for it; the words are chosen where the language is known.
enum class TLoadSkipKind : std::uint8_t {
    // Key=Value is not a number (a switch or a count); Detail is the default used.
    lsNotANumber,
    // Key=Value is a number outside Range; Detail is the default used instead.
    lsOutOfRange,
    // Key=Value is a number outside Range; Detail is the nearest allowed value, used instead.
    lsClamped,
    // Key=Value names no known choice; Detail is the default used.
    lsUnknownChoice,
    // Key=Value is no 14-digit time: it counts as never.
    lsNotADate,
    // Key=Value has 14 digits but names no real date or time: reading stopped there.
    lsImpossibleDate,
    // The profile's title in its list section is empty: "-" is shown.
    lsEmptyTitle,
    // The list key cannot be a profile: blank, a fixed section's name, or
    // already taken by another profile.
    lsNameNotUsable,
    // Where (a profile, an entry) was not loaded after an error in Detail.
    lsNotLoadedAfterError,
    // A schedule entry whose profile (Detail) no longer exists; it is dropped.
    lsOrphanEntry,
};

struct TLoadSkip {
    TLoadSkipKind Kind = TLoadSkipKind::lsNotANumber;
    // The section (or the profile's UID) it belongs to.
    QString Where;
    QString Key;
    QString Value;
    // "Min..Max" for the number kinds.
    QString Range;
    QString Detail;
};

// Where a loader reports what it skips; may be empty.
using TLoadSkipSink = std::function<void(const TLoadSkip&)>;

inline void ReportSkip(const TLoadSkipSink& sink, TLoadSkip skip) {
    if (sink)
        sink(skip);
}
