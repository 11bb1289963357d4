#include "sync/mass_deletion_guard.h"

#include "lang/language.h"
#include "profiles/task_texts.h"

#include <QLatin1StringView>

bool TripsMassDeletionGuard(const TPairDeletions& pair, const TMassDeletionLimits& limits) {
    if (limits.SharePercent <= 0 || pair.ToDelete < limits.Minimum)
        return false;
    // More than the share, in whole numbers: 51 of 100 goes over 50 %, 50 does not.
    return pair.ToDelete * 100 > static_cast<qint64>(limits.SharePercent) * pair.StorageEntries;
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
    const QString separator = pattern.size() > 4 ? pattern.mid(1, pattern.size() - 4) : QString();
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits[i];
    }
    return count < 0 ? QLatin1Char('-') + grouped : grouped;
}

QString MassDeletionText(const std::vector<TPairDeletions>& pairs) {
    QStringList texts;
    for (const TPairDeletions& pair : pairs) {
        QString text = LngText(Lng::lng_Global_MassDeletionPair);
        text = FillPlaceholder(text, QLatin1StringView("%s"), GroupedCount(pair.ToDelete));
        text = FillPlaceholder(text, QLatin1StringView("%s"), GroupedCount(pair.StorageEntries));
        text = FillPlaceholder(text, QLatin1StringView("%s"), pair.StorageFolder);
        texts << text;
    }
    return texts.join(QStringLiteral("; "));
}
