// An archive backup reads its new archive back before it replaces the last
// good one: a fault the writer did not notice (a flipped byte in one entry's
// data, a cut last segment) fails the run with the entry's name and leaves the
// previous archive byte for byte; a good archive passes and extracts to the source.

#include "zip_run_support.h"

#include "app/save_steps.h"
#include "app/settings_loader.h"
#include "profiles/backup_profile.h"
#include "zip/zip_persistence.h"

#include "archive/winzip_aes.h"

#include "archive_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <filesystem>
#include <map>

namespace {

class ZipReadBackRunTest : public ZipRunTest {
protected:
    ZipReadBackRunTest() {
        // Data that deflates poorly, so that every entry has data to damage;
        // 11 MiB with a split size of 10 MiB gives two segments.
        sandbox.writeFile("src/photo.raw", RandomBytes(11 * 1024 * 1024 + 4096, 7));
    }

    TLumo_Zip& MakeProfile(bool split, bool password, bool verify = true, bool aes = false) {
        return MakeZip("Backup.zip", [&](TZip_Settings& s) {
            if (aes)
                s.nEncryptionMethod = TArchiveEncryption::aeAes256;
            s.nCompression = 1;
            s.nSpanEn = split;
            s.nSpanValue = 10;
            s.nVerifyArchive = verify;
            if (password) {
                s.nPassword = "pw";
                s.nPasswordModified = true;
            }
        });
    }
};

struct FaultCase {
    const char* name;
    bool split;
    bool password;
    bool truncate; // cut the last file instead of flipping a byte of photo.raw's data
    bool aes = false;
    bool codeByte = false; // flip a byte of photo.raw's authentication code (AES) instead of its data
};

class ArchiveFaults : public ZipReadBackRunTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ArchiveFaults, AreCaughtAndThePreviousArchiveStaysByteForByte) {
    const FaultCase& c = GetParam();
    if (c.aes && !archive::WinZipAesAvailable())
        GTEST_SKIP() << "this build has no AES";
    TLumo_Zip& zip = MakeProfile(c.split, c.password, true, c.aes);
    Run(zip);
    ASSERT_EQ(zip.LastError(), TLumo_Error::feNone) << zip.LastErrorText().toStdString();
    const auto previous = FileBytesIn(Target());
    ASSERT_EQ(previous.size(), c.split ? 2u : 1u);
    const TDateTime lastActive = zip.LastActive();

    sandbox.writeFile("src/report.txt", "report, second edition");
    now += 1.0 / 24;
    ctx->WrittenArchiveHook = [&](const std::vector<std::string>& files) {
        if (c.truncate)
            archive_test::TruncateFile(files.back(), std::filesystem::file_size(files.back()) / 2);
        else if (c.codeByte)
            ASSERT_TRUE(archive_test::FlipEntryTailByte(files, "photo.raw", 3));
        else
            ASSERT_TRUE(archive_test::FlipEntryDataByte(files, "photo.raw", 5000));
    };
    Run(zip);
    ctx->WrittenArchiveHook = nullptr;

    EXPECT_EQ(zip.LastError(), TLumo_Error::feReadBack);
    const QString text = zip.LastErrorText();
    if (c.aes) {
        EXPECT_TRUE(text.contains("authentication code")) << text.toStdString();
    }
    EXPECT_TRUE(text.contains("did not read back")) << text.toStdString();
    if (c.truncate) {
        EXPECT_TRUE(text.contains(QRegularExpression("'[^']+': "))) << text.toStdString();
    }
    else
        EXPECT_TRUE(text.contains("'photo.raw': ")) << text.toStdString();
    EXPECT_EQ(FileBytesIn(Target()), previous) << "the previous archive is untouched and nothing is left over";
    EXPECT_EQ(zip.LastActive(), lastActive);
}

INSTANTIATE_TEST_SUITE_P(ZipReadBackRun, ArchiveFaults,
                         ::testing::Values(FaultCase{"FlippedByte", false, false, false},
                                           FaultCase{"FlippedByteEncrypted", false, true, false},
                                           FaultCase{"FlippedByteSplit", true, false, false},
                                           FaultCase{"TruncatedFile", false, false, true},
                                           FaultCase{"TruncatedLastSegment", true, true, true},
                                           FaultCase{"FlippedByteAes", false, true, false, true},
                                           FaultCase{"FlippedCodeByteAes", false, true, false, true, true},
                                           FaultCase{"FlippedByteSplitAes", true, true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A good archive passes the read-back, takes its place and extracts to the source.
TEST_F(ZipReadBackRunTest, AGoodArchivePassesAndExtractsToTheSource) {
    if (!HasTool("unzip") || !HasTool("diff"))
        GTEST_SKIP() << "unzip and diff are needed (scripts/install-deps.sh installs them)";
    TLumo_Zip& zip = MakeProfile(false, false);
    Run(zip);
    ASSERT_EQ(zip.LastError(), TLumo_Error::feNone) << zip.LastErrorText().toStdString();
    const QString extracted = sandbox.path() + "/extracted/";
    QDir().mkpath(extracted);
    QProcess unzip;
    unzip.start("unzip", {"-q", Target() + "Backup.zip", "-d", extracted});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    ASSERT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    QProcess diff;
    diff.setProcessChannelMode(QProcess::MergedChannels);
    diff.start("diff", {"-r", Source(), extracted});
    ASSERT_TRUE(diff.waitForFinished(60000));
    EXPECT_EQ(diff.exitCode(), 0) << diff.readAll().toStdString();
}

// With the option off the damage goes through: the hook really damages, and
// the option is what stops it.
TEST_F(ZipReadBackRunTest, WithTheOptionOffNothingIsReadBack) {
    TLumo_Zip& zip = MakeProfile(false, false, false);
    ctx->WrittenArchiveHook = [](const std::vector<std::string>& files) {
        ASSERT_TRUE(archive_test::FlipEntryDataByte(files, "photo.raw", 5000));
    };
    Run(zip);
    ctx->WrittenArchiveHook = nullptr;
    EXPECT_EQ(zip.LastError(), TLumo_Error::feNone);
    EXPECT_EQ(NamesIn(Target()), QStringList({"Backup.zip"}));
    if (HasTool("unzip")) {
        EXPECT_NE(UnzipTest(Target() + "Backup.zip"), 0) << "the damaged archive was placed";
    }
}

// The option is on for every profile that does not say otherwise, survives a
// save and reload, and a file saved before it existed saves without the key.
TEST_F(ZipReadBackRunTest, TheOptionSurvivesASaveAndReloadAndDefaultsToOn) {
    for (const bool verify : {false, true}) {
        TLumo_Zip& zip = MakeProfile(false, false, verify);
        IniDocument out;
        ApplySaveRequest(out, TSaveTask{TSaveSetType::stFullProfile, zip.UID()}, *ctx);
        const QByteArray bytes = out.ToBytes();
        EXPECT_EQ(bytes.contains("VerifyArchive="), !verify) << bytes.toStdString();
        auto second = NewContext();
        LoadZip(*second, IniDocument::FromBytes(bytes));
        ASSERT_EQ(second->Profiles().size(), 1u);
        EXPECT_EQ(second->Profiles().front()->Zip()->VerifyArchive(), verify);
    }
}

} // namespace
