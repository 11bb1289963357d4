// The guard against a sync that would empty its storage folder: a run that
// would delete more than the profile's share of a storage folder, and at least
// its minimum count, changes nothing until someone confirms it.

#include "sync_run_support.h"
#include "scripted_answers.h"

#include "app/save_steps.h"
#include "app/settings_loader.h"
#include "engine_event_log.h"
#include "lang/builtin_tables.h"
#include "lang/language.h"
#include "lang/language_choice.h"
#include "profiles/engine_questions.h"
#include "sync/mass_deletion_guard.h"
#include "sync/sync_persistence.h"

namespace {

class SyncMassDeletionTest : public SyncRunTest {
protected:
    // 3 folders with 20 files each on both sides, equal: 63 storage entries.
    void MakeEqualTrees() {
        for (int folder = 0; folder < 3; ++folder)
            for (int i = 0; i < 20; ++i) {
                const QString name = QStringLiteral("d%1/f%2.txt").arg(folder).arg(i);
                Write(src() + name, QByteArray("content ") + name.toUtf8());
                Write(dst() + name, QByteArray("content ") + name.toUtf8());
                SetTime(src() + name, 1000);
                SetTime(dst() + name, 1000);
            }
    }
    // Takes the first count files of the source away (in d0, d1, d2 order).
    void RemoveSourceFiles(int count) {
        for (int n = 0; n < count; ++n)
            ASSERT_TRUE(QFile::remove(src() + QStringLiteral("d%1/f%2.txt").arg(n / 20).arg(n % 20)));
    }
    void EmptySource() {
        ASSERT_TRUE(QDir(src()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(src()));
    }
    // Both sides made anew and equal, then the source loses removed files
    // (-1: everything).
    void PrepareTrees(int removed) {
        QDir(src()).removeRecursively();
        QDir(dst()).removeRecursively();
        MakeEqualTrees();
        if (removed < 0)
            EmptySource();
        else
            RemoveSourceFiles(removed);
    }
    TLumo_Sync& MakeGuarded(int share = 50, int minimum = 20, bool autoMode = false) {
        TSyncSettings s;
        s.nMassDeleteShare = share;
        s.nMassDeleteMinimum = minimum;
        s.nAutoMode = autoMode;
        return MakeSync(s);
    }
    void Run(TLumo_Sync& sync, TDeletionConsent consent, bool onlyScan = false) {
        ctx->TaskQueue().RunTask(*sync.Profile(), onlyScan, std::nullopt, consent);
        ServeMainThreadWhile([&] { return !ctx->TaskQueue().IsEmpty(); });
    }
};

TEST(MassDeletionLimits, TheGuardTripsOverTheShareAndFromTheMinimum) {
    struct Case {
        qint64 toDelete, entries;
        int share, minimum;
        bool trips;
    };
    const Case cases[] = {
        {13002, 13002, 50, 20, true}, // everything
        {51, 100, 50, 20, true},      // just over half
        {50, 100, 50, 20, false},     // exactly half is not more
        {19, 19, 50, 20, false},      // all of a folder below the minimum
        {20, 20, 50, 20, true},       // the minimum itself counts
        {60, 100, 0, 20, false},      // 0 turns the guard off
        {99, 100, 99, 1, false},      // 99 % of 100 is not more than 99 %
        {100, 100, 99, 1, true},
        {0, 0, 50, 20, false},
    };
    for (const Case& c : cases) {
        const TPairDeletions pair{0, "/s/", c.toDelete, c.entries};
        EXPECT_EQ(TripsMassDeletionGuard(pair, TMassDeletionLimits{c.share, c.minimum}), c.trips)
            << c.toDelete << " of " << c.entries << " at " << c.share << " % and " << c.minimum;
    }
}

// Emptied files count with the deletions against the deletion share;
// replacements against a share of their own; the minimum holds for both.
TEST(MassDeletionLimits, EmptiedFilesAndReplacementsHaveTheirLimitsToo) {
    struct Case {
        qint64 toDelete, toEmpty, toReplace, entries, files;
        int share, minimum, replaceShare;
        bool destructive, replacements;
    };
    const Case cases[] = {
        {0, 30, 30, 31, 30, 50, 20, 0, true, false},   // every file emptied, replacements not weighed
        {10, 16, 16, 50, 40, 50, 20, 50, true, false},  // 26 of 50 destructive; 16 of 40 replaced
        {10, 15, 15, 50, 40, 50, 20, 50, false, false}, // 25 of 50 is not more than half
        {0, 0, 21, 50, 40, 50, 20, 50, false, true},    // most files replaced
        {0, 0, 21, 50, 60, 50, 20, 30, false, true},    // over a lower replacement share
        {0, 0, 19, 20, 19, 50, 20, 50, false, false},   // all, but below the minimum
        {0, 30, 30, 30, 30, 0, 20, 50, false, true},    // deletion share off: still replaced
        {0, 30, 30, 30, 30, 0, 20, 0, false, false},    // both off
    };
    for (const Case& c : cases) {
        TPairDeletions pair{0, "/s/", c.toDelete, c.entries};
        pair.ToEmpty = c.toEmpty;
        pair.ToReplace = c.toReplace;
        pair.StorageFiles = c.files;
        const TGuardVerdict verdict = JudgePair(pair, TMassDeletionLimits{c.share, c.minimum, c.replaceShare});
        EXPECT_EQ(verdict.Destructive, c.destructive) << c.toDelete << "+" << c.toEmpty << " of " << c.entries;
        EXPECT_EQ(verdict.Replacements, c.replacements) << c.toReplace << " of " << c.files;
    }
}

TEST(MassDeletionLimits, CountsAreGroupedAsTheLanguageWritesThem) {
    TLanguage language;
    const TScopedCurrentLanguage speaking(language);
    QString name;
    bool local = true;
    SetBuiltinEnglish(language, name, local);
    EXPECT_EQ(GroupedCount(0), "0");
    EXPECT_EQ(GroupedCount(999), "999");
    EXPECT_EQ(GroupedCount(12345), "12,345");
    EXPECT_EQ(GroupedCount(1000000), "1,000,000");
    EXPECT_EQ(MassDeletionText({{0, "/mnt/b/", 12345, 13002}}), "would delete 12,345 of 13,002 items in /mnt/b/");
    EXPECT_EQ(MassDeletionText({{0, "/mnt/b/", 0, 50, 80, 30, 90}}),
              "would empty 30 of 90 files in /mnt/b/; would replace 80 of 90 files in /mnt/b/");
    ApplyBuiltinLanguage(language, "Rus", name, local);
    EXPECT_EQ(GroupedCount(12345), QString("12") + QChar(0x00A0) + "345");
}

// Unattended runs (schedule, command line): an emptied source, or one that
// lost 60 % of its files, stops the run after the analysis. Nothing on the
// storage side changes, the error names the numbers and the folder, a
// notification says it, no last run is recorded and no retry follows.
TEST_F(SyncMassDeletionTest, AnUnattendedRunThatWouldEmptyTheStorageChangesNothing) {
    struct Case {
        const char* name;
        int removed; // source files taken away; -1 empties the source
        const char* numbers;
    };
    for (const Case& c : {Case{"source emptied", -1, "63 of 63 items in "},
                          Case{"60 % gone", 36, "36 of 63 items in "}}) {
        SCOPED_TRACE(c.name);
        PrepareTrees(c.removed);
        TLumo_Sync& sync = MakeGuarded(50, 20, true);
        const auto before = TreeListingWithTimes(dst());
        ASSERT_EQ(before.count('\n') + 1, 63);
        EngineEventLog events(*ctx);

        Run(sync, TDeletionConsent::dcRefuse);

        EXPECT_EQ(TreeListingWithTimes(dst()), before);
        EXPECT_EQ(sync.LastError(), TLumo_Error::feMassDeletion);
        const QString text = sync.LastErrorText();
        EXPECT_TRUE(text.contains(QString(c.numbers) + dst())) << text.toStdString();
        EXPECT_TRUE(text.contains("Nothing was changed")) << text.toStdString();
        EXPECT_EQ(sync.LastActive(), 0);
        EXPECT_EQ(events.Of(EngineEvent::Kind::Notify).size(), 1u);
        EXPECT_EQ(sync.ErrorAttempts(), 1) << "held back once, not retried";
        // What would have been deleted stays listed for the user to look at.
        EXPECT_EQ(Entries(sync).size(), static_cast<std::size_t>(c.removed < 0 ? 63 : 36));
    }
}

// Below the share, below the minimum, with the guard off, or with the
// deletions confirmed beforehand, the run deletes as it always did.
TEST_F(SyncMassDeletionTest, BelowTheLimitsOffOrConfirmedTheRunDeletesAsBefore) {
    struct Case {
        const char* name;
        int removed;
        int share, minimum;
        TDeletionConsent consent;
    };
    const Case cases[] = {
        {"40 % gone, more than the minimum", 24, 50, 20, TDeletionConsent::dcRefuse},
        {"60 % gone but fewer than the minimum", 36, 50, 40, TDeletionConsent::dcRefuse},
        {"emptied with the guard off", -1, 0, 20, TDeletionConsent::dcRefuse},
        {"emptied and confirmed", -1, 50, 20, TDeletionConsent::dcGiven},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareTrees(c.removed);
        TLumo_Sync& sync = MakeGuarded(c.share, c.minimum);
        Run(sync, c.consent);
        EXPECT_EQ(sync.LastError(), TLumo_Error::feNone) << sync.LastErrorText().toStdString();
        EXPECT_EQ(FilesBelow(dst()), FilesBelow(src()));
        EXPECT_NE(sync.LastActive(), 0);
    }
}

// A run started at the shown window asks; Stop changes nothing, Continue
// deletes. With the window hidden nobody is asked and the run stops.
TEST_F(SyncMassDeletionTest, AWatchedRunAsksAndOnlyContinueDeletes) {
    ScriptedAnswers window;
    ctx->SetQuestions(&window);
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "Continue" : "Stop");
        PrepareTrees(-1);
        TLumo_Sync& sync = MakeGuarded();
        const auto before = TreeListingWithTimes(dst());
        window.answer = answer;
        window.asked.clear();
        EngineEventLog events(*ctx);

        Run(sync, TDeletionConsent::dcAsk);

        ASSERT_EQ(window.asked.size(), 1u);
        const TEngineQuestion& question = window.asked.front();
        EXPECT_TRUE(question.Text.contains("\"Test\"")) << question.Text.toStdString();
        EXPECT_TRUE(question.Text.contains("63 of 63 items in " + dst())) << question.Text.toStdString();
        EXPECT_EQ(question.YesCaption, "Continue");
        EXPECT_EQ(question.NoCaption, "Stop");
        EXPECT_FALSE(question.UnattendedAnswer);
        EXPECT_TRUE(events.Of(EngineEvent::Kind::Notify).empty()) << "the person saw the question";
        if (answer) {
            EXPECT_EQ(sync.LastError(), TLumo_Error::feNone);
            EXPECT_TRUE(FilesBelow(dst()).isEmpty());
        } else {
            EXPECT_EQ(sync.LastError(), TLumo_Error::feMassDeletion);
            EXPECT_EQ(TreeListingWithTimes(dst()), before);
        }
    }

    window.present = false; // hidden in the tray
    window.asked.clear();
    PrepareTrees(-1);
    TLumo_Sync& sync = MakeGuarded();
    EngineEventLog events(*ctx);
    Run(sync, TDeletionConsent::dcAsk);
    EXPECT_TRUE(window.asked.empty());
    EXPECT_EQ(sync.LastError(), TLumo_Error::feMassDeletion);
    EXPECT_EQ(events.Of(EngineEvent::Kind::Notify).size(), 1u);
    EXPECT_EQ(FilesBelow(dst()).size(), 63);
    ctx->SetQuestions(nullptr);
}

// The analysis tells that a run would stop and asks nothing; that the run
// would be held back is its finding, reported as its error.
TEST_F(SyncMassDeletionTest, AnAnalysisReportsThatTheRunWouldStop) {
    ScriptedAnswers window;
    ctx->SetQuestions(&window);
    MakeEqualTrees();
    EmptySource();
    TLumo_Sync& sync = MakeGuarded();
    const auto before = TreeListingWithTimes(dst());
    Run(sync, TDeletionConsent::dcAsk, true);
    EXPECT_TRUE(window.asked.empty());
    EXPECT_EQ(sync.LastError(), TLumo_Error::feMassDeletion);
    EXPECT_TRUE(sync.ResultText().contains("A run would stop to ask first: it would delete 63 of 63 items in " + dst()))
        << sync.ResultText().toStdString();
    EXPECT_EQ(TreeListingWithTimes(dst()), before);
    ctx->SetQuestions(nullptr);
}

// Two pairs: the guard weighs each storage folder on its own, so a pair that
// would be emptied is held back even when the whole profile loses little.
TEST_F(SyncMassDeletionTest, EachStorageFolderIsWeighedOnItsOwn) {
    MakeEqualTrees();
    const QString bigSrc = sandbox.path() + "/big/", bigDst = sandbox.path() + "/bigcopy/";
    for (int i = 0; i < 200; ++i) {
        Write(bigSrc + QStringLiteral("b%1").arg(i), "x");
        Write(bigDst + QStringLiteral("b%1").arg(i), "x");
        SetTime(bigSrc + QStringLiteral("b%1").arg(i), 1000);
        SetTime(bigDst + QStringLiteral("b%1").arg(i), 1000);
    }
    EmptySource();
    TSyncSettings s;
    s.nValueList << bigSrc << bigDst << src() << dst();
    TLumo_Sync& sync = MakeSync(s);
    const auto before = TreeListingWithTimes(dst());
    Run(sync, TDeletionConsent::dcRefuse);
    EXPECT_EQ(sync.LastError(), TLumo_Error::feMassDeletion);
    EXPECT_TRUE(sync.LastErrorText().contains("63 of 63 items in " + dst())) << sync.LastErrorText().toStdString();
    EXPECT_FALSE(sync.LastErrorText().contains(bigDst));
    EXPECT_EQ(TreeListingWithTimes(dst()), before);
}

// The share and the minimum survive a save and a reload; values out of range
// take the defaults, and a profile stored before the guard existed gets them.
TEST_F(SyncMassDeletionTest, TheLimitsSurviveASaveAndReload) {
    TLumo_Sync& sync = MakeGuarded(30, 5);
    IniDocument out;
    ApplySaveRequest(out, TSaveTask{TSaveSetType::stFullProfile, sync.UID()}, *ctx);
    const QByteArray bytes = out.ToBytes();
    EXPECT_TRUE(bytes.contains("MassDeletePercent=30\r\nMassDeleteMinimum=5\r\n")) << bytes.toStdString();
    auto second = NewContext();
    LoadSync(*second, IniDocument::FromBytes(bytes));
    ASSERT_EQ(second->Profiles().size(), 1u);
    EXPECT_EQ(second->Profiles().front()->Sync()->MassDeleteShare(), 30);
    EXPECT_EQ(second->Profiles().front()->Sync()->MassDeleteMinimum(), 5);

    struct Case {
        const char* share;
        const char* minimum;
        int keptShare, keptMinimum;
    };
    for (const Case& c : {Case{nullptr, nullptr, 50, 20}, Case{"0", "1", 0, 1}, Case{"100", "0", 50, 20},
                          Case{"-1", "1000000", 50, 20}, Case{"99", "999999", 99, 999999}}) {
        QByteArray ini = "[SyncList]\r\nSNK1=x\r\n[SNK1_st]\r\n";
        if (c.share)
            ini += QByteArray("MassDeletePercent=") + c.share + "\r\nMassDeleteMinimum=" + c.minimum + "\r\n";
        auto third = NewContext();
        LoadSync(*third, IniDocument::FromBytes(ini));
        ASSERT_EQ(third->Profiles().size(), 1u);
        EXPECT_EQ(third->Profiles().front()->Sync()->MassDeleteShare(), c.keptShare) << (c.share ? c.share : "none");
        EXPECT_EQ(third->Profiles().front()->Sync()->MassDeleteMinimum(), c.keptMinimum);
    }
}

} // namespace
