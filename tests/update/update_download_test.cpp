// Downloads of an offered installer from the test server: only a complete
// file that matches the descriptor gets its final name and the notice that
// offers to install it; everything else is deleted and offered again.

#include "update_test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

using enum TUpdateNoticeKind;

namespace {

// Computes each byte from its index alone. Every run therefore serves the same content, and the
// tests can compare the downloaded file and its SHA-256 with this buffer. Every position is
// written, so Qt::Uninitialized leaves no unset bytes.
QByteArray InstallerBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return bytes;
}

// toHex yields lower-case digits. The first test upper-cases them in the descriptor and still
// expects the digest to be accepted.
QString Sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

class UpdateDownloadTest : public UpdateServerTest {
protected:
    void SetUp() override {
        UpdateServerTest::SetUp();
        // GTEST_SKIP in the base SetUp only returns from that function. Without this check, server
        // would be null at the Put below.
        if (IsSkipped())
            return;
        // 300 * 1024 + 17 gives 307217 bytes. SizeLine() declares this count, and the cases that
        // use half ask for 153608 of it.
        installer = InstallerBytes(300 * 1024 + 17);
        server->Put("setup.deb", installer);
    }

    // Checks a descriptor that offers the installer at path with the given extra lines.
    void Offer(const QString& path, const QString& extra) {
        server->Put("backup.ini", ApplicationDescriptor("2.6.0.0", "FileUrl=" + server->Url(path) + "\r\n" + extra));
        ASSERT_TRUE(Check(true, "/files/backup.ini"));
        ASSERT_EQ(notices.Kinds(), std::vector{unNewVersion}) << update->LastErrorText().toStdString();
        notices.Shown.clear();
    }
    QString SizeLine() const { return QStringLiteral("Size=%1\r\n").arg(installer.size()); }
    // The final name joins the fixture's "Setup" base with the URL's suffix, for example
    // "/files/setup.deb" becomes cache/update/Setup.deb.
    QString Target() const { return TLumo_AppUpdate::DownloadedFile(update->FApp); }
    QStringList CacheFiles() const {
        // Hidden and system entries are listed too, so a leftover ".part" or dot-file makes the
        // list non-empty.
        return QDir(sandbox.file("cache/update")).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QByteArray installer;
};

TEST_F(UpdateDownloadTest, CompleteDownloadGetsItsNameAndTheInstallNotice) {
    Offer("/files/setup.deb", SizeLine() + "Sha256=" + Sha256Hex(installer).toUpper() + "\r\n");
    ASSERT_TRUE(Download());
    EXPECT_FALSE(update->FApp.FDownloadError) << update->LastErrorText().toStdString();
    EXPECT_EQ(Target(), sandbox.file("cache/update/Setup.deb"));
    // Only the final name is left, so the partial file was renamed or removed.
    EXPECT_EQ(CacheFiles(), QStringList{"Setup.deb"});
    EXPECT_EQ(sandbox.readFile("cache/update/Setup.deb"), installer);
    ASSERT_EQ(notices.Kinds(), std::vector{unReadyToInstall});
    EXPECT_EQ(notices.Shown.front().Text, "Update downloaded, start install right now?");
    EXPECT_EQ(notices.Shown.front().LinkText, "Install!");
    EXPECT_EQ(notices.Shown.front().LinkImage, TUpdateLinkImage::ulInstall);
    EXPECT_EQ(notices.Shown.front().Time, 0);
    // The installer is asked for with the program's own name as agent.
    const QStringList requests = server->Requests();
    // The log has one line per request: first the descriptor, then the installer.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[1].startsWith("/files/setup.deb\t"));
    EXPECT_FALSE(requests[1].endsWith("Mozilla/6.0"));

    // The ready notice's link passes Target() to OpenInstaller. Only because that returns
    // openSucceeds (true here) is FOnInstallStarted counted.
    ClickLastLink();
    EXPECT_EQ(opened, QStringList{Target()});
    EXPECT_EQ(installStarted, 1);
}

TEST_F(UpdateDownloadTest, SizeOnlyDescriptorStillVouchesForTheFile) {
    // "/stream/" is the path the failure cases describe as streamed. Size alone, without a Sha256
    // line, is enough for success.
    Offer("/stream/setup.deb", SizeLine());
    ASSERT_TRUE(Download());
    EXPECT_FALSE(update->FApp.FDownloadError) << update->LastErrorText().toStdString();
    EXPECT_EQ(notices.Kinds(), std::vector{unReadyToInstall});
    EXPECT_EQ(CacheFiles(), QStringList{"Setup.deb"});
}

// All cases share one checker and server, in order. The loop relies on each failure resetting
// FActive and leaving only its own notice. Size mismatches in both directions, a wrong digest, a
// missing Size line even with a correct digest, HTTP errors, a stall past the fixture's 1500 ms
// StallTimeoutMs, and a redirect to plain http all end the same way.
TEST_F(UpdateDownloadTest, FaultyTransfersLeaveNothingAndOfferARetry) {
    const QString digest = "Sha256=" + Sha256Hex(installer) + "\r\n";
    // With 307217 bytes this is "?bytes=153608", from integer division.
    const QString half = QStringLiteral("?bytes=%1").arg(installer.size() / 2);
    struct Case {
        const char* what;
        QString path;
        QString extra;
    };
    const Case cases[] = {
        {"stops early", "/cut/setup.deb" + half, SizeLine()},
        {"closes before its announced length", "/cutlen/setup.deb" + half, SizeLine()},
        {"sends more than the size, streamed", "/stream/setup.deb", QStringLiteral("Size=1000\r\n")},
        {"never ends", "/endless", QStringLiteral("Size=1000\r\n")},
        {"announces more than the size", "/files/setup.deb", QStringLiteral("Size=1000\r\n")},
        {"sends less than the size", "/files/setup.deb", QStringLiteral("Size=%1\r\n").arg(installer.size() + 1)},
        {"has another digest", "/files/setup.deb", SizeLine() + "Sha256=" + Sha256Hex("other") + "\r\n"},
        {"comes without a size", "/files/setup.deb", digest},
        {"is missing", "/files/nothing.deb", SizeLine()},
        {"is refused", "/status/500", SizeLine()},
        {"stalls halfway", "/stalllen/setup.deb", SizeLine()},
        {"is redirected to http", "/redirect?to=" + QString::fromLatin1(QUrl::toPercentEncoding(
                                                        "http://127.0.0.1:1/setup.deb")),
         SizeLine()},
    };
    for (const Case& c : cases) {
        Offer(c.path, c.extra);
        // An ASSERT here stops the whole test, because a download that never finishes would also
        // hang every later case.
        ASSERT_TRUE(Download()) << c.what;
        EXPECT_TRUE(update->FApp.FDownloadError) << c.what;
        EXPECT_FALSE(update->FActive);
        // The partial file must be gone as well; the message lists whatever is left.
        EXPECT_TRUE(CacheFiles().isEmpty()) << c.what << ": " << CacheFiles().join(' ').toStdString();
        ASSERT_EQ(notices.Kinds(), std::vector{unDownloadError}) << c.what;
        EXPECT_EQ(notices.Shown.front().Text, "An error occurred while downloading the update.");
        EXPECT_EQ(notices.Shown.front().LinkText, "Download");
        EXPECT_EQ(notices.Shown.front().Time, 0);
        // Clearing is required: the next Offer asserts that its check notice is the only one.
        notices.Shown.clear();
    }
}

TEST_F(UpdateDownloadTest, InstallerAddressMustBeHttps) {
    Offer("/files/setup.deb", SizeLine());
    // The address is replaced after the check, on the same local server. A single logged request
    // therefore shows the download was refused before any connection was made.
    update->FApp.FFileUrl = QStringLiteral("http://127.0.0.1:%1/files/setup.deb").arg(server->Port());
    ASSERT_TRUE(Download());
    EXPECT_TRUE(update->FApp.FDownloadError);
    EXPECT_EQ(notices.Kinds(), std::vector{unDownloadError});
    EXPECT_EQ(server->Requests().size(), 1) << "only the descriptor was asked for";
}

TEST_F(UpdateDownloadTest, RetryLinkDownloadsAgain) {
    Offer("/files/setup.deb", QStringLiteral("Size=%1\r\n").arg(installer.size()));
    // The descriptor already declares the full size, so serving only 1000 bytes makes the first
    // download fail as short.
    server->Put("setup.deb", installer.left(1000));
    ASSERT_TRUE(Download());
    ASSERT_EQ(notices.Kinds(), std::vector{unDownloadError});
    server->Put("setup.deb", installer);
    const int before = finished;
    // ClickLastLink runs the error notice's "Download" link and does not wait. The finished
    // counter shows when the second download ends.
    ClickLastLink();
    ASSERT_TRUE(WaitUntil([&] { return finished > before; }, 20000));
    EXPECT_EQ(notices.Kinds(), (std::vector{unDownloadError, unReadyToInstall}));
    EXPECT_EQ(sandbox.readFile("cache/update/Setup.deb"), installer);
}

TEST_F(UpdateDownloadTest, OldFilesAtTheTargetAreReplaced) {
    // A stale target and a stale partial file both exist before the download. Only the new
    // installer may remain under the final name.
    sandbox.writeFile("cache/update/Setup.deb", "an older installer");
    sandbox.writeFile("cache/update/Setup.deb.part", "left by a killed download");
    Offer("/files/setup.deb", SizeLine());
    ASSERT_TRUE(Download());
    EXPECT_EQ(CacheFiles(), QStringList{"Setup.deb"});
    EXPECT_EQ(sandbox.readFile("cache/update/Setup.deb"), installer);
}

TEST_F(UpdateDownloadTest, AbortAtExitLeavesNoFileAndNoNotice) {
    Offer("/stalllen/setup.deb", SizeLine());
    update->StartDownload(TLumo_UpdateType::utApplication);
    // A non-empty ".part" as the only file means the transfer is under way when AbortAll runs.
    ASSERT_TRUE(WaitUntil([&] { return CacheFiles() == QStringList{"Setup.deb.part"} &&
                                       QFileInfo(sandbox.file("cache/update/Setup.deb.part")).size() > 0; },
                          10000));
    update->AbortAll();
    EXPECT_FALSE(update->FActive);
    // This predicate is never true; the wait only runs the event loop for 500 ms, so a late
    // callback could still write a file or a notice.
    WaitUntil([] { return false; }, 500);
    EXPECT_TRUE(CacheFiles().isEmpty()) << CacheFiles().join(' ').toStdString();
    EXPECT_TRUE(notices.Shown.empty());
    // finished stays at the check's 1: aborting does not call FOnFinished.
    EXPECT_EQ(finished, 1) << "only the check finished";
}

TEST_F(UpdateDownloadTest, OneDownloadAtATimeAndNoCheckMeanwhile) {
    Offer("/stalllen/setup.deb", SizeLine());
    update->StartDownload(TLumo_UpdateType::utApplication);
    ASSERT_TRUE(update->FActive);
    // While FActive, a second StartDownload and a CheckVersion start nothing. Two logged requests
    // (descriptor and one installer) and finished reaching 2 (check and one download) confirm
    // this. The stalled transfer ends as a download error.
    update->StartDownload(TLumo_UpdateType::utApplication);
    update->CheckVersion(false);
    ASSERT_TRUE(WaitUntil([&] { return finished == 2; }, 20000));
    const QStringList requests = server->Requests();
    EXPECT_EQ(requests.size(), 2) << requests.join(" | ").toStdString();
    EXPECT_EQ(notices.Kinds(), std::vector{unDownloadError});
}

TEST_F(UpdateDownloadTest, InstallerChangedAfterTheDownloadIsNotOpened) {
    Offer("/files/setup.deb", SizeLine() + "Sha256=" + Sha256Hex(installer) + "\r\n");
    ASSERT_TRUE(Download());
    ASSERT_EQ(notices.Kinds(), std::vector{unReadyToInstall});
    QByteArray altered = installer;
    // Flipping one bit keeps the size but changes the digest. The click is refused, so the file is
    // checked again at install time, not only after the download.
    altered[5] = static_cast<char>(altered[5] ^ 1);
    sandbox.writeFile("cache/update/Setup.deb", altered);
    ClickLastLink();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(installStarted, 0);
    EXPECT_TRUE(CacheFiles().isEmpty());
    EXPECT_EQ(notices.Kinds(), (std::vector{unReadyToInstall, unDownloadError}));
}

TEST_F(UpdateDownloadTest, ProgramStaysWhenTheInstallerCannotBeOpened) {
    Offer("/files/setup.deb", SizeLine());
    ASSERT_TRUE(Download());
    // OpenInstaller is still called once, but its false result keeps FOnInstallStarted from
    // running.
    openSucceeds = false;
    ClickLastLink();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(installStarted, 0);
}

TEST_F(UpdateDownloadTest, BetaDownloadsToItsOwnName) {
    server->Put("backup.ini", "[Beta]\r\nVersion=2.7.0.1\r\nFileUrl=" + server->Url("/files/setup.deb").toUtf8() +
                                  "\r\n" + SizeLine().toUtf8());
    // The beta channel is off unless FDontUse is cleared. Its link downloads to the Setup_Beta
    // base with the URL's suffix.
    update->FBeta.FDontUse = false;
    ASSERT_TRUE(Check(true, "/files/backup.ini"));
    ASSERT_EQ(notices.Kinds(), std::vector{unNewBetaVersion});
    const int before = finished;
    ClickLastLink();
    ASSERT_TRUE(WaitUntil([&] { return finished > before; }, 20000));
    EXPECT_EQ(CacheFiles(), QStringList{"Setup_Beta.deb"});
    EXPECT_EQ(notices.Kinds(), (std::vector{unNewBetaVersion, unReadyToInstall}));
}

TEST_F(UpdateDownloadTest, NothingToDownloadWithoutAnAddressOrAPath) {
    // No version has been offered yet, so nothing starts.
    update->StartDownload(TLumo_UpdateType::utApplication);
    EXPECT_FALSE(update->FActive);
    Offer("/files/setup.deb", SizeLine());
    // An empty download path also keeps the download from starting, even with an offer.
    update->FApp.SetDownloadTo(QString());
    update->StartDownload(TLumo_UpdateType::utApplication);
    EXPECT_FALSE(update->FActive);
    WaitUntil([] { return false; }, 200);
    // Only Offer's check has finished, and neither refused start shows a notice, since Offer
    // already cleared its own.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(notices.Shown.empty());
}
