// The run history and the journal lines of a resident program: serve tells
// the journal of every run with its priority, and the runs the tool hands to
// a holder are recorded by that holder alone.

#include "resident_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>

namespace {

const QString kGood = "SNK202401020304050021";
const QString kBroken = "SNK202401020304050022";
const QString kHanded = "SNK202401020304050023";

QByteArray EveryMinuteFor(const QStringList& uids) {
    QByteArray list = "[CronList]\r\n", entries;
    int n = 0;
    for (const QString& uid : uids) {
        const QByteArray entry = "CRN20240102030405009" + QByteArray::number(n++);
        list += entry + "=" + uid.toUtf8() + "\r\n";
        entries += "[" + entry + "]\r\nRepeat=1\r\nIntervalValue=1\r\nDateTime=0\r\nExpired=1\r\nEnabled=1\r\n"
                   "LastAction=\r\nDaysRepeat=1000000\r\nDaysRepeatTime=000000\r\n";
    }
    return list + entries;
}

using RunHistoryProcess = ResidentProcessTest;

// The journal's lines of one profile: those naming its UID.
QStringList LinesOf(const QString& log, const QString& uid) {
    QStringList lines;
    for (const QString& line : log.split('\n'))
        if (line.contains(uid))
            lines << line;
    return lines;
}

TEST_F(RunHistoryProcess, ServeJournalsEveryRunWithItsPriorityAndRecordsWhoStartedIt) {
    WriteSettings({{kGood, "Good", {}}, {kBroken, "Broken", {}}, {kHanded, "Handed", {}}},
                  EveryMinuteFor({kGood, kBroken}));
    ASSERT_TRUE(QDir(Src(kBroken)).removeRecursively());
    QProcess& serve = StartServe({"NORVANE_TEST_TIME_SCALE=60"});
    ASSERT_TRUE(ChannelUp());
    QString log = WaitForError(serve, "\"Broken\" (" + kBroken + "): run ended");
    log += WaitForError(serve, "\"Good\" (" + kGood + "): run ended");

    const QStringList good = LinesOf(log, kGood);
    ASSERT_GE(good.size(), 2) << log.toStdString();
    EXPECT_EQ(good[0], "<6>\"Good\" (" + kGood + "): run started by serve") << log.toStdString();
    EXPECT_TRUE(good[1].startsWith("<6>\"Good\" (" + kGood + "): run ended: success; copied 1 files"))
        << good[1].toStdString();
    const QStringList broken = LinesOf(log, kBroken);
    ASSERT_GE(broken.size(), 2) << log.toStdString();
    EXPECT_TRUE(broken[1].startsWith("<3>\"Broken\" (" + kBroken + "): run ended: errors;")) << broken[1].toStdString();
    EXPECT_TRUE(broken[1].contains(Src(kBroken))) << broken[1].toStdString();

    // The tool hands its run to serve, which alone writes the history.
    const Result handed = Cli({"run", kHanded});
    ASSERT_EQ(handed.status, 0) << handed.err.toStdString();
    ::kill(static_cast<pid_t>(serve.processId()), SIGTERM);
    ASSERT_TRUE(serve.waitForFinished(60000));
    log += QString::fromUtf8(serve.readAllStandardError());
    EXPECT_TRUE(log.contains("<6>\"Handed\" (" + kHanded + "): run started by instance")) << log.toStdString();

    const Result history = Cli({"history", "--json"});
    ASSERT_EQ(history.status, 0) << history.err.toStdString();
    std::map<QString, std::set<QString>> startersOf, resultsOf;
    int records = 0;
    for (const QJsonValue& value : QJsonDocument::fromJson(history.out.toUtf8()).array()) {
        const QJsonObject run = value.toObject();
        startersOf[run["profileUid"].toString()].insert(run["starter"].toString());
        resultsOf[run["profileUid"].toString()].insert(run["result"].toString());
        ++records;
    }
    // SIGTERM stops a run that was under way: it is recorded as stopped.
    for (auto& [uid, results] : resultsOf)
        results.erase("stopped");
    EXPECT_EQ(startersOf[kGood], std::set<QString>{"serve"});
    EXPECT_EQ(resultsOf[kGood], std::set<QString>{"success"});
    EXPECT_EQ(resultsOf[kBroken], std::set<QString>{"errors"});
    EXPECT_EQ(startersOf[kHanded], std::set<QString>{"instance"});
    // One record per run that ended, as many as the journal's end lines.
    EXPECT_EQ(records, static_cast<int>(log.count(QStringLiteral(" ended: "))));
    EXPECT_EQ(QDir(DataFolder()).entryList({"History.sqlite.damaged-*"}), QStringList());
}

TEST_F(RunHistoryProcess, TheDesktopProgramRecordsTheRunsTheToolHandsOver) {
    WriteSettings({{kHanded, "Handed", {}}});
    StartDesktop();
    ASSERT_TRUE(ChannelUp());
    for (int i = 0; i < 3; ++i) {
        const Result handed = Cli({"run", kHanded});
        ASSERT_EQ(handed.status, 0) << handed.err.toStdString();
        // The record is there while the desktop program still holds the file open.
        EXPECT_TRUE(WaitFor([&] { return Cli({"history", kHanded}).out.count('\n') == i + 1; }))
            << Cli({"history"}).out.toStdString();
    }
    const Result closed = Desktop({"/CLOSE"});
    EXPECT_EQ(closed.status, 0);
    const QStringList lines = Cli({"history"}).out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    for (const QString& line : lines)
        EXPECT_EQ(line.section('\t', 5, 5), "instance") << line.toStdString();
    EXPECT_EQ(QDir(DataFolder()).entryList({"History.sqlite.damaged-*"}), QStringList());
}

} // namespace
