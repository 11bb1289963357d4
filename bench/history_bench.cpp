// The run history's cost, against peers measured in the same run:
//   1. a sync run of 100,000 new files with the history kept (its entries
//      and counts stored by the writer) against the same run without it,
//      interleaved, best of three (target: at most 3 % more time);
//   2. the History window opening a history of 10,000 runs, shown and
//      painted (target: under 0.3 s), with the store's read alone for scale.
// Usage: history_bench [files] [runs]

#include "app/app_context.h"
#include "app/run_history.h"
#include "gui/history/history_window.h"
#include "history/history_store.h"
#include "lang/builtin_tables.h"
#include "profiles/task_queue.h"
#include "sync/sync_task.h"
#include "sync/sync_thread.h"
#include "util/main_thread.h"

#include "test_env.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void MakeTree(const QString& root, int files) {
    for (int i = 0; i < files; ++i) {
        const QString folder = root + QStringLiteral("d%1/").arg(i / 1000, 3, 10, QLatin1Char('0'));
        if (i % 1000 == 0)
            QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("f%1.txt").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::number(i));
    }
}

// One sync of the tree into an empty storage folder; seconds.
double TimedRun(const QString& sandbox, const QString& source, bool history) {
    const QString storage = sandbox + "/dst/";
    QDir(storage).removeRecursively();
    QDir().mkpath(storage);
    QFile::remove(sandbox + "/data/History.sqlite");
    TAppContext context(TAppPaths{sandbox + "/data/", sandbox + "/Lang/"});
    QString name;
    bool local = true;
    SetBuiltinEnglish(context.Language, name, local);
    RegisterSyncEngine(context.TaskQueue());
    if (history)
        context.StartHistory();
    TLumo_Sync& sync = TLumo_Sync::Create(context, {});
    TSyncSettings settings;
    settings.nTitle = "Bench";
    settings.nDeleteToRecycle = false;
    settings.nValueList << source << storage;
    sync.ApplyNewSettings(settings, false);
    QElapsedTimer clock;
    clock.start();
    context.TaskQueue().RunTask(*sync.Profile(), false);
    ServeMainThreadWhile([&] { return !context.TaskQueue().IsEmpty(); });
    // The record is part of the run's cost: stored before the clock stops.
    if (history)
        context.History()->Flush(60000);
    return clock.elapsed() / 1000.0;
}

void RunCost(int files) {
    TestSandbox sandbox;
    const QString source = sandbox.path() + "/src/";
    MakeTree(source, files);
    QDir().mkpath(sandbox.path() + "/data");
    double with = 1e9, without = 1e9;
    for (int round = 0; round < 3; ++round) {
        without = std::min(without, TimedRun(sandbox.path(), source, false));
        with = std::min(with, TimedRun(sandbox.path(), source, true));
    }
    std::printf("sync of %d files: without history %.3f s, with history %.3f s, ratio %.3f (target <= 1.03)\n",
                files, without, with, with / without);
}

void WindowOpening(int runs) {
    TestSandbox sandbox;
    const QString data = sandbox.path() + "/data/";
    QDir().mkpath(data);
    {
        THistoryStore store(data + THistoryStore::FileName());
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
        THistoryRetention retention;
        retention.KeepDays = 365;
        for (int i = 0; i < runs; ++i) {
            TRunRecord run;
            run.ProfileUID = QStringLiteral("SNK2026010112000000%1").arg(i % 10, 2, 10, QLatin1Char('0'));
            run.Title = QStringLiteral("Profile %1").arg(i % 10);
            run.Kind = "sync";
            run.Started = start.addSecs(i * 60);
            run.Ended = run.Started.addSecs(30);
            run.Result = i % 17 == 0 ? TRunResult::rrErrors : TRunResult::rrSuccess;
            run.Tally.CopiedFiles = i;
            run.Tally.AddChange({TChangeKind::ckNew, TChangeOutcome::coDone, QByteArray("/home/u/file.txt")});
            THistorySetAside setAside;
            QString error;
            store.Add(run, retention, run.Ended, setAside, error);
        }
    }
    TAppContext context(TAppPaths{data, sandbox.path() + "/Lang/"});
    QString name;
    bool local = true;
    SetBuiltinEnglish(context.Language, name, local);

    QElapsedTimer clock;
    clock.start();
    {
        THistoryStore reader(data + THistoryStore::FileName());
        QString error;
        reader.OpenForReading(error);
        const auto all = reader.Runs({}, 0, error);
        std::printf("reading %zu runs: %.3f s\n", all.size(), clock.elapsed() / 1000.0);
    }
    clock.restart();
    THistoryWindow window(context, {});
    window.show();
    QTest::qWaitForWindowExposed(&window);
    QApplication::processEvents();
    const double opened = clock.elapsed() / 1000.0;
    std::printf("History window with %d runs shown: %.3f s (target < 0.3 s)\n", window.Runs()->model()->rowCount(),
                opened);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 10000;
    WindowOpening(runs);
    RunCost(files);
    return 0;
}
