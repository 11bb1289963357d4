// Failures nobody watched reach the desktop: serve sends a notification over
// org.freedesktop.Notifications (played here by the test on a private bus)
// once per profile and cause until a success, and warns once a day of a
// profile without a successful run for longer than its setting.

#include "qt_app.h"
#include "recording_notifications.h"
#include "resident_test_support.h"

#include <QCoreApplication>
#include <QDateTime>

#include <csignal>

namespace {

const QString kBroken = "SNK202401020304050031";
const QString kQuiet = "SNK202401020304050032";

class RunAlertsProcess : public ResidentProcessTest {
protected:
    void SetUp() override {
        EnsureQtApp();
        ASSERT_TRUE(bus.Started()) << "dbus-daemon did not start (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(notifications.Serve(bus));
    }
    // Serves the test's bus service while waiting.
    bool Serving(const std::function<bool()>& condition, int timeoutMs = 60000) {
        const QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return true;
    }
    // Serves the bus for ms.
    void ServeFor(int ms) { Serving([] { return false; }, ms); }
    QStringList BusEnv() const { return {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address()}; }
    // How many runs serve ended so far: its journal's end lines.
    int EndedRuns(QProcess& serve) {
        journal += QString::fromUtf8(serve.readAllStandardError());
        return static_cast<int>(journal.count(QStringLiteral(" ended: ")));
    }

    TPrivateSessionBus bus;
    TRecordingNotifications notifications;
    QString journal;
};

QByteArray EveryMinute(const QString& uid) {
    return "[CronList]\r\nCRN202401020304050099=" + uid.toUtf8() +
           "\r\n[CRN202401020304050099]\r\nRepeat=1\r\nIntervalValue=1\r\nDateTime=0\r\nExpired=1\r\nEnabled=1\r\n"
           "LastAction=\r\nDaysRepeat=1000000\r\nDaysRepeatTime=000000\r\n";
}

TEST_F(RunAlertsProcess, AFailureAlertsOnceUntilASuccessThenAgain) {
    WriteSettings({{kBroken, "Nightly", {}}}, EveryMinute(kBroken));
    const QString source = Src(kBroken);
    ASSERT_TRUE(QDir(source).removeRecursively());
    QProcess& serve = StartServe(BusEnv() + QStringList{"NORVANE_TEST_TIME_SCALE=60"});
    ASSERT_TRUE(ChannelUp());

    // Failure after failure of the same cause: one notification.
    ASSERT_TRUE(Serving([&] { return EndedRuns(serve) >= 4; })) << journal.toStdString();
    ServeFor(500);
    ASSERT_EQ(notifications.Received.size(), 1u) << journal.toStdString();
    const TRecordedNotification& first = notifications.Received[0];
    EXPECT_EQ(first.AppName, "Norvane Backup");
    EXPECT_EQ(first.Summary, "Backup needs attention: Nightly");
    EXPECT_TRUE(first.Body.startsWith("The run ended with errors.")) << first.Body.toStdString();
    EXPECT_TRUE(first.Body.contains(source)) << first.Body.toStdString();
    EXPECT_EQ(first.Hints.value("urgency").toInt(), 2);

    // A success ends the cause; the next failure alerts again.
    ASSERT_TRUE(QDir().mkpath(source));
    ASSERT_TRUE(Serving([&] { return (EndedRuns(serve), journal.contains("run ended: success")); }))
        << journal.toStdString();
    ASSERT_TRUE(QDir(source).removeRecursively());
    const int before = EndedRuns(serve);
    ASSERT_TRUE(Serving([&] { return EndedRuns(serve) >= before + 3; })) << journal.toStdString();
    ServeFor(500);
    EXPECT_EQ(notifications.Received.size(), 2u) << journal.toStdString();
    ::kill(static_cast<pid_t>(serve.processId()), SIGTERM);
    ASSERT_TRUE(serve.waitForFinished(60000));
}

TEST_F(RunAlertsProcess, TheToolsOwnRunsAlertOncePerCause) {
    WriteSettings({{kBroken, "Nightly", {}}});
    ASSERT_TRUE(QDir(Src(kBroken)).removeRecursively());
    const Result failed = Cli({"run", kBroken}, BusEnv());
    EXPECT_EQ(failed.status, 1);
    ServeFor(200);
    ASSERT_EQ(notifications.Received.size(), 1u) << failed.err.toStdString();
    // The same cause again from the command line: no second notification.
    EXPECT_EQ(Cli({"run", kBroken}, BusEnv()).status, 1);
    ServeFor(200);
    EXPECT_EQ(notifications.Received.size(), 1u);
}

TEST_F(RunAlertsProcess, AnOverdueProfileIsWarnedOnceADayUnderTheTestClock) {
    // WarnAfterDays=1, one success on record now; serve's clock starts two
    // days later and runs a day in twelve seconds.
    WriteSettings({{kQuiet, "Photos", {}}});
    QByteArray ini = Settings();
    ini.replace("[" + kQuiet.toUtf8() + "_st]\r\n", "[" + kQuiet.toUtf8() + "_st]\r\nWarnAfterDays=1\r\n");
    sandbox.writeFile(QDir(sandbox.path()).relativeFilePath(DataFolder() + "Backup.ini"), ini);
    ASSERT_EQ(Cli({"run", kQuiet}, BusEnv()).status, 0);
    ServeFor(200);
    ASSERT_TRUE(notifications.Received.empty());

    // Noon two days on: half a day of the clock (six seconds) until the date changes.
    const QDateTime ran = QDateTime::currentDateTime();
    const QDateTime start(QDate::currentDate().addDays(2), QTime(12, 0));
    const qint64 days = ran.msecsTo(start) / 86400000;
    const QString clock = "NORVANE_TEST_TIME_SCALE=7200@" + start.toString("yyyyMMddhhmmss");
    QProcess& serve = StartServe(BusEnv() + QStringList{clock});
    ASSERT_TRUE(ChannelUp());
    ASSERT_TRUE(Serving([&] { return !notifications.Received.empty(); }, 30000));
    EXPECT_EQ(notifications.Received[0].Summary, "Backup overdue: Photos");
    EXPECT_EQ(notifications.Received[0].Body,
              QStringLiteral("There has been no successful run for %1 days.").arg(days));
    // Looked at every ten minutes of its clock, warned once on this day.
    ServeFor(2500);
    EXPECT_EQ(notifications.Received.size(), 1u);
    // The next day warns once more.
    ASSERT_TRUE(Serving([&] { return notifications.Received.size() >= 2; }, 30000));
    ServeFor(2500);
    EXPECT_EQ(notifications.Received.size(), 2u);
    ::kill(static_cast<pid_t>(serve.processId()), SIGTERM);
    ASSERT_TRUE(serve.waitForFinished(60000));
    // The run's history is the overdue profile's only success: serve ran nothing.
    EXPECT_EQ(Cli({"history"}).out.count('\n'), 1);
}

} // namespace
