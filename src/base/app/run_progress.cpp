/*
 * Keeps a run's latest counts and percent plus a short deque of (time, bytes) looks. Take trims
 * the deque to the rate window. Rate measures bytes per second between its first and last look.
 * SecondsLeft uses that rate or falls back to the percent, and Text joins the known parts with two
 * spaces.
 */
#include "app/run_progress.h"

#include "util/text_format.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

void TRunProgress::Take(qint64 elapsedMs, const TRunCounts& counts, int percent) {
    fCounts = counts;
    fPercent = percent;
    // A part of the run that ended may hand over smaller counts for a moment:
    // the rate only ever looks forward.
    if (!fLooks.empty() && (elapsedMs < fLooks.back().Ms || counts.BytesDone < fLooks.back().Bytes))
        fLooks.clear();
    fLooks.push_back({elapsedMs, counts.BytesDone});
    // The front is dropped only while the second look alone still spans the window. For looks at
    // 0, 2000, 6000 and 8000 ms, 0 goes (8000−2000 ≥ 5000), then 2000 stays (8000−6000 < 5000), so
    // the rate covers 6 s.
    while (fLooks.size() > 2 && elapsedMs - fLooks[1].Ms >= kRateWindowMs)
        fLooks.pop_front();
}

double TRunProgress::Rate() const {
    if (fLooks.size() < 2)
        return 0;
    const TLook& first = fLooks.front();
    const TLook& last = fLooks.back();
    if (last.Ms <= first.Ms)
        return 0;
    // 1,000,000 bytes at 0 ms and 6,000,000 at 5000 ms give 5,000,000 × 1000 / 5000 = 1,000,000
    // bytes/s.
    return static_cast<double>(last.Bytes - first.Bytes) * 1000.0 / static_cast<double>(last.Ms - first.Ms);
}

qint64 TRunProgress::SecondsLeft() const {
    const double rate = Rate();
    // A negative BytesTotal means unknown. With 20,000,000 total, 5,000,000 done and 1,000,000
    // bytes/s, this gives 15 s.
    if (fCounts.BytesTotal >= 0 && rate > 0) {
        const qint64 left = std::max<qint64>(0, fCounts.BytesTotal - fCounts.BytesDone);
        return static_cast<qint64>(std::ceil(static_cast<double>(left) / rate));
    }
    // 20% reached after 30 s gives 30 × 80 / 20 = 120 s; 0% and 100% are skipped, so there is no
    // division by zero.
    if (fPercent > 0 && fPercent < 100 && !fLooks.empty() && fLooks.back().Ms > 0) {
        const double elapsed = static_cast<double>(fLooks.back().Ms) / 1000.0;
        return static_cast<qint64>(std::ceil(elapsed * (100 - fPercent) / fPercent));
    }
    return -1;
}

QString TRunProgress::Text(const QString& title, const QString& status) const {
    QStringList parts{title, status};
    if (fCounts.FilesDone > 0 || fCounts.FilesTotal > 0)
        parts << (fCounts.FilesTotal >= 0 ? QStringLiteral("%1/%2 files").arg(fCounts.FilesDone).arg(fCounts.FilesTotal)
                                          : QStringLiteral("%1 files").arg(fCounts.FilesDone));
    if (fCounts.BytesDone > 0 || fCounts.BytesTotal > 0)
        parts << (fCounts.BytesTotal >= 0
                      ? QStringLiteral("%1 of %2").arg(SizeToText(fCounts.BytesDone), SizeToText(fCounts.BytesTotal))
                      : SizeToText(fCounts.BytesDone));
    if (const double rate = Rate(); rate > 0)
        parts << SizeToText(static_cast<qint64>(rate)) + QStringLiteral("/s");
    if (const qint64 left = SecondsLeft(); left >= 0)
        parts << DurationText(left) + QStringLiteral(" left");
    // Drops an empty title or status, so no double gaps appear.
    parts.removeAll(QString());
    return parts.join(QStringLiteral("  "));
}

QString DurationText(qint64 seconds) {
    // 3725 s gives h 1, m 2, s 5, shown as "1:02:05"; 65 s gives "1:05".
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}
