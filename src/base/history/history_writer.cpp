/*
 * Moves finished run records from any calling thread onto one worker thread that stores them in
 * the history store. Add queues a record under the mutex and wakes the worker. Work takes one
 * record at a time, releases the lock while storing and calling the hooks, and sets fBusy
 * meanwhile, so Flush can tell an empty queue apart from a run still being written. The destructor
 * first flushes with a bounded wait, then sets fEnding so the worker leaves its loop and closes
 * the store.
 */
#include "history/history_writer.h"

#include <chrono>

THistoryWriter::THistoryWriter(QString path, THooks hooks)
    : fHooks(std::move(hooks)), fStore(std::move(path)), fThread([this] { Work(); }) {}

THistoryWriter::~THistoryWriter() {
    // Flush comes before fEnding is set, because the worker stops taking records as soon as it
    // sees fEnding.
    Flush(kFinalWaitMs);
    {
        std::lock_guard lock(fMutex);
        fEnding = true;
        // What could not be stored in time is dropped: the program's end does not wait for it.
        fWaiting.clear();
    }
    fWake.notify_all();
    fThread.join();
}

void THistoryWriter::SetRetention(const THistoryRetention& retention) {
    std::lock_guard lock(fMutex);
    fRetention = retention;
}

void THistoryWriter::Add(TRunRecordPtr run) {
    if (!run)
        return;
    {
        std::lock_guard lock(fMutex);
        fWaiting.push_back(std::move(run));
    }
    fWake.notify_one();
}

bool THistoryWriter::Flush(int waitMs) {
    std::unique_lock lock(fMutex);
    return fIdle.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return fWaiting.empty() && !fBusy; });
}

void THistoryWriter::Work() {
    std::unique_lock lock(fMutex);
    for (;;) {
        fWake.wait(lock, [this] { return fEnding || !fWaiting.empty(); });
        if (fEnding)
            break;
        TRunRecordPtr next = std::move(fWaiting.front());
        fWaiting.pop_front();
        // The retention is copied under the lock, so a SetRetention call from another thread
        // cannot change it while the store works unlocked.
        const THistoryRetention retention = fRetention;
        fBusy = true;
        lock.unlock();

        TRunRecord run = *next;
        next.reset();
        THistorySetAside setAside;
        QString error;
        const bool stored = fStore.Add(run, retention, run.Ended, setAside, error);
        if (setAside.Happened() && fHooks.SetAside)
            fHooks.SetAside(setAside);
        if (!stored && fHooks.Failed)
            fHooks.Failed(error);
        if (fHooks.Stored) {
            QString ignored;
            // The same-cause question is asked only for a stored, alerted result, and its own
            // error text is dropped.
            const bool before = stored && IsAlerted(run.Result) && fStore.SameCauseSinceSuccess(run, ignored);
            fHooks.Stored(std::make_shared<const TRunRecord>(std::move(run)), before);
        }

        lock.lock();
        fBusy = false;
        // fIdle is signalled only once the queue has drained, so Flush wakes only when no record
        // is waiting.
        if (fWaiting.empty())
            fIdle.notify_all();
    }
    fBusy = false;
    fIdle.notify_all();
    lock.unlock();
    fStore.Close();
}
