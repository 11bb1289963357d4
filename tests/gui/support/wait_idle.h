#pragma once

// Serves the main thread until nothing runs: the task queue is empty and no
// profile's stopped or finished worker is still winding down (until then a
// profile counts as busy and its settings cannot change).

#include "app/app_context.h"
#include "profiles/task_queue.h"
#include "util/main_thread.h"

inline void WaitUntilIdle(TAppContext& context) {
    ServeMainThreadWhile([&context] {
        if (!context.TaskQueue().IsEmpty())
            return true;
        for (const auto& profile : context.Profiles())
            if (context.TaskQueue().IsBusy(*profile))
                return true;
        return false;
    });
}
