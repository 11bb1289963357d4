// The check against a real HTTPS server on the loopback address: what each
// answer of the server leads to, silent and manual.

#include "update_test_support.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QUrl>

using enum TUpdateNoticeKind;

namespace {

struct VersionCase {
    const char* offered;
    bool newer;
};

} // namespace

// Each offer is checked twice, silently and manually, because the two differ only when nothing
// newer is found. FApp.FAvalible must match the case's flag either way, and no check may stay
// active afterwards.
TEST_F(UpdateServerTest, NewerEqualAndOlderVersionsSilentAndManual) {
    const VersionCase cases[] = {{"2.6.0.0", true}, {"2.5.3.1", false}, {"2.5.3.0", false}, {"2.10.0.0", true}};
    for (const VersionCase& c : cases) {
        server->Put("backup.ini", ApplicationDescriptor(QString::fromLatin1(c.offered)));
        for (const bool silent : {true, false}) {
            // notices.Shown collects every notice of the fixture's life, so it is emptied before
            // each check to hold that check's notices alone.
            notices.Shown.clear();
            ASSERT_TRUE(Check(silent, "/files/backup.ini")) << c.offered;
            EXPECT_FALSE(update->FCheckVersionError) << update->LastErrorText().toStdString();
            EXPECT_EQ(update->FApp.FAvalible, c.newer) << c.offered;
            EXPECT_FALSE(update->FActive);
            // A newer version gives one unNewVersion notice in both modes. One that is not newer
            // gives unActual only on a manual check; a silent check shows nothing.
            std::vector<TUpdateNoticeKind> expected;
            if (c.newer)
                expected = {unNewVersion};
            else if (!silent)
                expected = {unActual};
            EXPECT_EQ(notices.Kinds(), expected) << c.offered << (silent ? " silent" : " manual");
        }
    }
}

TEST_F(UpdateServerTest, NewVersionNoticeNamesTheShortVersionAndDateAndStays) {
    // Extra descriptor lines give a size and a download address that points back at the test
    // server, so both can be read back from FApp.
    server->Put("backup.ini", ApplicationDescriptor("2.6.0.0", "Size=10\r\nFileUrl=" +
                                                                   server->Url("/files/setup.deb") + "\r\n"));
    ASSERT_TRUE(Check(true, "/files/backup.ini"));
    ASSERT_EQ(notices.Shown.size(), 1u);
    const TUpdateNotice& notice = notices.Shown.front();
    // The expected date is formatted with the system locale's short format, so the test holds on
    // any locale the machine uses.
    const QString date = QLocale::system().toString(QDate(2024, 2, 5), QLocale::ShortFormat);
    EXPECT_EQ(notice.Title, "Update check");
    EXPECT_EQ(notice.Text, "An update is available for the application - version 2.6 (" + date + ").");
    EXPECT_EQ(notice.LinkText, "Download");
    EXPECT_EQ(notice.LinkImage, TUpdateLinkImage::ulDownload);
    // This notice carries a Time of 0, unlike the up-to-date notice below, whose Time follows
    // fShowTime.
    EXPECT_EQ(notice.Time, 0);
    EXPECT_EQ(update->FApp.FSize, 10);
    EXPECT_EQ(update->FApp.FFileUrl, server->Url("/files/setup.deb"));
}

TEST_F(UpdateServerTest, UpToDateNoticeClosesAfterTheShowTime) {
    server->Put("backup.ini", ApplicationDescriptor("2.5.3.1"));
    // A show time other than the default proves that the up-to-date notice takes its Time from
    // fShowTime.
    update->fShowTime = 6;
    ASSERT_TRUE(Check(false, "/files/backup.ini"));
    ASSERT_EQ(notices.Kinds(), std::vector{unActual});
    EXPECT_EQ(notices.Shown.front().Text, "The current version is actual.");
    EXPECT_EQ(notices.Shown.front().Time, 6);
    EXPECT_TRUE(notices.Shown.front().LinkText.isEmpty());
}

TEST_F(UpdateServerTest, BetaSectionCountsOnlyOnTheBetaChannel) {
    server->Put("backup.ini", "[Application]\r\nVersion=2.6.0.0\r\nDate=05022024\r\n"
                              "[Beta]\r\nVersion=2.7.0.1\r\nDate=06022024\r\n");
    // With the beta channel off, the Beta section is read past: only the application's notice
    // shows, and FBeta stays unavailable.
    update->FBeta.FDontUse = true;
    ASSERT_TRUE(Check(true, "/files/backup.ini"));
    EXPECT_EQ(notices.Kinds(), std::vector{unNewVersion});
    EXPECT_FALSE(update->FBeta.FAvalible);

    notices.Shown.clear();
    update->FBeta.FDontUse = false;
    ASSERT_TRUE(Check(true, "/files/backup.ini"));
    // With the channel on, both notices show, the application's first and then the beta's.
    EXPECT_EQ(notices.Kinds(), (std::vector{unNewVersion, unNewBetaVersion}));
    ASSERT_EQ(notices.Shown.size(), 2u);
    EXPECT_TRUE(notices.Shown[1].Text.startsWith("New beta version avalible for application - 2.7.0.1 ("));

    // A beta that is not newer is not offered, whatever the channel.
    notices.Shown.clear();
    // A descriptor holding only a Beta section is still a good answer. FBeta.FDontUse is still
    // false from above, yet the older beta makes the manual check report up to date.
    server->Put("backup.ini", "[Beta]\r\nVersion=2.5.0.0\r\n");
    ASSERT_TRUE(Check(false, "/files/backup.ini"));
    EXPECT_EQ(notices.Kinds(), std::vector{unActual});
}

TEST_F(UpdateServerTest, FailuresShowTheRetryNoticeOnlyWhenManual) {
    // The top-level Version comes before any section, and the only section name is misspelt, so no
    // known section is found.
    server->Put("nosection.ini", "Version=9.0.0.0\r\n[Applications]\r\nVersion=9.0.0.0\r\n");
    // The date names 31 February, which does not exist.
    server->Put("baddate.ini", ApplicationDescriptor("9.0.0.0", "Date=31022024\r\n"));
    // The digest is far shorter than the 64 hex digits a Sha256 value needs.
    server->Put("badsha.ini", ApplicationDescriptor("9.0.0.0", "Sha256=1234\r\n"));
    // The body is a whole descriptor plus 64 KiB of newlines, so it is always over the limit that
    // the exact-limit test below shows is still read.
    server->Put("big.ini", ApplicationDescriptor("9.0.0.0") + QByteArray(64 * 1024, '\n'));
    // An HTTPS address on a local port where nothing listens, so the connection itself fails.
    const QString closed = QStringLiteral("https://127.0.0.1:%1/backup.ini").arg(ClosedLocalPort());
    // Where a redirect to http points: a plain listener that must never hear from the checker.
    QTcpServer plain;
    // Port 0 lets the system pick a free port; the listener only records whether anything
    // connected.
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    const QString toHttp = QStringLiteral("http://127.0.0.1:%1/backup.ini").arg(plain.serverPort());
    // Every address must end in a failed check. The last two are a redirect whose target is plain
    // http, and a plain http address aimed at the HTTPS server's own port.
    const QString addresses[] = {
        server->Url("/files/nosection.ini"),
        server->Url("/files/baddate.ini"),
        server->Url("/files/badsha.ini"),
        server->Url("/files/big.ini"),
        server->Url("/stream/big.ini"),
        server->Url("/endless"),
        server->Url("/status/404"),
        server->Url("/status/500"),
        closed,
        server->Url("/redirect?to=" + QString::fromLatin1(QUrl::toPercentEncoding(toHttp))),
        QStringLiteral("http://127.0.0.1:%1/files/baddate.ini").arg(server->Port()),
    };
    for (const QString& address : addresses) {
        for (const bool silent : {true, false}) {
            notices.Shown.clear();
            ASSERT_TRUE(CheckAddress(silent, address)) << address.toStdString();
            // Any failure leaves the same state behind: the error flag set, no version available,
            // no download address, a non-empty error text and no check still active.
            EXPECT_TRUE(update->FCheckVersionError) << address.toStdString();
            EXPECT_FALSE(update->FActive);
            EXPECT_FALSE(update->FApp.FAvalible) << address.toStdString();
            EXPECT_TRUE(update->FApp.FFileUrl.isEmpty()) << address.toStdString();
            EXPECT_FALSE(update->LastErrorText().isEmpty());
            // A silent failure shows nothing. A manual one shows a single retry notice with a Time
            // of 0.
            if (silent) {
                EXPECT_TRUE(notices.Shown.empty()) << address.toStdString();
            } else {
                ASSERT_EQ(notices.Kinds(), std::vector{unCheckError}) << address.toStdString();
                EXPECT_EQ(notices.Shown.front().Text, "An error occurred during the check.");
                EXPECT_EQ(notices.Shown.front().LinkText, "Try again");
                EXPECT_EQ(notices.Shown.front().LinkImage, TUpdateLinkImage::ulRetry);
                EXPECT_EQ(notices.Shown.front().Time, 0);
            }
        }
    }
    // The redirect to http was refused before anything went to the other address.
    EXPECT_TRUE(server->Requests().join('\n').contains("/redirect?to="));
    // The server logged the redirect request, but the plain listener has no connection waiting, so
    // the checker never opened one to the http target.
    EXPECT_FALSE(plain.hasPendingConnections());
}

TEST_F(UpdateServerTest, DescriptorOfExactlyTheLimitIsRead) {
    QByteArray body = ApplicationDescriptor("2.6.0.0");
    // The descriptor is padded with newlines to exactly 65536 bytes. If the descriptor is N bytes
    // long, 65536 − N newlines are added, so the file lands on the limit whatever N is.
    body += QByteArray(64 * 1024 - body.size(), '\n');
    ASSERT_EQ(body.size(), 64 * 1024);
    server->Put("limit.ini", body);
    // Served through the /stream/ route, like one of the oversized cases above, so the two tests
    // differ only in the body's size.
    ASSERT_TRUE(Check(true, "/stream/limit.ini"));
    EXPECT_FALSE(update->FCheckVersionError) << update->LastErrorText().toStdString();
    EXPECT_TRUE(update->FApp.FAvalible);
}

TEST_F(UpdateServerTest, RedirectToAnotherHttpsAddressIsFollowed) {
    server->Put("backup.ini", ApplicationDescriptor("2.6.0.0"));
    // The target address is percent-encoded so its own ':', '/' and '?' travel as one query value
    // of the redirect.
    ASSERT_TRUE(Check(true, "/redirect?to=" + QString::fromLatin1(QUrl::toPercentEncoding(server->Url("/files/backup.ini")))));
    EXPECT_FALSE(update->FCheckVersionError) << update->LastErrorText().toStdString();
    EXPECT_EQ(notices.Kinds(), std::vector{unNewVersion});
}

TEST_F(UpdateServerTest, StalledServerFailsWithinTheTimeLimit) {
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(Check(false, "/stall"));
    EXPECT_TRUE(update->FCheckVersionError);
    EXPECT_EQ(notices.Kinds(), std::vector{unCheckError});
    // Ten seconds bounds how long a server that never finishes its answer can hold the check.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(UpdateServerTest, CertificatesThatDoNotFitFailTheCheck) {
    // One server's certificate is made for another host name; the other's is signed by an
    // authority the checker is not given.
    HttpsTestServer otherHost(certificates->OtherHostCert, certificates->OtherHostKey);
    HttpsTestServer untrusted(certificates->UntrustedCert, certificates->UntrustedKey);
    ASSERT_TRUE(otherHost.Started() && untrusted.Started());
    for (const HttpsTestServer* wrong : {&otherHost, &untrusted}) {
        wrong->Put("backup.ini", ApplicationDescriptor("2.6.0.0"));
        notices.Shown.clear();
        ASSERT_TRUE(CheckAddress(false, wrong->Url("/files/backup.ini")));
        EXPECT_TRUE(update->FCheckVersionError);
        EXPECT_EQ(notices.Kinds(), std::vector{unCheckError});
        // The request list stays empty because the TLS handshake fails before any HTTP request is
        // sent.
        EXPECT_TRUE(wrong->Requests().isEmpty()) << "nothing is asked of a server that failed its certificate";
    }
    // Without the test authority the right server is no better than a stranger.
    update->CheckNet.ExtraCaCertificates.clear();
    server->Put("backup.ini", ApplicationDescriptor("2.6.0.0"));
    ASSERT_TRUE(Check(true, "/files/backup.ini"));
    EXPECT_TRUE(update->FCheckVersionError);
    EXPECT_TRUE(server->Requests().isEmpty());
}

TEST_F(UpdateServerTest, DescriptorIsAskedForWithTheUpdateAgent) {
    server->Put("backup.ini", ApplicationDescriptor("2.5.3.1"));
    ASSERT_TRUE(Check(true, "/files/backup.ini"));
    // Each logged request is the path and the User-Agent joined by a tab. Exactly one request is
    // expected.
    EXPECT_EQ(server->Requests(), QStringList{"/files/backup.ini\tMozilla/6.0"});
}

TEST_F(UpdateServerTest, RetryLinkStartsAManualCheck) {
    ASSERT_TRUE(Check(false, "/status/500"));
    ASSERT_EQ(notices.Kinds(), std::vector{unCheckError});
    server->Put("backup.ini", ApplicationDescriptor("2.5.3.1"));
    // The address is switched to a good descriptor so the retry can succeed. finished counts
    // completed checks, so the wait below ends only once the retry has run.
    update->FCheckURL = server->Url("/files/backup.ini");
    const int before = finished;
    ClickLastLink();
    ASSERT_TRUE(WaitUntil([&] { return finished > before; }, 20000));
    // The retry ends with unActual, which only a manual check shows, so the link starts a manual
    // check.
    EXPECT_EQ(notices.Kinds(), (std::vector{unCheckError, unActual}));
}

TEST_F(UpdateServerTest, SecondRequestWhileACheckRunsIsIgnored) {
    update->FCheckURL = server->Url("/stall");
    update->CheckVersion(false);
    EXPECT_TRUE(update->FActive);
    // While the stalled check is active, a second check and a download request start nothing. The
    // server gets one request, and one check finishes with one error notice.
    update->CheckVersion(false);
    update->StartDownload(TLumo_UpdateType::utApplication);
    ASSERT_TRUE(WaitUntil([&] { return finished == 1; }, 20000));
    EXPECT_EQ(server->Requests().size(), 1);
    EXPECT_EQ(notices.Kinds(), std::vector{unCheckError});
    EXPECT_FALSE(update->FActive);
}

TEST_F(UpdateServerTest, WithoutSecureConnectionsOnlyAManualCheckSaysSo) {
    // Replacing SslAvailable with a function returning false makes the check end before any
    // connection is made.
    update->SslAvailable = [] { return false; };
    update->FCheckURL = server->Url("/files/backup.ini");
    update->CheckVersion(true);
    EXPECT_TRUE(notices.Shown.empty());
    update->CheckVersion(false);
    ASSERT_EQ(notices.Kinds(), std::vector{unNoSsl});
    EXPECT_EQ(notices.Shown.front().Title, "Warning");
    EXPECT_EQ(notices.Shown.front().Text, "SSL library not found, please reinstall application.");
    // The warning carries a Time of −1, unlike the 0 of the other lasting notices.
    EXPECT_EQ(notices.Shown.front().Time, -1);
    EXPECT_FALSE(update->FActive);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(server->Requests().isEmpty());
}

TEST_F(UpdateServerTest, WithoutAnAddressOnlyAManualCheckSaysSo) {
    // With no address the same pattern holds: a silent check says nothing, and a manual one shows
    // unNoAddress without starting.
    update->FCheckURL.clear();
    update->CheckVersion(true);
    EXPECT_TRUE(notices.Shown.empty());
    update->CheckVersion(false);
    EXPECT_EQ(notices.Kinds(), std::vector{unNoAddress});
    EXPECT_FALSE(update->FActive);
    EXPECT_EQ(finished, 0);
}

TEST_F(UpdateServerTest, AbortAllDuringACheckEndsItWithoutNotice) {
    update->FCheckURL = server->Url("/stall");
    update->CheckVersion(false);
    // Waiting until the server has logged the request makes sure AbortAll hits a check that is
    // really underway.
    ASSERT_TRUE(WaitUntil([&] { return !server->Requests().isEmpty(); }, 10000));
    update->AbortAll();
    EXPECT_FALSE(update->FActive);
    // The predicate never holds, so this only serves events for 300 ms, giving any late result
    // time to show a notice or count as finished.
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(notices.Shown.empty());
    EXPECT_EQ(finished, 0);
    // After AbortAll a new check is refused and never becomes active.
    update->CheckVersion(false);
    EXPECT_FALSE(update->FActive) << "nothing starts after the exit began";
}

TEST_F(UpdateServerTest, ListenerThatNeverAnswersTheHandshakeFailsInTime) {
    // Accepts connections and says nothing, not even the start of TLS.
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("https://127.0.0.1:%1/backup.ini").arg(mute.serverPort());
    update->CheckNet.DeadlineMs = 0; // only the stall limit is left to end it
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(CheckAddress(false, address));
    EXPECT_TRUE(update->FCheckVersionError);
    EXPECT_EQ(notices.Kinds(), std::vector{unCheckError});
    // With the overall deadline turned off, this bound measures the stall limit alone, against a
    // peer that never begins TLS.
    EXPECT_LT(clock.elapsed(), 10000);
}
