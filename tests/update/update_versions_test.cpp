// Short versions for the notices and the comparisons the check makes.

#include "update/app_update.h"
#include "update/update_version.h"
#include "util/version.h"

#include <gtest/gtest.h>

TEST(UpdateVersions, MiniVersionDropsTrailingZeroGroups) {
    const std::pair<const char*, const char*> cases[] = {
        {"2.5.0.0", "2.5"},   {"2.5.1.0", "2.5.1"}, {"2.0.5.0", "2.0.5"}, {"3.0.0.0", "3"}, {"0.0.0.0", "0"},
        {"2.6.0.1", "2.6.0.1"}, {"1.10", "1.10"},   {"10.0", "10"},       {"2.5.00", "2.5.00"},
    };
    for (const auto& [version, mini] : cases)
        EXPECT_EQ(MiniVersion(version), mini) << version;
}

TEST(UpdateVersions, OfferedVersionIsNewerOnlyWhenGreater) {
    struct Case {
        const char* offered;
        const char* running;
        bool newer;
    };
    const Case cases[] = {
        {"2.6.0.0", "2.5.3.1", true},  {"2.6.0.0", "2.6.0.0", false}, {"2.5.3.0", "2.5.3.1", false},
        {"1.10.0.0", "1.9.5.0", true}, {"", "0.0.0.1", false},        {"2.5.3.2", "2.5.3.1", true},
        {"3", "2.9.9.9", false},       {"x.7.0.0", "0.6.9.9", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVersionNewer(c.offered, c.running), c.newer) << c.offered << " vs " << c.running;
}

TEST(UpdateVersions, InstallerKeepsOnlyAPlainExtensionOfItsAddress) {
    // The suffix is taken after the last dot of the path, with any query ignored. A suffix
    // containing a space or longer than a short limit gives "".
    const std::pair<const char*, const char*> cases[] = {
        {"https://host/dl/norvane-backup_2.6.0_amd64.deb", ".deb"},
        {"https://host/dl/Setup.exe?token=a.b", ".exe"},
        {"https://host/dl/archive.tar.gz", ".gz"},
        {"https://host/dl/install", ""},
        {"https://host/dl/evil.de b", ""},
        {"https://host/dl/x.verylongextension", ""},
    };
    for (const auto& [url, suffix] : cases)
        EXPECT_EQ(InstallerSuffix(url), suffix) << url;
}
