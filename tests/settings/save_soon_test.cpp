// The pass a window's apply starts of its own: within a second or so, one
// pass for applies close together, and one after a pass that was already
// under way when the apply came.

#include "app/app_context.h"
#include "app/result_commands.h"
#include "app/schedule_commands.h"
#include "app/window_commands.h"
#include "scheduler/cron_entry.h"
#include "scheduler/schedule.h"
#include "scheduler/schedule_edit.h"
#include "settings/save_settings.h"
#include "sync/sync_task.h"
#include "zip/zip_task.h"

#include "qt_app.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

void ServeFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

class SaveSoonTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtApp();
        QDir().mkpath(ctx.Paths().DataFolder);
    }
    QByteArray File() const {
        QFile file(ctx.Paths().SettingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Serves the event loop until the file holds text or the time is up.
    bool WaitForFileWith(const QByteArray& text, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            if (File().contains(text))
                return true;
            ServeFor(20);
        }
        return File().contains(text);
    }
    TestSandbox sandbox;
    TAppContext ctx{TAppPaths{sandbox.path() + "/data/", sandbox.path() + "/Lang/"}};
    TSaveSettings& saver = ctx.Saver();
};

TEST_F(SaveSoonTest, AnAppliedChangeIsWrittenWithinTwoSeconds) {
    int passes = 0;
    QObject counter; // the connection ends with the test's own variables
    QObject::connect(&saver, &TSaveSettings::PassFinished, &counter, [&passes] { ++passes; });
    ctx.Options.Language = "Rus";
    ctx.Saver().AddNewTask(TSaveSetType::stMain);
    SaveAppliedChanges(ctx);
    EXPECT_TRUE(WaitForFileWith("Language=Rus", 2000));
    // Three more applies in a row make one more pass, not three.
    ctx.Options.Language = "Eng";
    for (int i = 0; i < 3; ++i) {
        ctx.Saver().AddNewTask(TSaveSetType::stMain);
        SaveAppliedChanges(ctx);
    }
    EXPECT_TRUE(WaitForFileWith("Language=Eng", 2000));
    ServeFor(TSaveSettings::kApplySaveDelayMs + 200);
    EXPECT_EQ(passes, 2);
    EXPECT_FALSE(saver.SaveSoonPending());
}

TEST_F(SaveSoonTest, AnApplyDuringAPassGetsThePassAfterIt) {
    ctx.Saver().AddNewTask(TSaveSetType::stMain);
    saver.RunSave();
    ASSERT_TRUE(saver.ActiveNow());
    // The running pass may have taken its requests already.
    ctx.Options.Language = "Rus";
    ctx.Saver().AddNewTask(TSaveSetType::stMain);
    SaveAppliedChanges(ctx);
    EXPECT_TRUE(WaitForFileWith("Language=Rus", 2000));
    EXPECT_TRUE(saver.WaitingRequests().empty());
}

TEST_F(SaveSoonTest, NothingIsWrittenWhileTheSettingsAreLocked) {
    ctx.SettingsLocked = true;
    ctx.Saver().AddNewTask(TSaveSetType::stMain);
    SaveAppliedChanges(ctx);
    ServeFor(TSaveSettings::kApplySaveDelayMs + 300);
    EXPECT_FALSE(QFile::exists(ctx.Paths().SettingsFile()));
    EXPECT_EQ(saver.WaitingRequests().size(), 1u);
    ctx.SettingsLocked = false;
}

// The windows that came later use the same: an entry added in the scheduler
// window and an exclusion added from the sync result window reach the file
// without waiting for the periodic pass.
TEST_F(SaveSoonTest, TheSchedulerAndTheResultWindowsChangesAreWrittenSoon) {
    const QString zipUID = TLumo_Zip::Create(ctx, QString()).Profile()->UID();
    TLumo_Sync& sync = TLumo_Sync::Create(ctx, QString());

    TCronEntryEdit added;
    added.ProfileUID = zipUID;
    added.Values.Repeat = TCronRepeat::trEveryTime;
    added.Values.Interval = 30;
    ApplyScheduleEdits(ctx, {added});
    ASSERT_EQ(ctx.Schedule().Entries().size(), 1u);
    EXPECT_TRUE(WaitForFileWith(ctx.Schedule().Entries()[0]->pUID.toUtf8(), 2000));

    ASSERT_EQ(AddSyncExclusion(ctx, sync.Profile()->UID(), QStringLiteral("*.appliedsoon")), TProfileChange::Done);
    EXPECT_TRUE(WaitForFileWith("appliedsoon", 2000));
}

} // namespace
