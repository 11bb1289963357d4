// What the user applies reaches Backup.ini within two seconds: a program
// killed right after Apply (a crash, a power cut) has not lost it.

#include "editor_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

TEST(ApplyThenKill, TheAppliedProfileIsOnDiskWithinTwoSeconds) {
    TestSandbox box;
    const QString data = box.file(QStringLiteral("data/"));
    ASSERT_TRUE(QDir().mkpath(data));
    const QString title = QStringLiteral("Killed right after Apply");
    QProcess child;
    child.start(QStringLiteral(NORVANE_APPLY_CHILD_PATH), {data, title});
    ASSERT_TRUE(child.waitForStarted(30000));
    // "applied" comes once Apply has returned.
    QByteArray out;
    QElapsedTimer wait;
    wait.start();
    while (!out.contains("applied") && wait.elapsed() < 60000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("applied")) << child.readAllStandardError().toStdString();

    QElapsedTimer sinceApply;
    sinceApply.start();
    const auto stored = [&] {
        QFile file(data + QStringLiteral("Backup.ini"));
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(title.toUtf8());
    };
    while (!stored() && sinceApply.elapsed() < 2000)
        QThread::msleep(20);
    const qint64 took = sinceApply.elapsed();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished(10000);
    EXPECT_TRUE(stored()) << "not on disk " << took << " ms after Apply";
    EXPECT_LE(took, 2000);
}
