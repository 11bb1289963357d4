// The sync result window with a large analysis, against peers measured in the
// same run: an analysis of 100,000 entries (all new) followed by the open
// window, the same analysis with no result window, and the command-line
// tool's analysis of the same tree. Each side runs in a process of its own,
// interleaved, best of five:
//   1. processor time: the window's run against the tool's (target: at most 10 % more);
//   2. the main thread's longest stretch without serving its event loop while
//      rows arrive (target: at most 50 ms);
//   3. peak memory with the 100,000 rows shown against the same analysis
//      without a window (target: at most 30 MB more).
// Usage: result_window_bench CLI_PATH [entries]
//        result_window_bench --side window|closed DATA_DIR UID   (one measured side; internal)

#include "app/app_context.h"
#include "app/settings_loader.h"
#include "app/window_commands.h"
#include "gui/sync/sync_result_model.h"
#include "gui/sync/sync_result_window.h"
#include "gui/ui/result_list_view.h"
#include "profiles/backup_profile.h"
#include "profiles/engine_events.h"
#include "profiles/task_queue.h"

#include "test_env.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kUID = QStringLiteral("SNK202401010000000001");

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

qint64 ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Files in folders of a thousand, a few bytes each: the analysis lists them all as new.
void MakeTree(const QString& root, int entries) {
    constexpr int kPerFolder = 1000;
    for (int i = 0; i < entries; ++i) {
        const QString folder = QStringLiteral("%1/part%2/set%3").arg(root).arg(i / (kPerFolder * 10)).arg(i / kPerFolder);
        if (i % kPerFolder == 0)
            QDir().mkpath(folder);
        QFile file(QStringLiteral("%1/document-%2.txt").arg(folder).arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::number(i));
    }
}

void WriteProfile(const QString& data, const QString& source, const QString& storage) {
    QDir().mkpath(data);
    QFile file(data + "Backup.ini");
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral("[SyncList]\r\n%1=Bench\r\n[%1_st]\r\nSkipHiddenSystem=0\r\n[%1]\r\nf1_1=%2/\r\nf2_1=%3/\r\n")
                   .arg(kUID, source, storage)
                   .toUtf8());
}

struct TSide {
    double Processor = 0; // seconds
    // The longest stretch between two turns of the main thread's event loop:
    // by the wall clock (on a loaded machine also the time it waited for a
    // processor) and by the processor time the thread itself spent in it.
    double LongestBlockMs = 0;
    double LongestBusyMs = 0;
    long PeakKb = 0;
    int Rows = 0;
};

// One measured side in this process: load, (window,) analysis, final save.
int RunSide(const QString& mode, const QString& data, const QString& uid) {
    TSide side;
    const bool withWindow = mode.startsWith(QLatin1String("window"));
    // The pulse costs processor time of its own: it runs only where the
    // stretches are measured, not where the processor time is.
    const bool withPulse = mode.endsWith(QLatin1String("-pulse"));
    const double cpuStart = CpuSeconds(RUSAGE_SELF);
    double windowCpu = 0;
    {
        TAppContext context(TAppPaths{data, data + "Lang/"});
        context.Options.LowPriorityWhenHiden = false;
        LoadAllSettings(context);
        std::unique_ptr<TfrmSyncResult> window;
        if (withWindow) {
            // Making and showing the window is left out: the tool has no window to make.
            const double before = CpuSeconds(RUSAGE_SELF);
            window = std::make_unique<TfrmSyncResult>(context, uid);
            window->show();
            if (!QTest::qWaitForWindowExposed(window.get()))
                std::fprintf(stderr, "the window was not shown\n");
            windowCpu = CpuSeconds(RUSAGE_SELF) - before;
        }
        // The main thread's pulse: the longest gap between two ticks is the
        // longest time it spent without serving its events.
        QElapsedTimer sinceTick;
        QTimer pulse;
        pulse.setInterval(1);
        qint64 longestNs = 0;
        qint64 longestBusyNs = 0;
        qint64 lastThreadNs = ThreadCpuNs();
        QObject::connect(&pulse, &QTimer::timeout, [&] {
            longestNs = std::max(longestNs, sinceTick.nsecsElapsed());
            sinceTick.restart();
            const qint64 threadNs = ThreadCpuNs();
            longestBusyNs = std::max(longestBusyNs, threadNs - lastThreadNs);
            lastThreadNs = threadNs;
        });
        QEventLoop loop;
        QObject::connect(&context.Events(), &TEngineEvents::queueStateChanged, &loop,
                         [&](bool, int count) { if (count == 0) loop.quit(); });
        sinceTick.start();
        if (withPulse)
            pulse.start();
        RunProfile(context, uid, true);
        if (!context.TaskQueue().IsEmpty())
            loop.exec();
        pulse.stop();
        side.LongestBlockMs = double(longestNs) / 1e6 - 1.0;
        side.LongestBusyMs = double(longestBusyNs) / 1e6;
        if (window) {
            side.Rows = window->Model()->rowCount();
            // The rows are looked at: the end of the list is drawn.
            window->List()->verticalScrollBar()->setValue(window->List()->verticalScrollBar()->maximum());
            window->List()->viewport()->repaint();
        }
        WriteFinalSave(context);
        window.reset();
    }
    side.Processor = CpuSeconds(RUSAGE_SELF) - cpuStart - windowCpu;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    side.PeakKb = usage.ru_maxrss;
    std::printf("%.6f %.3f %.3f %ld %d\n", side.Processor, side.LongestBlockMs, side.LongestBusyMs, side.PeakKb,
                side.Rows);
    return 0;
}

// A side in a process of its own; its peak memory is its own.
TSide MeasureSide(const QString& program, const QStringList& arguments, bool ownReport) {
    TSide side;
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    if (ownReport) {
        const QStringList values = QString::fromLatin1(process.readAllStandardOutput()).simplified().split(' ');
        if (values.size() == 5) {
            side.Processor = values[0].toDouble();
            side.LongestBlockMs = values[1].toDouble();
            side.LongestBusyMs = values[2].toDouble();
            side.PeakKb = values[3].toLong();
            side.Rows = values[4].toInt();
        } else {
            std::fprintf(stderr, "a side failed: %s\n", process.readAllStandardError().constData());
        }
        return side;
    }
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    side.Processor = Seconds(after.ru_utime) + Seconds(after.ru_stime) - Seconds(before.ru_utime) - Seconds(before.ru_stime);
    // The children's peak is the largest of any child so far; the tool runs first, so it is its own.
    side.PeakKb = after.ru_maxrss;
    return side;
}

int Compare(const QString& cli, int entries) {
    TestSandbox sandbox;
    const QString source = sandbox.path() + "/src";
    std::printf("making %d files ...\n", entries);
    std::fflush(stdout);
    MakeTree(source, entries);
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> cliCpu, windowCpu, closedCpu, blocks, busy;
    std::vector<long> windowPeak, closedPeak;
    long cliPeak = 0;
    int rows = 0;
    const int rounds = 5;
    for (int round = 0; round <= rounds; ++round) {
        const QString data = sandbox.path() + QStringLiteral("/data-%1/").arg(round);
        WriteProfile(data, source, sandbox.path() + "/dst");
        const TSide tool = MeasureSide(cli, {"--data-dir", data, "analyse", kUID}, false);
        TSide window = MeasureSide(self, {"--side", "window", data, kUID}, true);
        const TSide closed = MeasureSide(self, {"--side", "closed", data, kUID}, true);
        const TSide pulsed = MeasureSide(self, {"--side", "window-pulse", data, kUID}, true);
        window.LongestBlockMs = pulsed.LongestBlockMs;
        window.LongestBusyMs = pulsed.LongestBusyMs;
        std::printf("  round %d%s: processor cli %.3f s, window %.3f s, no window %.3f s; longest block %.1f ms "
                    "(busy %.1f ms); peak memory window %.1f MB, no window %.1f MB; rows %d\n",
                    round, round == 0 ? " (warm-up)" : "", tool.Processor, window.Processor, closed.Processor,
                    window.LongestBlockMs, window.LongestBusyMs, window.PeakKb / 1024.0, closed.PeakKb / 1024.0,
                    window.Rows);
        std::fflush(stdout);
        if (round == 0) {
            cliPeak = tool.PeakKb;
            continue;
        }
        cliCpu.push_back(tool.Processor);
        windowCpu.push_back(window.Processor);
        closedCpu.push_back(closed.Processor);
        blocks.push_back(window.LongestBlockMs);
        busy.push_back(window.LongestBusyMs);
        windowPeak.push_back(window.PeakKb);
        closedPeak.push_back(closed.PeakKb);
        rows = window.Rows;
    }
    const double cliBest = *std::min_element(cliCpu.begin(), cliCpu.end());
    const double windowBest = *std::min_element(windowCpu.begin(), windowCpu.end());
    const double closedBest = *std::min_element(closedCpu.begin(), closedCpu.end());
    const double blockBest = *std::min_element(blocks.begin(), blocks.end());
    const double busyWorst = *std::max_element(busy.begin(), busy.end());
    const double extraMb = (*std::min_element(windowPeak.begin(), windowPeak.end()) -
                            *std::min_element(closedPeak.begin(), closedPeak.end())) / 1024.0;
    std::printf("analysis of %d entries (%d rows shown), best of %d interleaved:\n"
                "  processor time: window %.3f s, cli %.3f s, ratio %.3f (target <= 1.10); no window %.3f s\n"
                "  main thread: longest stretch without serving events while rows arrived: %.1f ms of its own "
                "processor time (worst round; target <= 50 ms), %.1f ms by the clock (best round)\n"
                "  peak memory: window %.1f MB, no window %.1f MB, difference %.1f MB (target <= 30 MB); cli %.1f MB\n",
                entries, rows, rounds, windowBest, cliBest, windowBest / cliBest, closedBest, busyWorst, blockBest,
                *std::min_element(windowPeak.begin(), windowPeak.end()) / 1024.0,
                *std::min_element(closedPeak.begin(), closedPeak.end()) / 1024.0, extraMb, cliPeak / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--side"))
        return RunSide(arguments[2], arguments[3], arguments[4]);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: result_window_bench CLI_PATH [entries]\n");
        return 2;
    }
    return Compare(arguments[1], arguments.size() > 2 ? arguments[2].toInt() : 100000);
}
