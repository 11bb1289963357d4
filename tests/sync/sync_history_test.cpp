// Every sync run leaves its record in the run history: how it ended, who
// started it, what it copied, deleted and left out, and its changed entries.

#include "sync_run_support.h"

#include "app/run_history.h"
#include "history/history_store.h"
#include "util/native_path.h"


namespace {

// Each test gets a fresh sandbox whose history is started in the constructor, before any run.
// Helpers read the history back through a separate THistoryStore, so the tests see what reached
// the file, not what the writer still holds.
class SyncHistoryTest : public SyncRunTest {
protected:
    SyncHistoryTest() {
        // The data folder exists for whoever holds its lock, which keeps the history.
        QDir().mkpath(sandbox.path() + "/data");
        // StartHistory comes after the folder is created; in the reversed order the history would
        // have no folder to keep its file in.
        ctx->StartHistory();
    }

    // The runs stored so far, newest first.
    std::vector<TRunRecord> StoredRuns() {
        // The flush is awaited first, with a limit of 20000, so runs queued to the writer are on
        // disk before a second store opens the file for reading.
        EXPECT_TRUE(ctx->History()->Flush(20000));
        THistoryStore store(ctx->History()->Path());
        QString error;
        EXPECT_TRUE(store.OpenForReading(error)) << error.toStdString();
        return store.Runs({}, 0, error);
    }
    // There is no flush here: every test calls StoredRuns first, and that call has already flushed
    // the run whose id is passed in.
    THistoryChanges StoredChanges(qint64 id) {
        THistoryStore store(ctx->History()->Path());
        QString error;
        EXPECT_TRUE(store.OpenForReading(error)) << error.toStdString();
        return store.Changes(id, error);
    }
    // By default the run does a real sync, not only a scan, asks about deletions and is started by
    // the user. Tests override the starter to check that it is stored as given.
    void Run(TLumo_Sync& sync, bool onlyScan = false, TDeletionConsent consent = TDeletionConsent::dcAsk,
             TRunStarter starter = TRunStarter::rsUser) {
        ctx->TaskQueue().RunTask(*sync.Profile(), onlyScan, std::nullopt, consent, starter);
        // The main thread is served until the task queue drains, so the run and its history record
        // are finished when Run returns.
        ServeMainThreadWhile([&] { return !ctx->TaskQueue().IsEmpty(); });
    }
    // Stored change paths are native byte strings, so the expected paths are converted the same
    // way for the comparison.
    static QByteArray Native(const QString& path) { return QByteArray::fromStdString(PathToNative(path)); }
};

TEST_F(SyncHistoryTest, ASuccessfulRunRecordsItsCountsAndEntries) {
    Write(src() + "new.txt", "12345");
    Write(src() + "sub/deep.txt", "abc");
    Write(dst() + "old.txt", "0123456789");
    TLumo_Sync& sync = MakeSync();

    Run(sync, false, TDeletionConsent::dcAsk, TRunStarter::rsSchedule);

    const auto runs = StoredRuns();
    ASSERT_EQ(runs.size(), 1u);
    const TRunRecord& run = runs[0];
    EXPECT_EQ(run.ProfileUID, sync.UID());
    EXPECT_EQ(run.Title, "Test");
    EXPECT_EQ(run.Kind, "sync");
    EXPECT_EQ(run.Starter, TRunStarter::rsSchedule);
    EXPECT_EQ(run.Result, TRunResult::rrSuccess);
    EXPECT_FALSE(run.AnalysisOnly);
    EXPECT_LE(run.Started, run.Ended);
    // The new folder, its file and the other new file; the stale file deleted.
    EXPECT_EQ(run.Tally.CopiedFiles, 3);
    // 8 bytes is 5 for new.txt plus 3 for sub/deep.txt; the folder adds a copied entry but no
    // bytes. The 10 deleted bytes are old.txt's ten characters.
    EXPECT_EQ(run.Tally.CopiedBytes, 8);
    EXPECT_EQ(run.Tally.DeletedFiles, 1);
    EXPECT_EQ(run.Tally.DeletedBytes, 10);
    EXPECT_EQ(run.Tally.LeftOutFiles, 0);
    EXPECT_TRUE(run.ErrorText.isEmpty());

    const THistoryChanges changes = StoredChanges(run.Id);
    // Collected into a set, so the test does not depend on the order in which changes are stored.
    std::set<std::tuple<TChangeKind, TChangeOutcome, QByteArray>> got;
    for (const TRunChange& change : changes.Changes)
        got.insert({change.Kind, change.Outcome, change.Path});
    const std::set<std::tuple<TChangeKind, TChangeOutcome, QByteArray>> expected{
        {TChangeKind::ckNew, TChangeOutcome::coDone, Native(src() + "new.txt")},
        {TChangeKind::ckNew, TChangeOutcome::coDone, Native(src() + "sub")},
        {TChangeKind::ckNew, TChangeOutcome::coDone, Native(src() + "sub/deep.txt")},
        {TChangeKind::ckDelete, TChangeOutcome::coDone, Native(dst() + "old.txt")},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(changes.NotKept, 0);
}

TEST_F(SyncHistoryTest, AnAnalysisRecordsWhatARunWouldChange) {
    Write(src() + "a.txt", "a");
    TLumo_Sync& sync = MakeSync();
    // Only a scan, so the one change is planned, nothing is counted as copied and the storage
    // stays without a.txt.
    Run(sync, true);
    const auto runs = StoredRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].AnalysisOnly);
    EXPECT_EQ(runs[0].Result, TRunResult::rrSuccess);
    EXPECT_EQ(runs[0].Tally.CopiedFiles, 0);
    const THistoryChanges changes = StoredChanges(runs[0].Id);
    ASSERT_EQ(changes.Changes.size(), 1u);
    EXPECT_EQ(changes.Changes[0].Outcome, TChangeOutcome::coPlanned);
    EXPECT_FALSE(QFileInfo::exists(dst() + "a.txt"));
}

// The four cases share one history, so the stored count grows from one to four and runs[0] is
// always the latest run.
TEST_F(SyncHistoryTest, ErrorsStopsTheGuardAndARefusedStartEachLeaveTheirResult) {
    Write(src() + "a.txt", "alpha");
    {
        SCOPED_TRACE("errors: a second pair whose source is missing");
        TSyncSettings settings;
        // Two pairs: src to dst, which works, and a missing folder to dst2, which fails. The run
        // ends with errors, yet it still copies a.txt through the first pair.
        settings.nValueList << src() << dst() << sandbox.path() + "/no-such-folder/" << sandbox.path() + "/dst2/";
        settings.nAutoMode = false; // an automatic profile tries a failed run once more, a second record
        TLumo_Sync& sync = MakeSync(settings);
        Run(sync, false, TDeletionConsent::dcRefuse, TRunStarter::rsCommandLine);
        const auto runs = StoredRuns();
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs[0].Result, TRunResult::rrErrors);
        EXPECT_EQ(runs[0].Starter, TRunStarter::rsCommandLine);
        EXPECT_TRUE(runs[0].ErrorText.contains("no-such-folder")) << runs[0].ErrorText.toStdString();
        EXPECT_EQ(runs[0].Tally.CopiedFiles, 1); // the good pair was still synchronised
    }
    {
        SCOPED_TRACE("stopped as the analysis hands over its entries");
        Write(src() + "b.txt", "beta");
        TLumo_Sync& sync = MakeSync();
        QObject stopper;
        // The stopper object is the connection's context; disconnecting it after the run keeps
        // later cases from being aborted.
        QObject::connect(&ctx->Events(), &TEngineEvents::resultUpdateBegun, &stopper,
                         [&sync](const QString&) { sync.Profile()->AbortTask(); });
        Run(sync);
        QObject::disconnect(&ctx->Events(), nullptr, &stopper, nullptr);
        const auto runs = StoredRuns();
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].Result, TRunResult::rrStopped);
        EXPECT_EQ(runs[0].Tally.CopiedFiles, 0);
        for (const TRunChange& change : StoredChanges(runs[0].Id).Changes)
            EXPECT_EQ(change.Outcome, TChangeOutcome::coPlanned);
    }
    {
        SCOPED_TRACE("held back by the mass-deletion guard");
        QDir(src()).removeRecursively();
        QDir().mkpath(src());
        // With the source emptied, all 30 storage files would go. That is over the 50 % share and
        // above the minimum of 10, and consent is refused, so the run is held back and deletes
        // nothing.
        for (int i = 0; i < 30; ++i)
            Write(dst() + QStringLiteral("x%1.txt").arg(i), "x");
        TSyncSettings settings;
        settings.nMassDeleteShare = 50;
        settings.nMassDeleteMinimum = 10;
        TLumo_Sync& sync = MakeSync(settings);
        Run(sync, false, TDeletionConsent::dcRefuse, TRunStarter::rsInstance);
        const auto runs = StoredRuns();
        ASSERT_EQ(runs.size(), 3u);
        EXPECT_EQ(runs[0].Result, TRunResult::rrHeldBack);
        EXPECT_EQ(runs[0].Starter, TRunStarter::rsInstance);
        EXPECT_EQ(runs[0].Tally.DeletedFiles, 0);
        EXPECT_TRUE(QFileInfo::exists(dst() + "x0.txt"));
    }
    {
        SCOPED_TRACE("refused: the settings could not be read whole");
        TLumo_Sync& sync = MakeSync();
        // While this text is set the run is refused; clearing it right away keeps it from
        // affecting anything after this case.
        ctx->RunsRefused = QStringLiteral("Backup.ini: cut short");
        Run(sync);
        ctx->RunsRefused.clear();
        const auto runs = StoredRuns();
        ASSERT_EQ(runs.size(), 4u);
        EXPECT_EQ(runs[0].Result, TRunResult::rrRefused);
        EXPECT_EQ(runs[0].ProfileUID, sync.UID());
        EXPECT_EQ(runs[0].ErrorText, "Backup.ini: cut short");
    }
}

TEST_F(SyncHistoryTest, ARunOfManyEntriesKeepsTheFirstTenThousand) {
    // Forty entries past the kept limit: all are counted as copied, but only the limit's worth of
    // changes is stored and the 40 extra appear as not kept.
    const int files = TRunTally::kChangesKept + 40;
    for (int i = 0; i < files; ++i)
        Write(src() + QStringLiteral("f%1").arg(i, 5, 10, QLatin1Char('0')), "");
    TLumo_Sync& sync = MakeSync();
    Run(sync);
    const auto runs = StoredRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Tally.CopiedFiles, files);
    EXPECT_EQ(runs[0].Tally.ChangesNotKept, 40);
    const THistoryChanges changes = StoredChanges(runs[0].Id);
    EXPECT_EQ(changes.Changes.size(), static_cast<std::size_t>(TRunTally::kChangesKept));
    EXPECT_EQ(changes.NotKept, 40);
}

// A history that cannot be used costs the run nothing: it is set aside with
// a message, and the run is stored in a new one.
TEST_F(SyncHistoryTest, AGarbageHistoryIsSetAsideAndTheRunSucceeds) {
    // A 5000-byte file of one repeated byte takes the history's place, so opening it as a store
    // cannot succeed.
    sandbox.writeFile("data/History.sqlite", QByteArray(5000, '\x17'));
    Write(src() + "a.txt", "alpha");
    TLumo_Sync& sync = MakeSync();
    QStringList notices;
    QObject receiver;
    QObject::connect(&ctx->Events(), &TEngineEvents::notify, &receiver,
                     [&notices](const QString&, const QString& text, TNotifyKind) { notices << text; });
    Run(sync);
    EXPECT_EQ(sync.LastError(), TLumo_Error::feNone);
    EXPECT_EQ(Read(dst() + "a.txt"), "alpha");
    const auto runs = StoredRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Result, TRunResult::rrSuccess);
    // The notice is posted from the writer to the main thread.
    QElapsedTimer waited;
    waited.start();
    // The wait is capped at 20000 ms of QElapsedTimer time, so a notice that never comes fails the
    // assertion below instead of hanging.
    ServeMainThreadWhile([&] { return notices.isEmpty() && waited.elapsed() < 20000; });
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains("History.sqlite.damaged-")) << notices[0].toStdString();
    const QStringList aside = QDir(sandbox.path() + "/data").entryList({"History.sqlite.damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    // The set-aside file still holds the original bytes, showing it was renamed rather than
    // rewritten or emptied.
    EXPECT_EQ(sandbox.readFile("data/" + aside[0]), QByteArray(5000, '\x17'));
}

} // namespace
