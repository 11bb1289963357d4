/*
 * Tests that loading stored settings text fills an app context correctly. The main options are
 * read by their parsing rules, profiles are counted by kind and put in display order, and schedule
 * entries and per-profile scripts are checked. Most tests take bytes from MakeSettingsFixture,
 * edit them to inject one fault, load them through the base class's Load and check what survived.
 * The faults are a missing file, undecodable positions, an impossible date, binary junk and
 * out-of-range values. The remote transfer options are checked for defaults, ranges and being
 * written back only once they are present.
 */
#include "app/app_context.h"
#include "app/settings_loader.h"
#include "scheduler/schedule.h"
#include "settings/global_options.h"
#include "settings/save_settings.h"

#include "qt_app.h"
#include "settings_load_support.h"
#include "settings_fixture.h"
#include "test_env.h"

#include <gtest/gtest.h>

namespace {

class SettingsLoadTest : public TSettingsLoadTestBase {
protected:
    // Sums the bool comparison as 0 or 1 per profile, giving the family sizes that the tests
    // compare with the fixture's UID lists.
    static int CountKind(const TAppContext& ctx, TBackupClass kind) {
        int n = 0;
        for (const auto& p : ctx.Profiles())
            n += p->Kind() == kind;
        return n;
    }
};

TEST_F(SettingsLoadTest, MissingFileGivesDefaults) {
    // The settings folder points at a path that was never created, so loading finds no file at
    // all.
    TAppContext ctx(TAppPaths{sandbox.path() + "/none/", sandbox.path() + "/Lang/"});
    // Set before loading, so the language fallback can be checked against it.
    ctx.SystemLanguage = "Rus";
    LoadAllSettings(ctx);
    EXPECT_TRUE(ctx.Profiles().empty());
    EXPECT_TRUE(ctx.Options.ShowTrayIcon);
    EXPECT_FALSE(ctx.Options.StayOnTop);
    // No language stored: the system's built-in table, marked built-in.
    EXPECT_EQ(ctx.Options.Language, "Rus");
    EXPECT_TRUE(ctx.Options.LanguageLocal);
}

TEST_F(SettingsLoadTest, MainOptionsFollowTheReadingRules) {
    const auto ctx = Load("[main]\nshowtrayicon=yes\nStayOnTop=2\nBetaVersion=$1F\nAutoUpdateCheck=0x0\n"
                          "AutoUpdateLast=2024113010101\nDelayedStart=junk\nLanguage=Eng\n");
    EXPECT_TRUE(ctx->Options.ShowTrayIcon);  // "yes" is not a number: default true
    EXPECT_TRUE(ctx->Options.StayOnTop);     // any non-zero integer
    EXPECT_TRUE(ctx->Options.BetaVersion);   // hexadecimal
    EXPECT_FALSE(ctx->Options.AutoUpdateCheck);
    EXPECT_EQ(ctx->Options.AutoUpdateLast, 0.0); // 13 digits: never
    // "junk" is not a number, so DelayedStart keeps its default, which is expected to be true.
    EXPECT_TRUE(ctx->Options.DelayedStart);
}

TEST_F(SettingsLoadTest, AnImpossibleDateInMainKeepsWhatWasReadBeforeIt) {
    // Month 13 makes the date impossible and stops the section there, so DelayedStart=0 after it
    // is never applied.
    const auto ctx = Load("[Main]\nStayOnTop=1\nAutoUpdateLast=20241399000000\nDelayedStart=0\n");
    EXPECT_TRUE(ctx->Options.StayOnTop);
    EXPECT_TRUE(ctx->Options.DelayedStart); // read after the bad date: default
}

TEST_F(SettingsLoadTest, FullFixtureLoadsEveryProfileInDisplayOrder) {
    const TSettingsFixture f = MakeSettingsFixture(30);
    // The same fixture is loaded three ways: as made with CRLF line ends, with LF only, and
    // without its first three bytes.
    for (const QByteArray& bytes : {f.Bytes, QByteArray(f.Bytes).replace("\r\n", "\n"), f.Bytes.mid(3)}) {
        const auto ctx = Load(bytes);
        EXPECT_EQ(CountKind(*ctx, TBackupClass::bcSync), f.SyncUIDs.size());
        EXPECT_EQ(CountKind(*ctx, TBackupClass::bcZip), f.ZipUIDs.size());
        EXPECT_EQ(CountKind(*ctx, TBackupClass::bcFolderZip), f.FolderZipUIDs.size());
        // The stored positions give folder-zip, then zip, then sync, which differs from the load
        // order the next test expects.
        EXPECT_EQ(ctx->DisplayOrderUIDs(), f.FolderZipUIDs + f.ZipUIDs + f.SyncUIDs);
        // One schedule entry is expected for each loaded profile.
        EXPECT_EQ(ctx->Schedule().Entries().size(), static_cast<size_t>(f.ProfileCount()));
        const TLumo_BackupProfile* first = ctx->FindProfileByUID(f.SyncUIDs.first());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->ScriptsBefore().size(), 2u);
        EXPECT_EQ(first->ScriptsAfter().size(), 2u);
        EXPECT_TRUE(first->Values().bHaveCron);
    }
}

TEST_F(SettingsLoadTest, UndecodablePositionsGiveLoadOrder) {
    TSettingsFixture f = MakeSettingsFixture(6);
    // 10 is the length of "Positions=", so at is the first byte of the value, and six bytes there
    // are overwritten so the positions no longer decode.
    const qsizetype at = f.Bytes.indexOf("Positions=") + 10;
    f.Bytes.replace(at, 6, "ZZZZZZ");
    const auto ctx = Load(f.Bytes);
    // Without usable positions the display order is the load order: sync, zip, folder-zip.
    EXPECT_EQ(ctx->DisplayOrderUIDs(), f.SyncUIDs + f.ZipUIDs + f.FolderZipUIDs);
}

TEST_F(SettingsLoadTest, AnErrorStopsOnlyItsOwnFamily) {
    TSettingsFixture f = MakeSettingsFixture(9);
    // The second sync profile has an impossible last-run time.
    const QByteArray marker = "[" + f.SyncUIDs[1].toLatin1() + "_st]\r\nLastActive=20241201083000";
    ASSERT_TRUE(f.Bytes.contains(marker));
    f.Bytes.replace(marker, "[" + f.SyncUIDs[1].toLatin1() + "_st]\r\nLastActive=20241301083000");
    const auto ctx = Load(f.Bytes);
    // Only the first sync profile survives because the sync family stops at the bad one, while the
    // zip and folder-zip families still load in full.
    EXPECT_EQ(CountKind(*ctx, TBackupClass::bcSync), 1);
    EXPECT_NE(ctx->FindProfileByUID(f.SyncUIDs[0]), nullptr);
    EXPECT_EQ(ctx->FindProfileByUID(f.SyncUIDs[1]), nullptr);
    EXPECT_EQ(CountKind(*ctx, TBackupClass::bcZip), f.ZipUIDs.size());
    EXPECT_EQ(CountKind(*ctx, TBackupClass::bcFolderZip), f.FolderZipUIDs.size());
}

TEST_F(SettingsLoadTest, BinaryJunkAndOddValuesNeverCrash) {
    TSettingsFixture f = MakeSettingsFixture(9);
    QByteArray junk;
    // 131 is odd, so over every 256 consecutive i the value i*131+7 mod 256 takes all 256 byte
    // values, control and non-ASCII bytes included, eight times over.
    for (int i = 0; i < 2048; ++i)
        junk.append(static_cast<char>((i * 131 + 7) % 256));
    // The junk is placed just before the ZipList section header, ending the section that precedes
    // it.
    f.Bytes.replace("[ZipList]", junk + "\r\n[ZipList]");
    f.Bytes.replace("Compression=6", "Compression=99");
    f.Bytes.replace("ProfileScript_After=", "ProfileScript_After=DEADBEEF");
    const auto ctx = Load(f.Bytes);
    // No profile may be lost to the junk, the out-of-range compression level or the odd script
    // value.
    EXPECT_EQ(static_cast<int>(ctx->Profiles().size()), f.ProfileCount());
}

// The off-site transfer options of "Main": read with their defaults and
// ranges, handed to the runs as store options, and written back only once set.
TEST_F(SettingsLoadTest, RunsTakeTheRemoteOptionsOfMainWithDefaultsForMissingAndOutOfRangeOnes) {
    struct TCase {
        const char* main;
        int connect, stall, retries;
        qint64 bandwidth; // bytes per second
    };
    // 512 in the file becomes 512*1024 bytes per second, so the stored limit is in units of 1024
    // bytes; 1048576 in the last case gives 1024^3.
    const TCase cases[] = {
        {"", 30, 60, 3, 0},
        {"RemoteConnectTimeout=5\nRemoteStallTimeout=20\nRemoteRetries=0\nRemoteBandwidthLimit=512\n", 5, 20, 0,
         512 * 1024},
        // Outside their ranges or unreadable: the defaults.
        {"RemoteConnectTimeout=0\nRemoteStallTimeout=99999\nRemoteRetries=-1\nRemoteBandwidthLimit=-5\n", 30, 60, 3, 0},
        {"RemoteRetries=many\n", 30, 60, 3, 0},
        {"RemoteRetries=10\nRemoteBandwidthLimit=1048576\n", 30, 60, 10, 1024LL * 1024 * 1024},
    };
    for (const TCase& c : cases) {
        // Labels any failure with the case's Main text.
        SCOPED_TRACE(c.main);
        const auto ctx = Load(QByteArray("[Main]\n") + c.main);
        const TRemoteOptions& options = ctx->RemoteOptions;
        EXPECT_EQ(options.ConnectTimeoutSec, c.connect);
        EXPECT_EQ(options.StallTimeoutSec, c.stall);
        EXPECT_EQ(options.Retries, c.retries);
        EXPECT_EQ(options.BandwidthLimit, c.bandwidth);
    }
}

TEST_F(SettingsLoadTest, RemoteOptionsAreWrittenBackOnlyOnceSet) {
    IniDocument untouched;
    // Default options alone must write none of the four remote keys.
    WriteMainOptions(untouched, TGlobalOptions{});
    for (const char* key : {"RemoteConnectTimeout", "RemoteStallTimeout", "RemoteRetries", "RemoteBandwidthLimit"})
        EXPECT_FALSE(untouched.HasKey(kMainSection, QString::fromLatin1(key))) << key;

    const auto ctx = Load("[Main]\nRemoteStallTimeout=60\nRemoteBandwidthLimit=300\n");
    IniDocument written;
    // Pre-seeds the document as if the file already held RemoteStallTimeout, before the options
    // are written over it.
    written.SetValue(kMainSection, QStringLiteral("RemoteStallTimeout"), QStringLiteral("60"));
    WriteMainOptions(written, ctx->Options);
    EXPECT_EQ(written.Value(kMainSection, QStringLiteral("RemoteBandwidthLimit")), QStringLiteral("300"));
    // At its default, but in the file already: kept as it stands.
    EXPECT_EQ(written.Value(kMainSection, QStringLiteral("RemoteStallTimeout")), QStringLiteral("60"));
    // Never set and not in the document, so it is not written.
    EXPECT_FALSE(written.HasKey(kMainSection, QStringLiteral("RemoteRetries")));
}

} // namespace
