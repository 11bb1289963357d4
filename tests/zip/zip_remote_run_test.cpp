// Archive backups whose folder is an sftp:// place, against OpenSSH's sshd on
// a loopback port: the archive is staged, read back and uploaded whole,
// versions are rotated from the server's listing, and failures keep the
// previous remote version.

#include "zip_run_support.h"

#include "archive_test_support.h"
#include "sshd_test.h"

#include "app/run_progress_board.h"
#include "lang/language.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <memory>

namespace {

class ZipRemoteRunTest : public TSshdTest<ZipRunTest> {
protected:
    void SetUp() override {
        TSshdTest::SetUp();
        if (HasFatalFailure())
            return;
        sandbox.writeFile("src/report.txt", "report, first edition");
        sandbox.writeFile("src/deep/photo.raw", RandomBytes(300 * 1024, 1));
    }

    TLumo_Zip& MakeRemoteZip(TZipVersion versions, int value) {
        return MakeZip(QStringLiteral("Backup.zip"), [&](TZip_Settings& s) {
            s.nFolder = server->PlaceText(remote);
            s.nUseVersions = versions != TZipVersion::zvNone;
            s.nItemsVersions = versions == TZipVersion::zvItems;
            s.nVersionsValue = value;
            s.nSpanEn = true; // an off-site archive is one object whatever this says
            s.nSpanValue = 10;
        });
    }

    void ExpectGoodArchive(const QString& path) {
        EXPECT_EQ(UnzipTest(path), 0) << path.toStdString();
        const std::string sevenZip = archive_test::SevenZipTool();
        ASSERT_FALSE(sevenZip.empty());
        EXPECT_EQ(archive_test::RunCommand(sevenZip + " t " + archive_test::Quote(path.toStdString())).exitCode, 0)
            << path.toStdString();
    }

    QString StagingOf(const TLumo_Zip& zip) const { return sandbox.path() + "/data/staging/" + zip.UID(); }
};

TEST_F(ZipRemoteRunTest, KeepsTheNewestVersionsByCountAndTouchesNothingElse) {
    // Files of others at the place: never counted, never removed.
    sandbox.writeFile("foreign", "x");
    QFile::copy(sandbox.file("foreign"), remote + "Backup_other.zip");
    QFile::copy(sandbox.file("foreign"), remote + "Notes.txt");
    TLumo_Zip& zip = MakeRemoteZip(TZipVersion::zvItems, 2);
    for (int run = 0; run < 3; ++run) {
        sandbox.writeFile("src/report.txt", QByteArray("edition ") + QByteArray::number(run));
        now += 1.0 / 24;
        Run(zip);
        ASSERT_EQ(zip.LastError(), TLumo_Error::feNone) << zip.LastErrorText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(StagingOf(zip)));
    }
    EXPECT_EQ(NamesIn(remote), (QStringList{"Backup[1].zip", "Backup[2].zip", "Backup_other.zip", "Notes.txt"}));
    for (const QString& name : {QStringLiteral("Backup[1].zip"), QStringLiteral("Backup[2].zip")})
        ExpectGoodArchive(remote + name);
    const ArchiveListing newest = ListArchive(remote + "Backup[2].zip");
    ASSERT_TRUE(newest.ok) << newest.message.toStdString();
    EXPECT_TRUE(newest.names.contains("deep/photo.raw"));
    EXPECT_TRUE(newest.names.contains("report.txt"));
    QStringList recorded;
    for (const TFileVersion& version : StoredVersions(zip))
        recorded << version.Filename;
    EXPECT_EQ(recorded, (QStringList{server->PlaceText(remote) + "Backup[1].zip",
                                     server->PlaceText(remote) + "Backup[2].zip"}));
}

TEST_F(ZipRemoteRunTest, DropsVersionsOlderThanTheDaysByTheServersTimes) {
    TLumo_Zip& zip = MakeRemoteZip(TZipVersion::zvDates, 2);
    Run(zip);
    ASSERT_EQ(zip.LastError(), TLumo_Error::feNone) << zip.LastErrorText().toStdString();
    QFile::copy(remote + "Backup.zip", remote + "Other.zip");
    // The server says both are three days old; only the profile's own goes.
    for (const QString& name : {QStringLiteral("Backup.zip"), QStringLiteral("Other.zip")})
        ASSERT_EQ(QProcess::execute("touch", {"-d", "3 days ago", remote + name}), 0);
    sandbox.writeFile("src/report.txt", "report, second edition");
    Run(zip);
    ASSERT_EQ(zip.LastError(), TLumo_Error::feNone) << zip.LastErrorText().toStdString();
    EXPECT_EQ(NamesIn(remote), (QStringList{"Backup[1].zip", "Other.zip"}));
    ExpectGoodArchive(remote + "Backup[1].zip");
    ASSERT_EQ(StoredVersions(zip).size(), 1u);
}

// A run that cannot store its archive says why on the row and leaves the
// previous remote version as it was, with no part of the new one visible.
TEST_F(ZipRemoteRunTest, FailuresKeepThePreviousRemoteVersion) {
    TLumo_Zip& zip = MakeRemoteZip(TZipVersion::zvNone, 30);
    Run(zip);
    ASSERT_EQ(zip.LastError(), TLumo_Error::feNone) << zip.LastErrorText().toStdString();
    const auto previous = FileBytesIn(remote);
    ASSERT_EQ(previous.size(), 1u);

    struct TCase {
        const char* what;
        std::function<void()> arrange;
        QString expected; // in the row's text
    };
    const TCase cases[] = {
        {"unknown host key", [] { server->InstallClient(QDir::homePath(), true, false); }, server->HostFingerprint()},
        {"wrong key", [] { server->InstallClient(QDir::homePath(), false, true); }, "refused"},
        {"missing folder", [&] { ASSERT_TRUE(QDir().rename(remote.chopped(1), server->Root() + "/moved")); }, "not found"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        server->InstallClient(QDir::homePath());
        c.arrange();
        sandbox.writeFile("src/report.txt", QByteArray("edition ") + c.what);
        Run(zip);
        EXPECT_EQ(zip.LastError(), TLumo_Error::feRemoteStore);
        EXPECT_TRUE(zip.LastErrorText().contains(c.expected, Qt::CaseInsensitive))
            << zip.LastErrorText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(StagingOf(zip)));
        if (QFileInfo::exists(server->Root() + "/moved")) {
            ASSERT_TRUE(QDir().rename(server->Root() + "/moved", remote.chopped(1)));
        }
        EXPECT_EQ(FileBytesIn(remote), previous);
    }
}

// An upload shows its own phase and the share of its bytes sent, on the
// row and on the terminal's line, and keeps to the limit the settings give.
TEST_F(ZipRemoteRunTest, AnUploadShowsItsPhaseAndBytesAndKeepsToTheLimit) {
    ctx->RemoteOptions.BandwidthLimit = 100 * 1024;
    TLumo_Zip& zip = MakeRemoteZip(TZipVersion::zvNone, 30);
    TRunProgressBoard board(*ctx, {zip.UID()});
    const QString phase = LngText(Lng::lng_Global_RemoteUploading);
    QSet<int> percents;
    QStringList lines;
    QElapsedTimer clock;
    clock.start();
    RunServing(zip, [&] {
        if (zip.Operation() != TLumo_Operation::fsUpload)
            return;
        EXPECT_EQ(zip.StatusText(), phase);
        percents.insert(zip.Progress());
        for (const QString& line : board.Look())
            if (line.contains(phase))
                lines << line;
    });
    const qint64 elapsedMs = clock.elapsed();
    ASSERT_EQ(zip.LastError(), TLumo_Error::feNone) << zip.LastErrorText().toStdString();
    // A quarter below the exact time leaves room for the first burst.
    EXPECT_GE(elapsedMs, QFileInfo(remote + "Backup.zip").size() * 1000 / (100 * 1024) * 3 / 4);
    EXPECT_GE(percents.size(), 3u) << "the row's share did not move with the bytes";
    ASSERT_FALSE(lines.isEmpty());
    // "... Status: uploading ... 120 KB of 300 KB ..."
    EXPECT_TRUE(lines.last().contains(" of ")) << lines.last().toStdString();
    ExpectGoodArchive(remote + "Backup.zip");
}

// A link planted where the staging folder goes is refused: the files it
// points to stay, and nothing is sent.
TEST_F(ZipRemoteRunTest, AStagingFolderThatIsALinkIsRefusedAndWhatItPointsToStays) {
    TLumo_Zip& zip = MakeRemoteZip(TZipVersion::zvNone, 30);
    sandbox.writeFile("precious/keep.txt", "keep me");
    sandbox.writeFile("precious/deep/also.txt", "and me");
    ASSERT_TRUE(QDir().mkpath(sandbox.path() + "/data/staging"));
    ASSERT_TRUE(QFile::link(sandbox.path() + "/precious", StagingOf(zip)));
    Run(zip);
    EXPECT_EQ(zip.LastError(), TLumo_Error::feFolderCreate);
    EXPECT_TRUE(zip.LastErrorText().contains("symbolic link")) << zip.LastErrorText().toStdString();
    EXPECT_TRUE(QFileInfo(StagingOf(zip)).isSymLink());
    EXPECT_EQ(sandbox.readFile("precious/keep.txt"), "keep me");
    EXPECT_EQ(sandbox.readFile("precious/deep/also.txt"), "and me");
    EXPECT_EQ(NamesIn(sandbox.path() + "/precious/"), (QStringList{"deep", "keep.txt"}));
    EXPECT_TRUE(NamesIn(remote).isEmpty());
}

// The network cut again and again while the archive is on its way: every
// retry fails, the run reports it, the previous version stays; the next run
// removes what the cut uploads left.
TEST_F(ZipRemoteRunTest, CutUploadsKeepThePreviousVersionAndLeaveNothingBehind) {
    TLumo_Zip& zip = MakeRemoteZip(TZipVersion::zvNone, 30);
    Run(zip);
    ASSERT_EQ(zip.LastError(), TLumo_Error::feNone) << zip.LastErrorText().toStdString();
    const auto previous = FileBytesIn(remote);

    sandbox.writeFile("src/deep/photo.raw", RandomBytes(40 * 1024 * 1024, 2));
    int cuts = 0;
    RunServing(zip, [&] {
        for (const QString& name : QDir(remote).entryList(QDir::Files | QDir::Hidden))
            if (name.contains(".nvpart") && QFileInfo(remote + name).size() > 0) {
                server->CutConnections();
                ++cuts;
                return;
            }
    });
    ASSERT_GT(cuts, 0);
    EXPECT_EQ(zip.LastError(), TLumo_Error::feRemoteStore) << zip.LastErrorText().toStdString();
    std::map<QString, QByteArray> visible;
    for (const auto& [name, bytes] : FileBytesIn(remote))
        if (!name.startsWith(u'.'))
            visible[name] = bytes;
    EXPECT_EQ(visible, previous);

    Run(zip);
    ASSERT_EQ(zip.LastError(), TLumo_Error::feNone) << zip.LastErrorText().toStdString();
    EXPECT_EQ(NamesIn(remote), QStringList{"Backup.zip"});
    ExpectGoodArchive(remote + "Backup.zip");
}

} // namespace
