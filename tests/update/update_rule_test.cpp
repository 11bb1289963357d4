// When the program checks by itself, and what a finished check records.

#include "settings/global_options.h"
#include "settings/save_settings.h"
#include "update/app_update.h"
#include "update/program_update.h"
#include "util/date_time.h"
#include "util/version.h"

#include "test_env.h"
#include "update_test_support.h"

#include <gtest/gtest.h>

namespace {

// TDateTime counts days, so an hour is 1/24 and a second is 1/86400.
constexpr double kHour = 1.0 / 24;
constexpr double kSecond = kHour / 3600;

} // namespace

TEST(UpdateRule, AutomaticCheckThresholds) {
    const TDateTime now = EncodeDate(2024, 6, 10) + EncodeTime(9, 30, 0, 0);
    struct Case {
        bool autoCheck;
        bool beta;
        TDateTime last;
        bool due;
    };
    // For beta, a check is due after more than 12 whole hours: 13 h - 1 s counts 12 whole hours,
    // so it is not due. Otherwise it is due after more than 3 whole days, so 4 days - 1 s is not
    // due. A zero last time and a last time in the future are both due. Nothing is due with
    // AutoUpdateCheck off.
    const Case cases[] = {
        {true, true, now - 13 * kHour, true},
        {true, true, now - 11 * kHour, false},
        {true, true, now - 12 * kHour - 59 * 60 * kSecond, false}, // 12 whole hours are not more than 12
        {true, true, now - 13 * kHour + kSecond, false},
        {true, false, now - 4, true},
        {true, false, now - 3, false},
        {true, false, now - 4 + kSecond, false},
        {true, false, now - 13 * kHour, false},
        {true, false, 0, true}, // never checked
        {true, true, 0, true},
        {false, false, 0, false},
        {false, true, now - 30, false},
        {true, false, now + 5, true}, // a clock set back
    };
    for (const Case& c : cases) {
        TGlobalOptions options;
        options.AutoUpdateCheck = c.autoCheck;
        options.BetaVersion = c.beta;
        options.AutoUpdateLast = c.last;
        EXPECT_EQ(AutoUpdateCheckDue(options, now), c.due)
            << "auto " << c.autoCheck << " beta " << c.beta << " hours ago " << (now - c.last) * 24;
    }
}

TEST(UpdateRule, OutcomeIsRecordedOnlyAfterASuccessfulCheck) {
    TestSandbox sandbox;
    RecordingNotices notices;
    TLumo_AppUpdate update(notices);
    update.FBeta.SetDownloadTo(sandbox.file("Setup_Beta"));
    const TDateTime now = EncodeDate(2024, 6, 10);
    struct Case {
        bool checkError;
        bool appDownloadError;
        bool betaUsed;
        bool betaDownloadError;
        bool appAvailable;
        bool betaAvailable;
        bool recorded;
        bool available;
    };
    // Nothing is recorded after a check error. If the application download failed, the outcome is
    // recorded only when the beta channel is used and did not fail. Available is the OR of both
    // offers.
    const Case cases[] = {
        {false, false, true, false, true, false, true, true},
        {false, false, true, false, false, false, true, false},
        {false, false, true, false, false, true, true, true},
        {true, false, true, false, false, false, false, false},
        {false, true, false, false, true, false, false, false},
        {false, true, true, false, true, false, true, true},
        {false, true, true, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        update.FCheckVersionError = c.checkError;
        update.FApp.FDownloadError = c.appDownloadError;
        // An empty download path marks the beta channel as unused.
        update.FBeta.SetDownloadTo(c.betaUsed ? sandbox.file("Setup_Beta") : QString());
        update.FBeta.FDownloadError = c.betaDownloadError;
        update.FApp.FAvalible = c.appAvailable;
        update.FBeta.FAvalible = c.betaAvailable;
        TGlobalOptions options;
        // Both fields start with values the outcome would overwrite, so an unchanged value proves
        // nothing was recorded.
        options.UpdateAvailable = !c.available;
        options.AutoUpdateLast = 1;
        TSaveSettings saver(sandbox.path() + "/", sandbox.file("Backup.ini"), {});
        EXPECT_EQ(RecordUpdateOutcome(update, options, saver, now), c.recorded);
        EXPECT_EQ(options.AutoUpdateLast, c.recorded ? now : 1);
        EXPECT_EQ(options.UpdateAvailable, c.recorded ? c.available : !c.available);
        // A recorded outcome queues exactly one stMain save request with no extra arguments.
        EXPECT_EQ(saver.WaitingRequests().size(), c.recorded ? 1u : 0u);
        if (c.recorded) {
            EXPECT_EQ(saver.WaitingRequests().front(), (TSaveTask{TSaveSetType::stMain, {}}));
        }
    }
}

TEST(UpdateRule, AddressComesFromTheSettingsBeforeTheBuild) {
    TGlobalOptions options;
    EXPECT_EQ(UpdateCheckAddress(options), BuiltInUpdateCheckAddress());
    // Surrounding spaces are trimmed; empty settings fall back to the built-in address.
    options.UpdateCheckURL = "  https://updates.example/backup/backup.ini ";
    EXPECT_EQ(UpdateCheckAddress(options), "https://updates.example/backup/backup.ini");
}

TEST(UpdateRule, SetUpForThisProgram) {
    TestSandbox sandbox;
    RecordingNotices notices;
    TLumo_AppUpdate update(notices);
    TGlobalOptions options;
    options.UpdateCheckURL = "https://updates.example/backup/backup.ini";
    options.BetaVersion = true;
    SetUpProgramUpdate(update, options);
    EXPECT_EQ(update.FCheckURL, "https://updates.example/backup/backup.ini");
    EXPECT_EQ(update.FApp.FCurrentVersion, FileVersionText());
    EXPECT_EQ(update.FApp.FCurrentVersion.count('.'), 3);
    EXPECT_EQ(update.FBeta.FCurrentVersion, FileVersionText());
    EXPECT_FALSE(update.FBeta.FDontUse);
    EXPECT_TRUE(update.FDB.FDontUse);
    EXPECT_TRUE(update.FExtFile.FDontUse);
    // Download paths follow the sandbox's replaced home folder, under
    // .cache/norvane-backup/update.
    EXPECT_EQ(update.FApp.FDownloadTo, sandbox.file("home/.cache/norvane-backup/update/Setup"));
    EXPECT_EQ(update.FBeta.FDownloadTo, sandbox.file("home/.cache/norvane-backup/update/Setup_Beta"));
    // Only the application and beta channels are used; the database and external-file channels are
    // set to FDontUse.
    EXPECT_TRUE(update.FApp.FUsed && update.FBeta.FUsed);
    EXPECT_FALSE(update.FDB.FUsed);
    EXPECT_EQ(update.fShowTime, 6);
}
