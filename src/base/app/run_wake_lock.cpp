#include "app/run_wake_lock.h"

#include "app/app_context.h"
#include "app/system_power.h"
#include "profiles/task_queue.h"

#include <QPointer>

TRunWakeLock::TRunWakeLock(TAppContext& context, TSystemPower& power) : fContext(context), fPower(power) {
    connect(&context.Events(), &TEngineEvents::queueStateChanged, this, [this] { Update(); });
    connect(&context.Events(), &TEngineEvents::profileChanged, this, [this] { Update(); });
    Update();
}

TRunWakeLock::~TRunWakeLock() = default;

void TRunWakeLock::Update() {
    const TBackupTask* head = fContext.TaskQueue().First();
    const bool running = fContext.TaskQueue().TaskRunning && head && head->Status() == TTaskStatus::tsRun;
    const QString uid = running ? head->Profile().UID() : QString();
    // Asked once per run: a refusal is not asked again at every progress step.
    if (uid == fRunUID)
        return;
    fRunUID = uid;
    if (!running) {
        fLock.reset();
        return;
    }
    // The lock of the run before stays until this one's comes, so the
    // computer is not left without one between two runs.
    QPointer<TRunWakeLock> self(this);
    fPower.InhibitSleep(head->Profile().Title(), [self, uid](std::unique_ptr<TSleepLock> lock) {
        // A lock that comes after its run has ended is let go at once.
        if (self && self->fRunUID == uid)
            self->fLock = std::move(lock);
    });
}
