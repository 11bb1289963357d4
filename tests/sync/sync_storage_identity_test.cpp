// A sync writes only into a storage folder it has proven to be its own: the
// first run marks it, a later run whose folder is gone or not its own stops
// before anything is listed or made, and a person at the window may take the
// folder found as the new place.

#include "sync_run_support.h"
#include "scripted_answers.h"

#include "profiles/engine_questions.h"
#include "profiles/storage_marker.h"
#include "storage_marker_file.h"

namespace {

class SyncStorageIdentityTest : public SyncRunTest {
protected:
    void Run(TLumo_Sync& sync, TDeletionConsent consent, bool onlyScan = false, bool newTarget = false) {
        ctx->TaskQueue().RunTask(*sync.Profile(), onlyScan, std::nullopt, consent, TRunStarter::rsUser, newTarget);
        ServeMainThreadWhile([&] { return !ctx->TaskQueue().IsEmpty(); });
    }
    TStorageMarker MarkerIn(const QString& folder) const {
        TStorageMarker marker;
        QString error;
        EXPECT_EQ(ReadStorageMarker(folder, marker, error), TMarkerRead::mrRead) << error.toStdString();
        return marker;
    }
    // A first run that made and marked the storage folder.
    // Hidden files are copied: a marker's name starts with a dot.
    TLumo_Sync& SyncedOnce() {
        Write(src() + "a.txt", "a");
        QDir(dst()).removeRecursively();
        TSyncSettings settings;
        settings.nSkipHidden = false;
        TLumo_Sync& sync = MakeSync(settings);
        Run(sync, TDeletionConsent::dcRefuse);
        EXPECT_EQ(sync.LastError(), TLumo_Error::feNone) << sync.LastErrorText().toStdString();
        EXPECT_EQ(Read(dst() + "a.txt"), "a");
        EXPECT_EQ(MarkerIn(dst()).ProfileUIDs, QStringList{sync.UID()});
        EXPECT_EQ(sync.Profile()->MarkedStorage(), QStringList{dst()});
        return sync;
    }
};

TEST_F(SyncStorageIdentityTest, TheFirstRunMarksAndAGoneFolderStopsTheNextBeforeAnything) {
    TLumo_Sync& sync = SyncedOnce();
    ASSERT_TRUE(QDir(dst()).removeRecursively());
    Write(src() + "b.txt", "b");
    for (const bool onlyScan : {false, true}) {
        SCOPED_TRACE(onlyScan ? "analysis" : "run");
        Run(sync, TDeletionConsent::dcRefuse, onlyScan);
        EXPECT_FALSE(QFileInfo::exists(dst()));
        EXPECT_EQ(sync.LastError(), TLumo_Error::feStorageNotFound);
        EXPECT_TRUE(sync.LastErrorText().contains("The backup folder was not found: is its drive connected?"))
            << sync.LastErrorText().toStdString();
        EXPECT_TRUE(sync.LastErrorText().contains(dst() + ": not found")) << sync.LastErrorText().toStdString();
        EXPECT_TRUE(sync.ResultElements().empty());
    }
}

TEST_F(SyncStorageIdentityTest, AFolderThatIsNotItsOwnStopsTheRunAndChangesNothing) {
    struct Case {
        const char* name;
        QByteArray marker; // empty: no marker at all
        const char* why;
    };
    const Case cases[] = {
        {"no marker", {}, "it does not hold this backup's mark"},
        {"another profile's", "Norvane Backup storage folder\nProfile=SNK209901011200009999\nVolume=\n",
         "it holds the backup of another profile (SNK209901011200009999)"},
        {"this profile's on another drive", "", "it lies on the drive "},
    };
    TLumo_Sync& sync = SyncedOnce();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Another disk in the same place: many files the source has not,
        // which a sync that went on would delete.
        QDir(dst()).removeRecursively();
        for (int i = 0; i < 30; ++i)
            Write(dst() + QStringLiteral("other%1.txt").arg(i), "other");
        if (QByteArray(c.name) == "this profile's on another drive")
            Write(dst() + kStorageMarkerName,
                  StorageMarkerText({{sync.UID()}, QStringLiteral("0000:0001")}));
        else if (!c.marker.isEmpty())
            Write(dst() + kStorageMarkerName, c.marker);
        const QString before = TreeListingWithTimesAndMarkers(dst());

        Run(sync, TDeletionConsent::dcRefuse);

        EXPECT_EQ(TreeListingWithTimesAndMarkers(dst()), before);
        EXPECT_EQ(sync.LastError(), TLumo_Error::feStorageNotProven);
        EXPECT_TRUE(sync.LastErrorText().contains("The backup folder found is not this backup's own"))
            << sync.LastErrorText().toStdString();
        EXPECT_TRUE(sync.LastErrorText().contains(c.why)) << sync.LastErrorText().toStdString();
        // Held back before the analysis: the mass-deletion guard never saw it.
        EXPECT_FALSE(sync.LastErrorText().contains("would delete")) << sync.LastErrorText().toStdString();
    }
}

TEST_F(SyncStorageIdentityTest, APersonAtTheWindowMayTakeTheFolderFoundAsTheNewPlace) {
    TLumo_Sync& sync = SyncedOnce();
    ScriptedAnswers window;
    ctx->SetQuestions(&window);
    ASSERT_TRUE(QDir(dst()).removeRecursively());

    Run(sync, TDeletionConsent::dcAsk);
    ASSERT_EQ(window.asked.size(), 1u);
    EXPECT_TRUE(window.asked[0].Text.contains(dst() + ": not found")) << window.asked[0].Text.toStdString();
    EXPECT_EQ(window.asked[0].YesCaption, "Use this folder");
    EXPECT_EQ(sync.LastError(), TLumo_Error::feStorageNotFound);
    EXPECT_FALSE(QFileInfo::exists(dst()));

    // Unattended runs are never asked; nor is an analysis.
    Run(sync, TDeletionConsent::dcRefuse);
    Run(sync, TDeletionConsent::dcAsk, true);
    EXPECT_EQ(window.asked.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(dst()));

    window.answer = true;
    Run(sync, TDeletionConsent::dcAsk);
    EXPECT_EQ(window.asked.size(), 2u);
    EXPECT_EQ(sync.LastError(), TLumo_Error::feNone) << sync.LastErrorText().toStdString();
    EXPECT_EQ(Read(dst() + "a.txt"), "a");
    EXPECT_EQ(MarkerIn(dst()).ProfileUIDs, QStringList{sync.UID()});
    ctx->SetQuestions(nullptr);
}

TEST_F(SyncStorageIdentityTest, ConfirmedBeforehandAnotherProfilesFolderBecomesThisOnesToo) {
    TLumo_Sync& sync = SyncedOnce();
    Write(dst() + kStorageMarkerName, StorageMarkerText({{QStringLiteral("ZIP209901011200009999")}, {}}));
    Run(sync, TDeletionConsent::dcRefuse);
    EXPECT_EQ(sync.LastError(), TLumo_Error::feStorageNotProven);
    Run(sync, TDeletionConsent::dcRefuse, false, true);
    EXPECT_EQ(sync.LastError(), TLumo_Error::feNone) << sync.LastErrorText().toStdString();
    // The other profile keeps its place in the folder's marker.
    EXPECT_EQ(MarkerIn(dst()).ProfileUIDs, (QStringList{QStringLiteral("ZIP209901011200009999"), sync.UID()}));
}

// Archive backups often share one folder: a profile's first run joins the
// folder's marker; a later run of either is proven by it.
TEST_F(SyncStorageIdentityTest, AFirstRunSharesAFolderAnotherProfileMarked) {
    TLumo_Sync& first = SyncedOnce();
    TLumo_Sync& second = MakeSync();
    Run(second, TDeletionConsent::dcRefuse);
    EXPECT_EQ(second.LastError(), TLumo_Error::feNone) << second.LastErrorText().toStdString();
    EXPECT_EQ(MarkerIn(dst()).ProfileUIDs, (QStringList{first.UID(), second.UID()}));
    Run(first, TDeletionConsent::dcRefuse);
    EXPECT_EQ(first.LastError(), TLumo_Error::feNone) << first.LastErrorText().toStdString();
}

TEST_F(SyncStorageIdentityTest, MarkersAtTheTopAreNeitherCopiedNorDeleted) {
    // The source is another backup's storage folder, with that backup's marker.
    const QByteArray otherMarker = StorageMarkerText({{QStringLiteral("SNK209901011200009999")}, {}});
    Write(src() + kStorageMarkerName, otherMarker);
    Write(src() + "sub/" + kStorageMarkerName, "a file like any other below the top");
    TLumo_Sync& sync = SyncedOnce();
    EXPECT_EQ(Read(src() + kStorageMarkerName), otherMarker);
    EXPECT_EQ(Read(dst() + "sub/" + kStorageMarkerName), "a file like any other below the top");
    // A later run neither lists the markers nor deletes its own.
    Run(sync, TDeletionConsent::dcRefuse, true);
    EXPECT_TRUE(Entries(sync).empty());
    Run(sync, TDeletionConsent::dcRefuse);
    EXPECT_EQ(sync.LastError(), TLumo_Error::feNone) << sync.LastErrorText().toStdString();
    EXPECT_EQ(MarkerIn(dst()).ProfileUIDs, QStringList{sync.UID()});
}

TEST_F(SyncStorageIdentityTest, AFolderAddedToAMarkedProfileIsMadeAndMarkedAsAtTheFirstRun) {
    TLumo_Sync& sync = SyncedOnce();
    const QString src2 = sandbox.path() + "/src2/";
    const QString dst2 = sandbox.path() + "/dst2/";
    Write(src2 + "c.txt", "c");
    TSyncSettings settings;
    settings.nValueList << src() << dst() << src2 << dst2;
    settings.nTitle = "Test";
    settings.nDeleteToRecycle = false;
    // The last run's worker may still be winding down; settings wait for it.
    ServeMainThreadWhile([&] { return ctx->TaskQueue().IsBusy(*sync.Profile()); });
    ASSERT_TRUE(sync.ApplyNewSettings(settings, false));
    Run(sync, TDeletionConsent::dcRefuse);
    EXPECT_EQ(sync.LastError(), TLumo_Error::feNone) << sync.LastErrorText().toStdString();
    EXPECT_EQ(Read(dst2 + "c.txt"), "c");
    EXPECT_EQ(MarkerIn(dst2).ProfileUIDs, QStringList{sync.UID()});
    EXPECT_EQ(sync.Profile()->MarkedStorage(), (QStringList{dst(), dst2}));
}

} // namespace
