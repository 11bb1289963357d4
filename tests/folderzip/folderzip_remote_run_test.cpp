// Folder archiving into an sftp:// place, against OpenSSH's sshd on a
// loopback port: each subfolder's archive is staged, read back and uploaded,
// and one whose archive was deleted on the server is archived again.

#include "archive_test_support.h"
#include "folderzip_run_support.h"

#include "sshd_test.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <memory>

namespace {

class FolderZipRemoteRunTest : public TSshdTest<FolderZipRunTest> {
protected:
    // Copies the server's archive of the subfolder to Storage() and checks it
    // there with unzip, 7-Zip and zipfile against the source.
    QString CheckRemoteArchive(const QString& name) const {
        QDir().mkpath(Storage());
        QFile::remove(Storage() + name + ".zip");
        if (!QFile::copy(remote + name + ".zip", Storage() + name + ".zip"))
            return "no archive " + name + ".zip on the server";
        return CheckArchive(name);
    }
};

TEST_F(FolderZipRemoteRunTest, ArchivesEachSubfolderAndAgainWhenItsArchiveVanishedFromTheServer) {
    WriteSource("alpha/a.txt", "alpha");
    WriteSource("alpha/deep/x.bin", QByteArray(200 * 1024, 'x'));
    WriteSource("beta/b.txt", "beta");
    AgeSourceTree();
    TLumo_FolderZip& fz = MakeProfile([&](TFolderZip_Settings& s) {
        s.nSaveToFolder = server->PlaceText(remote);
        s.nSpanningEnabled = true; // one object per archive off-site, whatever this says
        s.nSpanningSizeValue = 10;
    });
    Run(fz);
    ASSERT_EQ(fz.LastError(), TLumo_Error::feNone) << fz.LastErrorText().toStdString();
    EXPECT_EQ(NamesIn(remote), (QStringList{"alpha.zip", "beta.zip"}));
    EXPECT_EQ(CheckRemoteArchive("alpha"), QString());
    EXPECT_EQ(CheckRemoteArchive("beta"), QString());
    EXPECT_FALSE(QFileInfo::exists(sandbox.path() + "/data/staging/" + fz.UID()));

    // Unchanged subfolders are left alone, but one whose archive is gone from
    // the server is archived again.
    const QByteArray betaBefore = FileBytesIn(remote)["beta.zip"];
    const QDateTime betaTime = QFileInfo(remote + "beta.zip").lastModified();
    ASSERT_TRUE(QFile::remove(remote + "alpha.zip"));
    Run(fz);
    ASSERT_EQ(fz.LastError(), TLumo_Error::feNone) << fz.LastErrorText().toStdString();
    EXPECT_EQ(NamesIn(remote), (QStringList{"alpha.zip", "beta.zip"}));
    EXPECT_EQ(CheckRemoteArchive("alpha"), QString());
    EXPECT_EQ(FileBytesIn(remote)["beta.zip"], betaBefore);
    EXPECT_EQ(QFileInfo(remote + "beta.zip").lastModified(), betaTime);
}

// The whole run's share only grows: writing a subfolder's archive and
// sending it each fill part of that subfolder's share.
TEST_F(FolderZipRemoteRunTest, TheWholeRunsShareNeverStepsBackWhenAnUploadStarts) {
    ctx->RemoteOptions.BandwidthLimit = 200 * 1024;
    WriteSource("alpha/a.bin", QByteArray::fromStdString(archive_test::RandomBytes(300 * 1024, 1)));
    WriteSource("beta/b.bin", QByteArray::fromStdString(archive_test::RandomBytes(300 * 1024, 2)));
    AgeSourceTree();
    TLumo_FolderZip& fz = MakeProfile([&](TFolderZip_Settings& s) { s.nSaveToFolder = server->PlaceText(remote); });
    std::vector<int> shares;
    bool uploadSeen = false;
    Run(fz, false, std::nullopt, [&] {
        if (fz.Operation() == TLumo_Operation::fsUpload)
            uploadSeen = true;
        if (!shares.empty() && shares.back() == 100)
            return; // done: the row goes idle and its share back to 0
        if (shares.empty() || shares.back() != fz.ProgressFull())
            shares.push_back(fz.ProgressFull());
    });
    ASSERT_EQ(fz.LastError(), TLumo_Error::feNone) << fz.LastErrorText().toStdString();
    EXPECT_TRUE(uploadSeen);
    std::string seen;
    for (int share : shares)
        seen += std::to_string(share) + " ";
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end())) << seen;
    EXPECT_GE(shares.size(), 4u) << seen;
}

TEST_F(FolderZipRemoteRunTest, AnUnknownHostKeyStopsTheRunWithItsFingerprint) {
    WriteSource("alpha/a.txt", "alpha");
    server->InstallClient(QDir::homePath(), true, false);
    TLumo_FolderZip& fz = MakeProfile([&](TFolderZip_Settings& s) { s.nSaveToFolder = server->PlaceText(remote); });
    Run(fz);
    EXPECT_EQ(fz.LastError(), TLumo_Error::feRemoteStore);
    EXPECT_TRUE(fz.LastErrorText().contains(server->HostFingerprint())) << fz.LastErrorText().toStdString();
    EXPECT_TRUE(NamesIn(remote).isEmpty());
}

} // namespace
