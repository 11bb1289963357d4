// run on a terminal: one line per started profile on standard error,
// redrawn in place and erased at the end; on a pipe only the final texts.

#include "cli_sandbox.h"

#include "ini/ini_values.h"
#include "terminal_run.h"

namespace {

const QByteArray kFirst = "SNK202501010000000001";
const QByteArray kSecond = "SNK202501010000000002";

// The tool with this sandbox's data folder, standard error on a terminal.
TerminalRun RunOnTerminal(const TestSandbox& sandbox, const QStringList& command, unsigned short columns = 100,
                          const QString& term = "xterm") {
    return RunOnTerminal(NORVANE_CLI_PATH, QStringList{"--data-dir", sandbox.file("data")} + command, columns, term);
}

class CliProgressTerminal : public ::testing::Test {
protected:
    // Two profiles that each pause a second in their before-script, then copy one file.
    void SetUp() override {
        const QString pause = PackList({"[taPause]", "Pause=1"});
        QByteArray ini = "[Main]\r\nLanguage=Eng\r\n[SyncList]\r\n" + kFirst + "=First\r\n" + kSecond + "=Second\r\n";
        for (const QByteArray& uid : {kFirst, kSecond}) {
            sandbox.writeFile("src-" + uid + "/file.bin", QByteArray(100'000, 'x'));
            ini += "[" + uid + "_st]\r\nAutoMode=0\r\nDelToRecycle=0\r\nProfileScript_Before=" + pause.toLatin1() +
                   "\r\n[" + uid + "]\r\nf1_1=" + sandbox.file("src-" + uid + "/").toUtf8() + "\r\nf2_1=" +
                   sandbox.file("dst-" + uid + "/").toUtf8() + "\r\n";
        }
        sandbox.writeFile("data/Backup.ini", ini);
    }

    TestSandbox sandbox;
};

TEST_F(CliProgressTerminal, OneLinePerStartedProfileRedrawnInPlaceThenErased) {
    const TerminalRun run = RunOnTerminal(sandbox, {"run", kFirst, kSecond});
    ASSERT_EQ(run.status, 0) << run.terminal.toStdString();
    const QByteArray& tty = run.terminal;
    // The first profile's line, drawn and redrawn at its place.
    EXPECT_TRUE(tty.startsWith("\r\033[KFirst  ")) << tty.toStdString();
    EXPECT_TRUE(tty.contains("\r\033[KFirst  Performing script actions before the operation\r")) << tty.toStdString();
    // Once the second runs, the block is two lines: back to its top, the
    // first line telling how long its profile took, then the second's.
    EXPECT_TRUE(tty.contains("\033[1A\r\033[KFirst  ended after 0:0")) << tty.toStdString();
    EXPECT_TRUE(tty.contains("\r\n\r\033[KSecond  ")) << tty.toStdString();
    EXPECT_TRUE(tty.contains("\r\n\r\033[KSecond  Performing script actions before the operation"))
        << tty.toStdString();
    // At the end the whole block goes, and nothing else was written there.
    EXPECT_TRUE(tty.endsWith("\033[1A\r\033[J")) << tty.toStdString();
    EXPECT_FALSE(tty.contains("Last sync")) << tty.toStdString();
    // Standard output holds the final texts only, as on a pipe.
    const CliOutcome piped = RunCliApart(sandbox, {"run", kFirst, kSecond});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, QByteArray());
    EXPECT_TRUE(run.out.startsWith("First\nStatus: wait\nLast sync: ")) << run.out.toStdString();
    EXPECT_EQ(run.out.count('\n'), 6);
    EXPECT_EQ(piped.out.count('\n'), 6);
}

TEST_F(CliProgressTerminal, LinesAreCutToTheTerminalsWidth) {
    const TerminalRun run = RunOnTerminal(sandbox, {"run", kFirst}, 30);
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.terminal.contains("\r\033[KFirst  Performing script acti\r")) << run.terminal.toStdString();
    // Every text drawn (after its clearing sequence) keeps off the last column.
    for (const QByteArray& drawn : run.terminal.split('\r')) {
        if (drawn.startsWith("\033[K")) {
            EXPECT_LE(drawn.size() - 3, 29) << drawn.toStdString();
        }
    }
}

TEST_F(CliProgressTerminal, TerminalWithoutCursorMovementGetsNothing) {
    const TerminalRun run = RunOnTerminal(sandbox, {"run", kFirst}, 100, "dumb");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.terminal, QByteArray());
    EXPECT_TRUE(run.out.startsWith("First\n")) << run.out.toStdString();
}

} // namespace
