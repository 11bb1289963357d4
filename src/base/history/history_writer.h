#pragma once

#include "history/history_store.h"
#include "history/run_record.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Stores finished runs in the history on a thread of its own, so that a run
// never waits for the file: the caller hands a record over and goes on.
// Only the holder of the data folder's lock makes one.
class THistoryWriter {
public:
    // Told on the writer's thread when the file was set aside or a run could
    // not be stored; the text names the file and the cause.
    struct THooks {
        std::function<void(const THistorySetAside& setAside)> SetAside;
        std::function<void(const QString& error)> Failed;
        // After each run handed over: whether an earlier unattended run of
        // its profile since its last success ended the same way (false when
        // the run could not be stored).
        std::function<void(const TRunRecordPtr& run, bool sameCauseBefore)> Stored;
    };

    THistoryWriter(QString path, THooks hooks);
    // Stores what was handed over (for at most the time Flush allows) and ends.
    ~THistoryWriter();
    THistoryWriter(const THistoryWriter&) = delete;
    THistoryWriter& operator=(const THistoryWriter&) = delete;

    // Any thread.
    void SetRetention(const THistoryRetention& retention);
    void Add(TRunRecordPtr run);
    // Waits until every run handed over so far is stored or waitMs has passed;
    // true when all are stored.
    bool Flush(int waitMs);

    static constexpr int kFinalWaitMs = 5000;

private:
    void Work();

    THooks fHooks;
    THistoryStore fStore;
    std::mutex fMutex;
    std::condition_variable fWake;
    std::condition_variable fIdle;
    std::deque<TRunRecordPtr> fWaiting;
    THistoryRetention fRetention;
    bool fBusy = false;
    bool fEnding = false;
    std::thread fThread;
};
