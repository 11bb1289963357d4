/*
 * Maps the run enumerations to and from the fixed words used in the history and in output. The
 * mapping is by position: each enum's underlying value indexes its name array, so every array must
 * list its words in the enum's declaration order. The file also classifies results and starters
 * into failures, alerted results and unattended starts.
 */
#include "history/run_record.h"

#include <array>
#include <utility>

namespace {

constexpr std::array kStarterNames{"user", "schedule", "command-line", "serve", "instance"};
constexpr std::array kResultNames{"success", "errors", "stopped", "held-back", "drive-missing", "refused"};
constexpr std::array kKindNames{"new", "modified", "delete"};
constexpr std::array kOutcomeNames{"planned", "done", "failed"};

template <typename Enum, std::size_t N>
QString NameOf(const std::array<const char*, N>& names, Enum value) {
    // A value beyond the array gives a null QString instead of reading past the end; for example,
    // an index of 9 against the six result names gives an empty QString.
    const auto index = static_cast<std::size_t>(value);
    return index < N ? QString::fromLatin1(names[index]) : QString();
}

template <typename Enum, std::size_t N>
bool ValueOf(const std::array<const char*, N>& names, const QString& name, Enum& value) {
    // Matching is exact and case-sensitive. When no word matches, value is left untouched and
    // false is returned.
    for (std::size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i])) {
            value = static_cast<Enum>(i);
            return true;
        }
    return false;
}

} // namespace

QString StarterName(TRunStarter starter) { return NameOf(kStarterNames, starter); }
QString ResultName(TRunResult result) { return NameOf(kResultNames, result); }
QString ChangeKindName(TChangeKind kind) { return NameOf(kKindNames, kind); }
QString ChangeOutcomeName(TChangeOutcome outcome) { return NameOf(kOutcomeNames, outcome); }

bool StarterFromName(const QString& name, TRunStarter& starter) { return ValueOf(kStarterNames, name, starter); }
bool ResultFromName(const QString& name, TRunResult& result) { return ValueOf(kResultNames, name, result); }
bool ChangeKindFromName(const QString& name, TChangeKind& kind) { return ValueOf(kKindNames, name, kind); }
bool ChangeOutcomeFromName(const QString& name, TChangeOutcome& outcome) {
    return ValueOf(kOutcomeNames, name, outcome);
}

bool IsFailure(TRunResult result) {
    return result == TRunResult::rrErrors || result == TRunResult::rrHeldBack ||
           result == TRunResult::rrDriveMissing || result == TRunResult::rrRefused;
}

bool IsUnattended(TRunStarter starter) { return starter != TRunStarter::rsUser; }

// This differs from IsFailure only in leaving out rrRefused; rrStopped counts as neither a failure
// nor an alerted result.
bool IsAlerted(TRunResult result) {
    return result == TRunResult::rrErrors || result == TRunResult::rrHeldBack || result == TRunResult::rrDriveMissing;
}
