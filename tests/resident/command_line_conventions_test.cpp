// What a Linux user types first: --help and --version of both programs answer
// on standard output with status 0, without a display and without touching
// the data folder; a bad command line still goes to standard error with 2.

#include "resident_test_support.h"

namespace {

using CommandLineConventions = ResidentProcessTest;

// No display to connect to: a program that made its window system first
// would abort here instead of answering.
const QStringList kNoDisplay{"QT_QPA_PLATFORM=xcb", "DISPLAY=", "WAYLAND_DISPLAY="};

TEST_F(CommandLineConventions, HelpAndVersionAnswerOnStandardOutputWithZero) {
    struct Case {
        QString program;
        QStringList args;
        QString expectedStart;
    };
    const QString versionLine = QStringLiteral(" %1\n").arg(QStringLiteral(NORVANE_TEST_VERSION));
    const Case cases[] = {
        {NORVANE_CLI_PATH, {"--help"}, "usage: norvane-backup-cli "},
        {NORVANE_CLI_PATH, {"-h"}, "usage: norvane-backup-cli "},
        {NORVANE_CLI_PATH, {"--data-dir", DataFolder(), "--help"}, "usage: norvane-backup-cli "},
        {NORVANE_CLI_PATH, {"run", "--help"}, "usage: norvane-backup-cli "},
        {NORVANE_CLI_PATH, {"import", "-h"}, "usage: norvane-backup-cli "},
        {NORVANE_CLI_PATH, {"--version"}, "norvane-backup-cli" + versionLine},
        {NORVANE_DESKTOP_PATH, {"--help"}, "usage: norvane-backup "},
        {NORVANE_DESKTOP_PATH, {"-h"}, "usage: norvane-backup "},
        {NORVANE_DESKTOP_PATH, {"--version"}, "norvane-backup" + versionLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.program + " " + c.args.join(' ')).toStdString());
        QProcess& process = Start(c.program, c.args, kNoDisplay);
        ASSERT_TRUE(process.waitForFinished(60000));
        const Result result{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                            QString::fromUtf8(process.readAllStandardOutput()),
                            QString::fromUtf8(process.readAllStandardError())};
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_TRUE(result.out.startsWith(c.expectedStart)) << result.out.toStdString();
        EXPECT_EQ(result.err, QString());
    }
    // Nothing was made in the data folder: no lock, no settings.
    EXPECT_FALSE(QFileInfo::exists(DataFolder() + "Backup.lock"));
    EXPECT_FALSE(QFileInfo::exists(DataFolder() + "Backup.ini"));
}

TEST_F(CommandLineConventions, UsageErrorsGoToStandardErrorWithTwo) {
    for (const QStringList& args : {QStringList{"--frobnicate"}, QStringList{"frobnicate"}, QStringList{}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Result result = Cli(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, QString());
        EXPECT_TRUE(result.err.contains("usage: norvane-backup-cli")) << result.err.toStdString();
    }
}

} // namespace
