#pragma once

// What a run counted of its files and bytes, as the command-line tool's
// progress line reads it: the running worker's counts, looked at each time
// the engine shows a profile's row.

#include "app/app_context.h"
#include "profiles/engine_thread.h"
#include "profiles/task_queue.h"

#include <QObject>

#include <vector>

class RunCountsRecorder {
public:
    explicit RunCountsRecorder(TAppContext& context) {
        QObject::connect(&context.Events(), &TEngineEvents::profileChanged, &fReceiver, [this, &context] {
            if (const TBackupTask* first = context.TaskQueue().First(); first && first->Thread())
                fSeen.push_back(first->Thread()->RunCounts());
        });
    }

    const std::vector<TRunCounts>& Seen() const { return fSeen; }
    // The last look.
    TRunCounts Last() const { return fSeen.empty() ? TRunCounts{} : fSeen.back(); }
    // Whether the done counts only grew from look to look.
    bool OnlyGrew() const {
        for (size_t i = 1; i < fSeen.size(); ++i)
            if (fSeen[i].FilesDone < fSeen[i - 1].FilesDone || fSeen[i].BytesDone < fSeen[i - 1].BytesDone)
                return false;
        return true;
    }

private:
    QObject fReceiver;
    std::vector<TRunCounts> fSeen;
};
