// The update check as the main window drives it: the menu item and the
// status-bar link, the popups and their links, the recorded outcome, the
// automatic rule at start and at the day restart, and closing mid-download.
// Every request goes to a test server on the loopback address.

#include "main_window_fixture.h"

#include "app/resident_engine.h"
#include "gui/app/status_bar_links.h"
#include "gui/notify/notification_form.h"
#include "gui/notify/notifications.h"
#include "gui/ui/link_controls.h"
#include "gui/update/update_window_side.h"
#include "ini/ini_document.h"
#include "app/settings_loader.h"
#include "scheduler/schedule.h"
#include "settings/global_options.h"
#include "settings/save_settings.h"
#include "util/date_time.h"
#include "util/version.h"

#include "fake_schedule_clock.h"
#include "update_test_server.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

const QDateTime kStart(QDate(2026, 3, 9), QTime(23, 59, 0));

class UpdateWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        std::string reason;
        if (!StartLocalTestServer(certificates, server, reason))
            GTEST_SKIP() << reason;
        clock = std::make_shared<FakeScheduleClock>(kStart);
        ctx->Schedule().SetClock(clock);
        ctx->Options.AutoUpdateCheck = false;
        ctx->Options.UpdateCheckURL = server->Url("/files/backup.ini");
    }
    void TearDown() override { window.reset(); }

    // The main window with its update side, trusting the test server.
    TUpdateWindowSide& Open() {
        OpenWindow();
        side = InstallUpdateHooks(*window, *ctx);
        TrustTestServer();
        return *side;
    }
    void TrustTestServer() {
        TLumo_AppUpdate& update = side->Updater();
        update.CheckNet.ExtraCaCertificates = certificates->Ca;
        update.DownloadNet.ExtraCaCertificates = certificates->Ca;
        update.CheckNet.StallTimeoutMs = 1500;
        update.DownloadNet.StallTimeoutMs = 1500;
        update.OpenInstaller = [this](const QString& file) {
            opened << file;
            return true;
        };
    }
    bool WaitIdle() { return WaitUntil([this] { return !side->Updater().FActive; }, 20000); }
    void Offer(const QString& version, const QString& extra = {}) {
        server->Put("backup.ini", QStringLiteral("[Application]\r\nVersion=%1\r\nDate=05022024\r\n%2")
                                      .arg(version, extra)
                                      .toUtf8());
    }
    TNotification* LastPopup() const {
        return popups.NotificationList.isEmpty() ? nullptr : popups.NotificationList.last();
    }
    void ClickPopupLink(TNotification* note) {
        ASSERT_NE(note, nullptr);
        ASSERT_NE(note->ReportForm->lnkMain, nullptr);
        QTest::mouseClick(note->ReportForm->lnkMain->pLabel, Qt::LeftButton);
    }
    bool UpdateLinkShown() const { return window->StatusLinks()->UpdateLink()->pLabel->isVisible(); }
    TDateTime ClockNow() const { return FromQDateTime(clock->CurrentDateTime()); }
    QStringList CacheFiles() const {
        return QDir(sandbox.file("home/.cache/norvane-backup/update")).entryList(QDir::Files | QDir::Hidden);
    }

    TLumoNotificationSettings popups;
    const TestCertificates* certificates = nullptr;
    std::unique_ptr<HttpsTestServer> server;
    std::shared_ptr<FakeScheduleClock> clock;
    TUpdateWindowSide* side = nullptr;
    QStringList opened;
};

} // namespace

TEST_F(UpdateWindowTest, FoundUpdateShowsTheLinkAndALaterCheckHidesIt) {
    Offer("99.0.0.0");
    Open();
    EXPECT_FALSE(UpdateLinkShown());
    Item(window->SettingsMenu(), "miCheckUpdate")->trigger();
    ASSERT_TRUE(WaitIdle());
    ASSERT_NE(LastPopup(), nullptr);
    EXPECT_TRUE(LastPopup()->Text.startsWith("An update is available for the application - version 99 ("));
    EXPECT_EQ(LastPopup()->LinkText, "Download");
    EXPECT_EQ(LastPopup()->LinkImgIndex, kLinkImageDownload);
    EXPECT_EQ(LastPopup()->ImgIndex, kNotificationImageUpdate);
    EXPECT_TRUE(ctx->Options.UpdateAvailable);
    EXPECT_EQ(ctx->Options.AutoUpdateLast, ClockNow());
    EXPECT_TRUE(UpdateLinkShown());

    ctx->Saver().RunSaveAndWait();
    const IniDocument saved = ReadSettingsFile(ctx->Paths().SettingsFile());
    EXPECT_EQ(saved.Value("Main", "UpdateAvailable"), "1");
    EXPECT_EQ(saved.Value("Main", "AutoUpdateLast"), DateTimeToStamp(ClockNow()));

    // The link itself starts a visible check.
    Offer(FileVersionText());
    clock->Advance(60000);
    QTest::mouseClick(window->StatusLinks()->UpdateLink()->pLabel, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(LastPopup()->Text, "The current version is actual.");
    EXPECT_FALSE(ctx->Options.UpdateAvailable);
    EXPECT_EQ(ctx->Options.AutoUpdateLast, ClockNow());
    EXPECT_FALSE(UpdateLinkShown());
}

TEST_F(UpdateWindowTest, FailedCheckLeavesWhatTheLastOneRecorded) {
    ctx->Options.UpdateAvailable = true;
    ctx->Options.AutoUpdateLast = ClockNow() - 1;
    // No descriptor yet: the server answers 404.
    Open();
    window->LayoutStatusBar();
    ASSERT_TRUE(UpdateLinkShown());
    Item(window->SettingsMenu(), "miCheckUpdate")->trigger();
    ASSERT_TRUE(WaitIdle());
    ASSERT_NE(LastPopup(), nullptr);
    EXPECT_EQ(LastPopup()->Text, "An error occurred during the check.");
    EXPECT_EQ(LastPopup()->LinkText, "Try again");
    EXPECT_EQ(LastPopup()->LinkImgIndex, kLinkImageRetry);
    EXPECT_TRUE(ctx->Options.UpdateAvailable);
    EXPECT_EQ(ctx->Options.AutoUpdateLast, ClockNow() - 1);
    EXPECT_TRUE(UpdateLinkShown());
    EXPECT_TRUE(ctx->Saver().WaitingRequests().empty());

    // "Try again" checks once more, visibly.
    Offer(FileVersionText());
    ClickPopupLink(LastPopup());
    ASSERT_TRUE(WaitUntil([this] { return LastPopup() && LastPopup()->Text == "The current version is actual."; },
                          20000));
    EXPECT_FALSE(ctx->Options.UpdateAvailable);
}

TEST_F(UpdateWindowTest, CheckUpdateIsDisabledAndIgnoredWhileACheckRuns) {
    ctx->Options.UpdateCheckURL = server->Url("/stall");
    Open();
    QAction* item = Item(window->SettingsMenu(), "miCheckUpdate");
    item->trigger();
    ASSERT_TRUE(side->Updater().FActive);
    emit window->SettingsMenu()->aboutToShow();
    EXPECT_FALSE(item->isEnabled());
    item->trigger();
    window->Hooks().CheckUpdate();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(server->Requests().size(), 1);
    EXPECT_EQ(popups.NotificationList.size(), 1);
    emit window->SettingsMenu()->aboutToShow();
    EXPECT_TRUE(item->isEnabled());
}

TEST_F(UpdateWindowTest, DownloadThenInstallOpensTheInstallerAndClosesTheWindow) {
    QByteArray installer(50000, 'i');
    server->Put("setup.deb", installer);
    const QString sha = QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex();
    Offer("99.0.0.0", QStringLiteral("FileUrl=%1\r\nSize=%2\r\nSha256=%3\r\n")
                          .arg(server->Url("/files/setup.deb"))
                          .arg(installer.size())
                          .arg(sha));
    Open();
    Item(window->SettingsMenu(), "miCheckUpdate")->trigger();
    ASSERT_TRUE(WaitIdle());
    ClickPopupLink(LastPopup());
    ASSERT_TRUE(WaitUntil([this] { return LastPopup() && LastPopup()->LinkImgIndex == kLinkImageInstall; }, 20000));
    EXPECT_EQ(LastPopup()->Text, "Update downloaded, start install right now?");
    EXPECT_EQ(LastPopup()->LinkText, "Install!");
    EXPECT_EQ(CacheFiles(), QStringList{"Setup.deb"});

    QSignalSpy closed(window.get(), &TfrmMain::closed);
    ClickPopupLink(LastPopup());
    EXPECT_EQ(opened, QStringList{sandbox.file("home/.cache/norvane-backup/update/Setup.deb")});
    EXPECT_TRUE(closed.wait(5000));
}

TEST_F(UpdateWindowTest, ClosingTheWindowDuringADownloadLeavesNoFileAndNoPopup) {
    server->Put("setup.deb", QByteArray(200000, 's'));
    Offer("99.0.0.0", QStringLiteral("FileUrl=%1\r\nSize=200000\r\n").arg(server->Url("/stalllen/setup.deb")));
    Open();
    Item(window->SettingsMenu(), "miCheckUpdate")->trigger();
    ASSERT_TRUE(WaitIdle());
    ClickPopupLink(LastPopup());
    ASSERT_TRUE(WaitUntil([this] { return CacheFiles() == QStringList{"Setup.deb.part"}; }, 10000));
    ASSERT_TRUE(side->Updater().FActive);
    window->close();
    EXPECT_FALSE(side->Updater().FActive);
    WaitUntil([] { return false; }, 500);
    EXPECT_TRUE(popups.NotificationList.isEmpty());
    EXPECT_TRUE(CacheFiles().isEmpty());
}

TEST_F(UpdateWindowTest, AutomaticRuleAtStartFollowsTheScheduleClock) {
    struct Case {
        bool autoCheck;
        bool beta;
        double hoursAgo;
        bool due;
    };
    const Case cases[] = {
        {true, true, 13, true},  {true, true, 11, false},  {true, false, 4 * 24, true},
        {true, false, 3 * 24, false}, {false, true, 1000, false},
    };
    ctx->Options.UpdateCheckURL = server->Url("/stall");
    for (const Case& c : cases) {
        ctx->Options.AutoUpdateCheck = c.autoCheck;
        ctx->Options.BetaVersion = c.beta;
        ctx->Options.AutoUpdateLast = ClockNow() - c.hoursAgo / 24;
        Open();
        EXPECT_EQ(side->Updater().FActive, c.due) << c.beta << " " << c.hoursAgo;
        window.reset();
    }
}

TEST_F(UpdateWindowTest, DayRestartChecksOnceTheThresholdIsPassed) {
    Offer(FileVersionText());
    ctx->Options.AutoUpdateCheck = true;
    // 30 seconds short of 4 days: not due at start, due after midnight.
    ctx->Options.AutoUpdateLast = ClockNow() - 4 + 30.0 / 86400;
    Open();
    ASSERT_FALSE(side->Updater().FActive);
    // What the program's start wires: the day restart's update step runs the rule.
    TResidentHooks hooks;
    hooks.AutoUpdateCheck = [this] { side->RunAutomaticRule(); };
    TResidentEngine engine(*ctx, hooks);
    engine.StartAfterLoading();
    engine.FinishStart();
    clock->Advance(58000);
    EXPECT_FALSE(side->Updater().FActive);
    clock->Advance(4000); // 23:59:59, then the restart's two one-second steps
    ASSERT_TRUE(side->Updater().FActive);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(popups.NotificationList.isEmpty()) << "a silent check of an up-to-date program says nothing";
    EXPECT_EQ(ctx->Options.AutoUpdateLast, ClockNow());
    EXPECT_EQ(server->Requests(), QStringList{"/files/backup.ini\tMozilla/6.0"});
}
