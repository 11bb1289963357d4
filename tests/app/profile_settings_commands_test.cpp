/*
 * Tests drive ApplyProfileSettings and ReadProfileSettings against a real TAppContext built over a
 * sandbox folder, then check both the profile list and the save requests the context's saver
 * holds. Settings records come from the Sync and Zip helpers. A request with an empty UID and true
 * adds a profile, and one with an existing UID and false changes it in place. TakeRequests returns
 * the waiting saves and also runs them, so each check sees only what was queued since the last
 * call. Refused batches are checked to leave the profiles unchanged and no save queued.
 */
#include "app/app_context.h"
#include "app/profile_settings_commands.h"
#include "app/window_commands.h"
#include "lang/builtin_tables.h"
#include "profiles/backup_profile.h"
#include "profiles/task_queue.h"
#include "scripts/script_list.h"
#include "settings/save_settings.h"
#include "util/main_thread.h"

#include "test_env.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The one way a window, the command line or the import changes a profile:
// settings records in, by UID, over a real context.
class ProfileSettingsCommands : public ::testing::Test {
protected:
    // English tables are loaded into the context's language first, and the sandbox's data folder,
    // the one the context is given as its data path, is created before any test applies a record.
    ProfileSettingsCommands() {
        SetBuiltinEnglish(ctx.Language, ctx.Options.Language, ctx.Options.LanguageLocal);
        QDir().mkpath(sandbox.file("data"));
    }

    // Only the source folder is created on disk; the value list holds source then destination,
    // each ending in a slash, under a folder named by the title, so records with different titles
    // never share folders.
    TSyncSettings Sync(const QString& title) {
        TSyncSettings s;
        s.nTitle = title;
        QDir().mkpath(sandbox.file(title + "/src"));
        s.nValueList = {sandbox.file(title + "/src/"), sandbox.file(title + "/dst/")};
        return s;
    }
    // Nothing is created on disk here; the value list is the literal "1" followed by the source
    // folder, and a test that clears it gets a record the apply refuses.
    TZip_Settings Zip(const QString& title) {
        TZip_Settings s;
        s.nTitle = title;
        s.nFilename = QStringLiteral("a.zip");
        s.nFolder = sandbox.file("zips/");
        s.nValueList = {QStringLiteral("1"), sandbox.file("src/")};
        return s;
    }
    // The first UID of the outcome is the one the context gave the new profile; if the apply
    // fails, the EXPECT records it and the empty string from value(0) is returned.
    QString AddNew(const TProfileSettings& settings) {
        const TApplyOutcome outcome = ApplyProfileSettings(ctx, {{QString(), true, settings}});
        EXPECT_TRUE(outcome.Applied());
        return outcome.UIDs.value(0);
    }
    // The copy is taken before RunSaveAndWait because that call works off the queue, which is then
    // empty for the next check.
    std::deque<TSaveTask> TakeRequests() {
        std::deque<TSaveTask> waiting = ctx.Saver().WaitingRequests();
        ctx.Saver().RunSaveAndWait();
        return waiting;
    }

    TestSandbox sandbox;
    // Declared after sandbox so the sandbox exists when its path is used to build the context's
    // data and language paths.
    TAppContext ctx{TAppPaths{sandbox.path() + "/data/", sandbox.path() + "/Lang/"}};
};

TEST_F(ProfileSettingsCommands, ANewProfileReadsBackAsItsRecordAndIsSaved) {
    TZip_Settings zip = Zip("Archive");
    zip.nCompression = 3;
    zip.nUseVersions = true;
    zip.nVersionsValue = 12;
    const QString uid = AddNew(zip);
    ASSERT_TRUE(uid.startsWith("ZIP"));

    const std::optional<TProfileSettings> read = ReadProfileSettings(ctx, uid);
    ASSERT_TRUE(read && std::holds_alternative<TZip_Settings>(*read));
    EXPECT_EQ(KindOfSettings(*read), TBackupClass::bcZip);
    const TZip_Settings& back = std::get<TZip_Settings>(*read);
    EXPECT_EQ(back.nTitle, "Archive");
    EXPECT_EQ(back.nCompression, 3);
    EXPECT_EQ(back.nVersionsValue, 12);
    EXPECT_EQ(back.nValueList, zip.nValueList);

    // Adding queues the profile's full record and then the list position, which carries no UID; a
    // change, in the next test, queues only the first.
    const std::deque<TSaveTask> expected{{TSaveSetType::stFullProfile, uid}, {TSaveSetType::stListPos, {}}};
    EXPECT_EQ(TakeRequests(), expected);
}

TEST_F(ProfileSettingsCommands, AChangeIsTakenOverAndSavedWithoutTheList) {
    const QString uid = AddNew(Sync("Pair"));
    // Clears the saves from adding, so the later check sees only what the change queued.
    TakeRequests();
    TSyncSettings changed = std::get<TSyncSettings>(*ReadProfileSettings(ctx, uid));
    changed.nTitle = "Renamed";
    changed.nSkipBigFiles = true;
    changed.nBigFileSize = 300;
    // The UIDs of a change hold just the changed profile's own UID, and the read-back record
    // equals the applied one field for field.
    const TApplyOutcome outcome = ApplyProfileSettings(ctx, {{uid, false, changed}});
    ASSERT_TRUE(outcome.Applied());
    EXPECT_EQ(outcome.UIDs, QStringList{uid});
    EXPECT_EQ(std::get<TSyncSettings>(*ReadProfileSettings(ctx, uid)), changed);
    EXPECT_EQ(ctx.FindProfileByUID(uid)->Title(), "Renamed");
    const std::deque<TSaveTask> expected{{TSaveSetType::stFullProfile, uid}};
    EXPECT_EQ(TakeRequests(), expected);
}

TEST_F(ProfileSettingsCommands, ARefusalOfOneRequestAppliesNone) {
    const QString uid = AddNew(Sync("Kept"));
    TakeRequests();
    TSyncSettings changed = Sync("Changed");
    TZip_Settings noItems = Zip("Empty");
    noItems.nValueList.clear();
    // Index is the position in the batch of the request that stopped it; in the first two cases
    // the valid change at position 0 is still not applied because the request at 1 fails, and
    // Failure is set only for a refusal.
    struct TCase {
        const char* name;
        std::vector<TProfileApply> requests;
        TApplyStatus status;
        std::size_t index;
    } cases[] = {
        {"a failed check", {{uid, false, changed}, {QString(), true, noItems}}, TApplyStatus::Refused, 1},
        {"an unknown UID", {{uid, false, changed}, {"SNK20260101000000-0000", false, changed}}, TApplyStatus::NoProfile, 1},
        {"another kind's record", {{uid, false, Zip("Z")}}, TApplyStatus::NoProfile, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TApplyOutcome outcome = ApplyProfileSettings(ctx, c.requests);
        EXPECT_EQ(outcome.Status, c.status);
        EXPECT_EQ(outcome.Index, c.index);
        EXPECT_EQ(outcome.Failure.has_value(), c.status == TApplyStatus::Refused);
        EXPECT_EQ(ctx.Profiles().size(), 1u);
        EXPECT_EQ(ctx.FindProfileByUID(uid)->Title(), "Kept");
        EXPECT_TRUE(ctx.Saver().WaitingRequests().empty());
    }
}

TEST_F(ProfileSettingsCommands, ARunningProfileKeepsItsSettings) {
    const QString uid = AddNew(Sync("Pausing"));
    TLumo_ProfileScript pause(TActionType::taPause);
    pause.AddValue("Pause", "60");
    // A pause action is given to the profile so that its run is still in the task queue when the
    // change is tried.
    ctx.FindProfileByUID(uid)->SetScriptLists({pause}, {}, false);
    TakeRequests();
    RunProfile(ctx, uid, false);
    ASSERT_FALSE(ctx.TaskQueue().IsEmpty());

    const TApplyOutcome outcome = ApplyProfileSettings(ctx, {{uid, false, Sync("Changed")}});
    EXPECT_EQ(outcome.Status, TApplyStatus::Busy);
    EXPECT_EQ(ctx.FindProfileByUID(uid)->Title(), "Pausing");

    // Toggling stops the run; the apply is retried only after the queue no longer has the profile
    // busy, and then the title changes.
    ToggleProfileRun(ctx, uid);
    const TLumo_BackupProfile& profile = *ctx.FindProfileByUID(uid);
    ServeMainThreadWhile([&] { return ctx.TaskQueue().IsBusy(profile); });
    EXPECT_TRUE(ApplyProfileSettings(ctx, {{uid, false, Sync("Changed")}}).Applied());
    EXPECT_EQ(ctx.FindProfileByUID(uid)->Title(), "Changed");
}

} // namespace
