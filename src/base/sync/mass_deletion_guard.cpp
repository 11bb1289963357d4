/*
 * Decides which folder pairs a run must hold back for confirmation, and words the reason for each.
 * JudgePair applies the share-and-minimum test twice: once to deletions plus emptied files against
 * all entries, once to replacements against files. TripsMassDeletionGuard and PairsHeldBack build
 * on that verdict, and MassDeletionText judges each pair again to choose its sentences.
 */
#include "sync/mass_deletion_guard.h"

#include "lang/language.h"
#include "profiles/task_texts.h"

#include <QLatin1StringView>

namespace {

// More than the share, in whole numbers: 51 of 100 goes over 50 %, 50 does not.
bool OverShare(qint64 count, qint64 of, int sharePercent, int minimum) {
    // Multiplying instead of dividing keeps the test exact in whole numbers. With Minimum 20, 15
    // of 20 at 50 % passes the share (1500 > 1000) but stays below the minimum, so it is not over.
    return sharePercent > 0 && count >= minimum && count * 100 > static_cast<qint64>(sharePercent) * of;
}

// The key's text takes the count, the total and the folder for its %s marks, in that order, with
// both counts grouped.
QString PairText(Lng key, qint64 count, qint64 of, const QString& folder) {
    QString text = LngText(key);
    text = FillPlaceholder(text, QLatin1StringView("%s"), GroupedCount(count));
    text = FillPlaceholder(text, QLatin1StringView("%s"), GroupedCount(of));
    return FillPlaceholder(text, QLatin1StringView("%s"), folder);
}

} // namespace

TGuardVerdict JudgePair(const TPairDeletions& pair, const TMassDeletionLimits& limits) {
    TGuardVerdict verdict;
    verdict.Destructive =
        OverShare(pair.ToDelete + pair.ToEmpty, pair.StorageEntries, limits.SharePercent, limits.Minimum);
    verdict.Replacements = OverShare(pair.ToReplace, pair.StorageFiles, limits.ReplaceSharePercent, limits.Minimum);
    return verdict;
}

bool TripsMassDeletionGuard(const TPairDeletions& pair, const TMassDeletionLimits& limits) {
    return JudgePair(pair, limits).Any();
}

std::vector<TPairDeletions> PairsHeldBack(const std::vector<TPairDeletions>& pairs,
                                          const TMassDeletionLimits& limits) {
    std::vector<TPairDeletions> held;
    for (const TPairDeletions& pair : pairs)
        if (TripsMassDeletionGuard(pair, limits))
            held.push_back(pair);
    return held;
}

QString GroupedCount(qint64 count) {
    const QString digits = QString::number(count < 0 ? -count : count);
    // The pattern shows a thousand as the language writes it ("#,###", "# ###"):
    // what stands between the first digit and the group of three is the separator.
    const QString pattern = LngText(Lng::lng_Global_DigitGroupPattern);
    // For "#,###" (5 characters) the separator is mid(1, 1), a comma. A pattern of 4 characters or
    // fewer gives no separator.
    const QString separator = pattern.size() > 4 ? pattern.mid(1, pattern.size() - 4) : QString();
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that starts a group of three counted from the right.
        // 12345 has 5 digits, so the separator goes before index 2, giving 12,345.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits[i];
    }
    return count < 0 ? QLatin1Char('-') + grouped : grouped;
}

QString MassDeletionText(const std::vector<TPairDeletions>& pairs, const TMassDeletionLimits& limits) {
    QStringList texts;
    for (const TPairDeletions& pair : pairs) {
        const TGuardVerdict verdict = JudgePair(pair, limits);
        // Both destructive sentences depend on the one Destructive verdict, which counts deletions
        // and emptied files together. Each is written only when its own count is above zero, and
        // the emptied count is shown against the files, not the entries.
        if (verdict.Destructive && pair.ToDelete > 0)
            texts << PairText(Lng::lng_Global_MassDeletionPair, pair.ToDelete, pair.StorageEntries,
                              pair.StorageFolder);
        if (verdict.Destructive && pair.ToEmpty > 0)
            texts << PairText(Lng::lng_Global_MassEmptyingPair, pair.ToEmpty, pair.StorageFiles, pair.StorageFolder);
        if (verdict.Replacements)
            texts << PairText(Lng::lng_Global_MassReplacementPair, pair.ToReplace, pair.StorageFiles,
                              pair.StorageFolder);
    }
    return texts.join(QStringLiteral("; "));
}
