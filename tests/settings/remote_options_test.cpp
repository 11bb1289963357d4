// The off-site transfer options of "Main": read with their defaults and
// ranges, handed to the runs as store options, and written back only once set.

#include "app/app_context.h"
#include "app/settings_loader.h"
#include "settings/global_options.h"

#include "qt_app.h"
#include "test_env.h"

#include <gtest/gtest.h>

namespace {

// Fixture that builds a whole context from nothing but a Backup.ini written into its own sandbox,
// so each case reads only the file it was given.
class RemoteOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApp(); }

    // Each call overwrites data/Backup.ini and makes a fresh context, so a loop can load one case
    // after another without state carrying over; SystemLanguage is fixed to "Eng" before loading.
    std::unique_ptr<TAppContext> Load(const QByteArray& bytes) {
        sandbox.writeFile("data/Backup.ini", bytes);
        auto ctx = std::make_unique<TAppContext>(TAppPaths{sandbox.path() + "/data/", sandbox.path() + "/Lang/"});
        ctx->SystemLanguage = "Eng";
        LoadAllSettings(*ctx);
        return ctx;
    }

    TestSandbox sandbox;
};

TEST_F(RemoteOptionsTest, RunsTakeTheValuesOfMainWithDefaultsForMissingAndOutOfRangeOnes) {
    struct TCase {
        const char* main;
        int connect, stall, retries;
        // The file's value is multiplied by 1024 on the way in: RemoteBandwidthLimit=512 becomes
        // 524288 here, and 0 stays 0.
        qint64 bandwidth; // bytes per second
    };
    // Each out-of-range or unreadable value falls back to its own default without disturbing the
    // others, and 1048576 for the limit is still accepted.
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
        SCOPED_TRACE(c.main);
        // The "[Main]\n" header is always there, so the empty case loads an empty Main section
        // rather than no file at all.
        const auto ctx = Load(QByteArray("[Main]\n") + c.main);
        const TRemoteOptions& options = ctx->RemoteOptions;
        EXPECT_EQ(options.ConnectTimeoutSec, c.connect);
        EXPECT_EQ(options.StallTimeoutSec, c.stall);
        EXPECT_EQ(options.Retries, c.retries);
        EXPECT_EQ(options.BandwidthLimit, c.bandwidth);
    }
}

TEST_F(RemoteOptionsTest, AreWrittenBackOnlyOnceSet) {
    IniDocument untouched;
    // Options left at their defaults add none of the four remote keys to an empty document.
    WriteMainOptions(untouched, TGlobalOptions{});
    for (const char* key : {"RemoteConnectTimeout", "RemoteStallTimeout", "RemoteRetries", "RemoteBandwidthLimit"})
        EXPECT_FALSE(untouched.HasKey(kMainSection, QString::fromLatin1(key))) << key;

    // RemoteStallTimeout=60 equals its default, while 300 for the limit does not.
    const auto ctx = Load("[Main]\nRemoteStallTimeout=60\nRemoteBandwidthLimit=300\n");
    IniDocument written;
    // Seeding the key stands for a file that already holds it, which is the case the write must
    // keep.
    written.SetValue(kMainSection, QStringLiteral("RemoteStallTimeout"), QStringLiteral("60"));
    WriteMainOptions(written, ctx->Options);
    // The limit is written back in the file's unit, 300, not as 307200 bytes per second.
    EXPECT_EQ(written.Value(kMainSection, QStringLiteral("RemoteBandwidthLimit")), QStringLiteral("300"));
    // At its default, but in the file already: kept as it stands.
    EXPECT_EQ(written.Value(kMainSection, QStringLiteral("RemoteStallTimeout")), QStringLiteral("60"));
    // Retries appeared nowhere and stayed at its default, so it is not written.
    EXPECT_FALSE(written.HasKey(kMainSection, QStringLiteral("RemoteRetries")));
}

} // namespace
