/*
 * Sleeps, retries and pacing for the stores. RemotePause waits in slices of at most 50 ms and
 * checks the stop flag between slices. RunWithRetries uses those pauses between attempts, and the
 * delay doubles after each one. TRemotePacer compares the bytes moved with the time elapsed since
 * it was constructed, and pauses whenever a transfer is ahead of its rate.
 */
#include "remote/remote_retry.h"

#include <QThread>

#include <algorithm>

bool RemotePause(int ms, const std::atomic<bool>& stop)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (stop.load())
            return false;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(50, ms - clock.elapsed())));
    }
    return !stop.load();
}

TRemoteResult RunWithRetries(const TRemoteOptions& options, const std::atomic<bool>& stop,
                             const std::function<TRemoteResult()>& attempt, const std::function<void()>& beforeRetry)
{
    int delay = std::max(0, options.RetryDelayMs);
    for (int tried = 0;; ++tried) {
        if (stop.load())
            return TRemoteResult::Failure(TRemoteStatus::rsStopped, QStringLiteral("stopped"));
        TRemoteResult result = attempt();
        if (result.Ok() || !result.Retryable || tried >= options.Retries)
            return result;
        if (!RemotePause(delay, stop))
            return TRemoteResult::Failure(TRemoteStatus::rsStopped, QStringLiteral("stopped"));
        // With RetryDelayMs 1000 and MaxRetryDelayMs 30000 the pauses are 1000, 2000, 4000 and so
        // on, up to 30000. max(1, …) lets a zero delay grow as 1, 2, 4 ms. The cap never drops
        // below RetryDelayMs.
        delay = std::min(std::max(1, delay * 2), std::max(options.RetryDelayMs, options.MaxRetryDelayMs));
        if (beforeRetry)
            beforeRetry();
    }
}

TRemotePacer::TRemotePacer(qint64 limit, const std::atomic<bool>& stop) : fLimit(limit), fStop(stop)
{
    fClock.start();
}

bool TRemotePacer::Moved(qint64 bytes)
{
    fMoved += bytes;
    if (fLimit <= 0)
        return !fStop.load();
    // due is the elapsed millisecond count at which fMoved bytes are allowed. At 1000000 B/s,
    // 500000 bytes moved after 200 ms gives due 500, so the pacer pauses for 300 ms.
    const qint64 due = fMoved * 1000 / fLimit;
    const qint64 ahead = due - fClock.elapsed();
    if (ahead > 0)
        return RemotePause(static_cast<int>(ahead), fStop);
    return !fStop.load();
}
