#pragma once

// What every store does the same way around its transfers: attempts again with
// a doubling pause after failures that may pass, pauses that end early on the
// stop flag, and a pacer that keeps a transfer under the bandwidth limit.

#include "remote/remote_store.h"

#include <QElapsedTimer>

#include <atomic>
#include <functional>

// Sleeps up to `ms` in short steps; false when the stop flag ended the pause.
bool RemotePause(int ms, const std::atomic<bool>& stop);

// Runs `attempt` once and again (options.Retries more times at most) while it
// fails with a Retryable result; `beforeRetry` runs before each new attempt
// (stores drop their broken connection there). A raised stop flag ends the
// loop with rsStopped.
TRemoteResult RunWithRetries(const TRemoteOptions& options, const std::atomic<bool>& stop,
                             const std::function<TRemoteResult()>& attempt,
                             const std::function<void()>& beforeRetry = {});

// Holds a transfer to `limit` bytes per second (0: no limit). Call Moved after
// each block; it sleeps while the transfer is ahead of the limit.
class TRemotePacer {
public:
    TRemotePacer(qint64 limit, const std::atomic<bool>& stop);
    // False when the stop flag was raised while waiting.
    bool Moved(qint64 bytes);

private:
    qint64 fLimit;
    const std::atomic<bool>& fStop;
    qint64 fMoved = 0;
    QElapsedTimer fClock;
};
