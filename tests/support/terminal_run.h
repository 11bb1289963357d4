#pragma once

// A program run with its standard error on a pseudo-terminal, as a person at
// a terminal would start it; what it drew there is kept.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

// What the program wrote to its terminal, and its output and status.
struct TerminalRun {
    int status = -1;
    QByteArray out;
    QByteArray terminal;
};

// Runs the program with standard error on a new pseudo-terminal of that many
// columns (standard output stays a pipe), reading the terminal as it writes.
inline TerminalRun RunOnTerminal(const QString& program, const QStringList& arguments, unsigned short columns = 100,
                                 const QString& term = "xterm") {
    int master = -1, slave = -1;
    char name[128] = {};
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    if (::openpty(&master, &slave, name, nullptr, &size) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    TerminalRun run;
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            run.terminal.append(buffer, n);
    };
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TERM", term);
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QString::fromLocal8Bit(name));
    process.start(program, arguments);
    const QDeadlineTimer deadline(120000);
    // The terminal holds a few kilobytes only: it is read while the program runs.
    while (!process.waitForFinished(20) && !deadline.hasExpired())
        drain();
    drain();
    ::close(slave);
    ::close(master);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the program did not end";
        return run;
    }
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    return run;
}
