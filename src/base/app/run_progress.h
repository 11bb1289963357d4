#pragma once

#include "profiles/run_meter.h"

#include <QString>

#include <deque>

// One running profile's line of the command-line tool's progress on a
// terminal, from looks at the run taken as it goes: the files and bytes done
// (of their totals when the run knows them), the rate and the time left.
class TRunProgress {
public:
    // The rate is taken over this much of the run's most recent time.
    static constexpr qint64 kRateWindowMs = 5000;

    // A look at the run elapsedMs after it began: its counts and its overall percent.
    void Take(qint64 elapsedMs, const TRunCounts& counts, int percent);

    // Bytes per second over the last kRateWindowMs; 0 until two looks lie apart.
    double Rate() const;
    // Seconds left: the bytes still to do at the current rate when the total
    // is known, otherwise what the percent done so far took, scaled; -1 while
    // there is nothing to go by.
    qint64 SecondsLeft() const;

    // "title  status  12/340 files  1.5 mb of 20.3 mb  3.2 mb/s  0:06 left",
    // leaving out what is not known.
    QString Text(const QString& title, const QString& status) const;

private:
    struct TLook {
        qint64 Ms;
        qint64 Bytes;
    };
    std::deque<TLook> fLooks;
    TRunCounts fCounts;
    int fPercent = 0;
};

// A duration as "m:ss", or "h:mm:ss" from an hour on.
QString DurationText(qint64 seconds);
