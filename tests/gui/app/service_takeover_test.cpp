// The desktop program started while the command-line tool's serve holds the
// data folder: the question in the program's message box, driven as a person
// would, and what each answer does to a real serve.

#include "../ui/dialog_driver.h"

#include "app/data_folder_lock.h"
#include "app/instance_channel.h"
#include "gui/app/service_question.h"
#include "ini/ini_values.h"
#include "lang/builtin_tables.h"
#include "lang/language.h"
#include "test_env.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kPaused = "SNK202401020304050051";

class ServiceTakeover : public ::testing::Test {
protected:
    ServiceTakeover() {
        QString name;
        bool local = false;
        SetBuiltinEnglish(fLanguage, name, local);
        SetBuiltinEnglishLibrary(fLanguage);
    }
    ~ServiceTakeover() override {
        if (fServe.state() != QProcess::NotRunning) {
            fServe.kill();
            fServe.waitForFinished(10000);
        }
    }

    QString DataFolder() const { return sandbox.file("data/"); }

    // serve over one sync profile whose run waits in a ten-minute pause.
    void StartServe() {
        sandbox.writeFile("src/file.txt", "x");
        sandbox.writeFile("data/Backup.ini",
                          "\xEF\xBB\xBF[Main]\r\nLanguage=Eng\r\nDelayedStart=0\r\n[SyncList]\r\n" + kPaused.toUtf8() +
                              "=Paused\r\n[" + kPaused.toUtf8() + "_st]\r\nDelToRecycle=0\r\nProfileScript_Before=" +
                              PackList({"[taPause]", "Pause=600"}).toLatin1() + "\r\n[" + kPaused.toUtf8() +
                              "]\r\nf1_1=" + sandbox.file("src/").toUtf8() + "\r\nf2_1=" +
                              sandbox.file("dst/").toUtf8() + "\r\n");
        fServe.start(NORVANE_CLI_PATH, {"--data-dir", DataFolder(), "serve"});
        ASSERT_TRUE(fServe.waitForStarted(30000));
        const QDeadlineTimer deadline(60000);
        for (;;) {
            QLocalSocket probe;
            probe.connectToServer(InstanceChannelName(DataFolder()));
            if (probe.waitForConnected(200))
                break;
            ASSERT_FALSE(deadline.hasExpired()) << "serve did not open its channel";
            QThread::msleep(50);
        }
    }

    // Presses the button of that text in the question, once it is up, and
    // keeps what the question said.
    void Answer(const QString& button) {
        WhenModalOpens([this, button](QDialog& dialog) {
            if (auto* text = dialog.findChild<QLabel*>())
                fQuestion = text->text();
            QPushButton* leave = ButtonWithText(dialog, "Leave it");
            ASSERT_NE(leave, nullptr);
            EXPECT_EQ(dialog.focusWidget(), leave); // the safe answer is the default
            Click(ButtonWithText(dialog, button));
        });
    }

    TLanguage fLanguage;
    TScopedCurrentLanguage fUse{fLanguage};
    TestSandbox sandbox;
    QProcess fServe;
    QString fQuestion;
};

TEST_F(ServiceTakeover, LeavingItKeepsServeAndTheProgramDoesNotHoldTheFolder) {
    ASSERT_NO_FATAL_FAILURE(StartServe());
    Answer("Leave it");
    TDataFolderLock lock;
    EXPECT_FALSE(TakeOverFromService(lock, DataFolder(), 5000));
    EXPECT_TRUE(fQuestion.contains(QDir::toNativeSeparators(DataFolder()))) << fQuestion.toStdString();
    EXPECT_TRUE(fQuestion.contains("serve")) << fQuestion.toStdString();
    EXPECT_FALSE(lock.IsTaken());
    EXPECT_FALSE(fServe.waitForFinished(1000));
    EXPECT_EQ(lock.TryTake(DataFolder()), TDataFolderLock::State::Held);
}

TEST_F(ServiceTakeover, StoppingTheServiceEndsItsRunsAndHandsTheFolderOver) {
    ASSERT_NO_FATAL_FAILURE(StartServe());
    // A run under way in serve, waiting in its pause.
    ASSERT_TRUE(SendToInstance(InstanceChannelName(DataFolder()),
                               TInstanceRecord{kInstanceCommandLine, "/" + kPaused.toUtf8() + " "}, 10000));
    QThread::msleep(500);
    Answer("Stop service");
    TDataFolderLock lock;
    EXPECT_TRUE(TakeOverFromService(lock, DataFolder(), 60000));
    EXPECT_TRUE(lock.IsTaken());
    ASSERT_TRUE(fServe.waitForFinished(30000));
    EXPECT_EQ(fServe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fServe.exitCode(), 0);
    // The run was stopped as Stop stops it: nothing was copied.
    EXPECT_FALSE(QFile::exists(sandbox.file("dst/file.txt")));
}

} // namespace
