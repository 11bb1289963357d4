// The script editor's entry point into the engine: the lists of a profile
// change only while no run of it is queued, running or winding down.

#include "held_worker.h"

#include "app/script_commands.h"
#include "settings/save_settings.h"

#include <QStringList>

namespace {

class ScriptCommandsTest : public HeldWorkerTest {
protected:
    // With the abort only logged, a stopped worker keeps running until the test finishes it, so
    // the profile stays busy after AbortTask.
    ScriptCommandsTest() : HeldWorkerTest(THeldAbort::IsOnlyLogged) {}

    // A one-action list, a pause holding the given seconds; Values flattens such lists to entries
    // like "Pause=5".
    static TLumo_ScriptList Pause(const char* seconds) {
        TLumo_ProfileScript pause(TActionType::taPause);
        pause.AddValue("Pause", seconds);
        return {pause};
    }

    static QStringList Values(const TLumo_ScriptList& list) {
        QStringList values;
        for (const TLumo_ProfileScript& action : list)
            values += action.fValues;
        return values;
    }

    // Looks through the saver's waiting requests for a profile-scripts save of this uid, showing
    // whether an apply went on to storage.
    bool ScriptsSavePosted(const QString& uid) const {
        for (const TSaveTask& task : ctx.Saver().WaitingRequests())
            if (task.fType == TSaveSetType::stProfileScripts && task.fUID == uid)
                return true;
        return false;
    }
};

} // namespace

TEST_F(ScriptCommandsTest, ListsChangeOnlyWhenNoRunHoldsTheProfile) {
    TLumo_BackupProfile& profile = NewSync("SNK20240101000000000A");
    const QString uid = profile.UID();
    profile.SetScriptLists(Pause("5"), {}, false);

    // A uid with no profile: the apply is refused and there are no lists to read.
    EXPECT_FALSE(ApplyProfileScripts(ctx, "SNK29990101000000000Z", Pause("1"), {}));
    EXPECT_FALSE(ProfileScripts(ctx, "SNK29990101000000000Z"));

    profile.RunTask(false);
    ASSERT_NE(running, nullptr);
    EXPECT_FALSE(ApplyProfileScripts(ctx, uid, Pause("7"), Pause("8")));
    // Stopped, the worker still winds down and may read what it was given.
    profile.AbortTask();
    ASSERT_TRUE(ctx.TaskQueue().IsBusy(profile));
    EXPECT_FALSE(ApplyProfileScripts(ctx, uid, Pause("7"), Pause("8")));
    // The refused applies left both lists as they were and posted no save.
    EXPECT_EQ(Values(ProfileScripts(ctx, uid)->Before), QStringList({"Pause=5"}));
    EXPECT_TRUE(ProfileScripts(ctx, uid)->After.empty());
    EXPECT_FALSE(ScriptsSavePosted(uid));

    FinishRunning();
    // Serves the main thread until the queue lets go of the profile. Only then does an apply take
    // both lists and post their save.
    ServeMainThreadWhile([&] { return ctx.TaskQueue().IsBusy(profile); });
    EXPECT_TRUE(ApplyProfileScripts(ctx, uid, Pause("7"), Pause("8")));
    EXPECT_EQ(Values(ProfileScripts(ctx, uid)->Before), QStringList({"Pause=7"}));
    EXPECT_EQ(Values(ProfileScripts(ctx, uid)->After), QStringList({"Pause=8"}));
    EXPECT_TRUE(ScriptsSavePosted(uid));
}
