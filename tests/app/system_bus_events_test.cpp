// The resident engine and the system bus, with logind, UPower and UDisks2
// played by the test on a private bus that the environment names: a drive's
// connection starts the profiles waiting for it once, a run keeps the
// computer awake until it ends or is stopped, and a slot slept through runs
// once at the wake-up.

#include "app/app_context.h"
#include "app/resident_engine.h"
#include "scheduler/cron_entry.h"
#include "scheduler/schedule.h"
#include "sync/sync_task.h"
#include "util/main_thread.h"

#include "fake_schedule_clock.h"
#include "held_worker.h"
#include "system_bus_services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

const QString kDrive = QStringLiteral("/run/media/ann/Backup");
const QString kDriveObject = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb1");

class SystemBusEventsTest : public HeldWorkerTest {
protected:
    SystemBusEventsTest() : HeldWorkerTest(THeldAbort::EndsTheWorker) {
        ctx.Options.LowPriorityWhenHiden = false;
        ctx.Options.DelayedStart = false;
        ctx.Schedule().SetClock(clock);
    }
    void SetUp() override {
        if (!bus.Started())
            GTEST_SKIP() << "dbus-daemon could not be started";
        ASSERT_TRUE(bus.Serve());
    }

    // A sync profile whose storage folder lies on the drive unless given.
    TLumo_BackupProfile& SyncOnDrive(const char* uid, const QString& title, const QString& storage = {}) {
        TLumo_Sync& sync = TLumo_Sync::Create(ctx, uid);
        TSyncSettings s;
        s.nTitle = title;
        s.nValueList << sandbox.path() + "/src/" << (storage.isEmpty() ? kDrive + "/backup/" : storage);
        sync.ApplyNewSettings(s, false);
        return *sync.Profile();
    }
    // Serves the main thread until the condition holds, at most 5 seconds.
    static bool ServeUntil(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(5000);
        ServeMainThreadWhile([&] { return !condition() && !deadline.hasExpired(); });
        return condition();
    }
    // Serves the main thread a while, for what should not happen to have its chance.
    static void ServeAWhile() {
        QDeadlineTimer deadline(300);
        ServeMainThreadWhile([&] { return !deadline.hasExpired(); });
    }
    int Starts(const QString& uid) const {
        return static_cast<int>(std::count(log.begin(), log.end(), "start " + uid));
    }

    TTestSystemBus bus; // before the engine, which reads its address
    std::shared_ptr<FakeScheduleClock> clock =
        std::make_shared<FakeScheduleClock>(QDateTime(QDate(2026, 6, 10), QTime(9, 0)));
    TResidentHooks hooks;
};

TEST_F(SystemBusEventsTest, OneConnectionOfTheDriveStartsExactlyOneRun) {
    TLumo_BackupProfile& docs = SyncOnDrive("SNK1", "Documents");
    SyncOnDrive("SNK2", "Elsewhere", sandbox.path() + "/other/");
    for (const char* uid : {"SNK1", "SNK2"}) {
        TCroneSettings s = ProfileEntrySettings(ctx.Schedule(), uid, TCronRepeat::trOnConnect);
        CreateCron(ctx.Schedule(), s);
    }
    TResidentEngine engine(ctx, hooks);
    engine.StartAfterLoading();

    // Another drive comes: nothing.
    bus.FilesystemAdded(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdc1"), {"/media/ann/Stick"});
    // The backup drive arrives mounted; UDisks2 then tells its mount points
    // once more, as it does: still one connection, one run.
    bus.FilesystemAdded(kDriveObject, {kDrive});
    ASSERT_TRUE(ServeUntil([&] { return Starts("SNK1") == 1; }));
    bus.MountPointsChanged(kDriveObject, {kDrive});
    ServeAWhile();
    EXPECT_EQ(Starts("SNK1"), 1);
    EXPECT_EQ(Starts("SNK2"), 0);
    FinishRunning();
    EXPECT_EQ(docs.Status(), TTaskStatus::tsNone);

    // Unmounted and mounted again: a new connection, one more run.
    bus.MountPointsChanged(kDriveObject, {});
    ServeAWhile();
    EXPECT_EQ(Starts("SNK1"), 1);
    bus.MountPointsChanged(kDriveObject, {kDrive});
    ASSERT_TRUE(ServeUntil([&] { return Starts("SNK1") == 2; }));
    ServeAWhile();
    EXPECT_EQ(Starts("SNK1"), 2);
    FinishRunning();
    engine.Shutdown();
}

TEST_F(SystemBusEventsTest, ARunHoldsASleepLockNamedByItsTitleUntilItEndsOrIsStopped) {
    TLumo_BackupProfile& docs = SyncOnDrive("SNK1", "Documents");
    TResidentEngine engine(ctx, hooks);
    engine.StartAfterLoading();
    EXPECT_TRUE(bus.Logind.Locks.empty());

    ctx.TaskQueue().RunTask(docs, false);
    ASSERT_TRUE(ServeUntil([&] { return bus.Logind.Locks.size() == 1; }));
    const TTestLogind::TLock& lock = bus.Logind.Locks[0];
    EXPECT_EQ(lock.what, "sleep");
    EXPECT_EQ(lock.why, "Documents");
    EXPECT_EQ(lock.mode, "block");
    ServeAWhile();
    EXPECT_FALSE(bus.Logind.Released(0));
    FinishRunning();
    EXPECT_TRUE(ServeUntil([&] { return bus.Logind.Released(0); }));

    // Stopped: let go as well.
    ctx.TaskQueue().RunTask(docs, false);
    ASSERT_TRUE(ServeUntil([&] { return bus.Logind.Locks.size() == 2; }));
    ServeAWhile();
    EXPECT_FALSE(bus.Logind.Released(1));
    docs.AbortTask();
    EXPECT_TRUE(ServeUntil([&] { return bus.Logind.Released(1); }));
    EXPECT_EQ(bus.Logind.Locks.size(), 2u);
    engine.Shutdown();
}

TEST_F(SystemBusEventsTest, ADailySlotSleptThroughRunsOnceAtTheWakeUp) {
    SyncOnDrive("SNK1", "Documents");
    TCroneSettings s = ProfileEntrySettings(ctx.Schedule(), "SNK1", TCronRepeat::trDaily);
    s.DaysRepeat = QStringLiteral("1111111");
    s.DaysRepeatTime = EncodeTime(10, 0, 0, 0);
    s.ExpiredCron = true;
    s.LastAction = FromQDateTime(QDateTime(QDate(2026, 6, 9), QTime(10, 0)));
    TLumo_Crone& entry = CreateCron(ctx.Schedule(), s);
    TResidentEngine engine(ctx, hooks);
    engine.StartAfterLoading();
    engine.FinishStart();
    clock->Advance(60000);
    EXPECT_EQ(Starts("SNK1"), 0);

    // Asleep from 09:01 until three days later at noon: no timer ran.
    bus.PrepareForSleep(true);
    ServeAWhile();
    clock->Set(QDateTime(QDate(2026, 6, 13), QTime(12, 0)));
    EXPECT_EQ(DateTimeToStamp(entry.pActionDateTime), "20260610100000");
    // The wake-up alone, before any timer event, makes the missed slot due now.
    bus.PrepareForSleep(false);
    EXPECT_TRUE(ServeUntil([&] { return DateTimeToStamp(entry.pActionDateTime) == "20260613120000"; }));
    ASSERT_TRUE(ServeUntil([&] {
        clock->Advance(200);
        return Starts("SNK1") == 1;
    }));
    FinishRunning();
    clock->Advance(qint64(3) * 3600000);
    ServeAWhile();
    EXPECT_EQ(Starts("SNK1"), 1);
    engine.Shutdown();
}

} // namespace
