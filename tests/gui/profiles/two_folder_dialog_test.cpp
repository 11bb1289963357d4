// The two-folder dialog of sync folder pairs refuses what cannot be a pair and
// hands back both folders with their separators.

#include "editor_test_support.h"

#include "gui/util/two_folder_dialog.h"
#include "lang/language.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Each row of the refused-pair table: Name becomes the test-name suffix through the lambda given
// to INSTANTIATE_TEST_SUITE_P, Source and Storage are typed into the two fields, and Message is
// the language entry whose text the notification must show.
struct TPairCase {
    const char* Name;
    const char* Source;
    const char* Storage;
    Lng Message;
};

// "EmptyStorage" holds only spaces and still counts as no folder. "SameFolder" expects
// "/data/docs" and "/data/docs/" to be treated as one folder despite the trailing separator.
// "SourceInsideStorage" puts the separator on the nested side, so nesting is expected to be found
// either way round.
const TPairCase kRefusedPairs[] = {
    {"EmptySource", "", "/b", Lng::lib_lng_Dlg_Text_InvalidFolder},
    {"EmptyStorage", "/a", "  ", Lng::lib_lng_Dlg_Text_InvalidFolder},
    {"RelativeSource", "docs", "/b", Lng::lib_lng_Dlg_Text_InvalidFolder},
    {"SameFolder", "/data/docs", "/data/docs/", Lng::lng_Dialog_FoldersPathMustNotMath},
    {"StorageInsideSource", "/data", "/data/copy", Lng::lng_Dialog_FolderExistsOrNested},
    {"SourceInsideStorage", "/backup/docs/", "/backup", Lng::lng_Dialog_FolderExistsOrNested},
};

class RefusedPair : public ::testing::TestWithParam<TPairCase> {};

} // namespace

// The dialog is created and shown directly rather than through ChooseTwoFolders, so after Apply
// the test can still inspect it: a refused pair must leave it visible with a result of 0.
TEST_P(RefusedPair, ShowsItsMessageAndStaysOpen) {
    // The fixture is created before the dialog, and LastNotification reads the message the dialog
    // raised through it.
    EditorFixture f;
    tFrmTwoFolderChoose dialog;
    dialog.show();
    TypeInto(dialog.SourceEdit(), QString::fromUtf8(GetParam().Source));
    TypeInto(dialog.StorageEdit(), QString::fromUtf8(GetParam().Storage));
    QTest::mouseClick(dialog.ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(f.LastNotification(), LngText(GetParam().Message));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

// The lambda turns each row's Name into the test name, so a failure reads as, for example,
// Table/RefusedPair.ShowsItsMessageAndStaysOpen/SameFolder.
INSTANTIATE_TEST_SUITE_P(Table, RefusedPair, ::testing::ValuesIn(kRefusedPairs),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TwoFolderDialog, AGoodPairComesBackWithSeparatorsAndCancelGivesNothing) {
    EditorFixture f;
    // The callback is registered before ChooseTwoFolders opens the dialog, and receives that
    // dialog as modal, so the typing and the Apply click happen while the call below is still
    // waiting for its answer.
    WhenModalOpens([](QWidget* modal) {
        auto* dialog = qobject_cast<tFrmTwoFolderChoose*>(modal);
        ASSERT_NE(dialog, nullptr);
        TypeInto(dialog->SourceEdit(), QStringLiteral("/data/docs"));
        TypeInto(dialog->StorageEdit(), QStringLiteral("/data/docs2"));
        QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    });
    // Both starting folders are empty; the typed "/data/docs" comes back as "/data/docs/", so a
    // trailing separator is appended.
    const TFolderPair pair = ChooseTwoFolders(QString(), QString());
    EXPECT_EQ(pair.Source, QStringLiteral("/data/docs/"));
    EXPECT_EQ(pair.Storage, QStringLiteral("/data/docs2/"));

    // Closing the dialog without Apply gives a pair whose Source is empty, even though "/a/" and
    // "/b/" were passed as starting values.
    WhenModalOpens([](QWidget* modal) { modal->close(); });
    EXPECT_TRUE(ChooseTwoFolders(QStringLiteral("/a/"), QStringLiteral("/b/")).Source.isEmpty());
}

// Here letter case tells two folders apart: a pair that differs only in case
// is two folders, neither inside the other.
TEST(TwoFolderDialog, FoldersThatDifferOnlyInLetterCaseAreAPair) {
    EditorFixture f;
    WhenModalOpens([](QWidget* modal) {
        auto* dialog = qobject_cast<tFrmTwoFolderChoose*>(modal);
        ASSERT_NE(dialog, nullptr);
        TypeInto(dialog->SourceEdit(), QStringLiteral("/data/Docs"));
        TypeInto(dialog->StorageEdit(), QStringLiteral("/data/docs/Backup"));
        QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    });
    const TFolderPair pair = ChooseTwoFolders(QString(), QString());
    EXPECT_EQ(pair.Source, QStringLiteral("/data/Docs/"));
    EXPECT_EQ(pair.Storage, QStringLiteral("/data/docs/Backup/"));
    // A count of 0 means no refusal was raised; on failure the streamed last notification names
    // the one that was.
    EXPECT_EQ(f.NotificationCount(), 0) << f.LastNotification().toStdString();
}

// Enter in the source field goes on to the storage field without a word;
// Enter in the storage field confirms the pair.
TEST(TwoFolderDialog, EnterInTheSourceMovesOnAndInTheStorageConfirms) {
    EditorFixture f;
    // The fixture is captured by reference so notifications can be checked inside the callback
    // while the dialog is still open.
    WhenModalOpens([&f](QWidget* modal) {
        auto* dialog = qobject_cast<tFrmTwoFolderChoose*>(modal);
        ASSERT_NE(dialog, nullptr);
        TypeInto(dialog->SourceEdit(), QStringLiteral("/data/docs"));
        QTest::keyClick(dialog->SourceEdit(), Qt::Key_Return);
        // The window may not be the active one here: its own focus widget counts.
        EXPECT_EQ(dialog->focusWidget(), dialog->StorageEdit());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(f.NotificationCount(), 0) << f.LastNotification().toStdString();
        // The storage field was empty, so after these key clicks its text is "/copies".
        QTest::keyClicks(dialog->StorageEdit(), QStringLiteral("/copies"));
        // The keypad Enter, with KeypadModifier, is used here while Return was used in the source
        // field, so both Enter keys are exercised.
        QTest::keyClick(dialog->StorageEdit(), Qt::Key_Enter, Qt::KeypadModifier);
        // If the dialog is still open, rejecting it lets ChooseTwoFolders return instead of
        // waiting forever; the pair checks below then fail as well.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "Enter in the storage field did not confirm";
            dialog->reject();
        }
    });
    const TFolderPair pair = ChooseTwoFolders(QString(), QString());
    EXPECT_EQ(pair.Source, QStringLiteral("/data/docs/"));
    EXPECT_EQ(pair.Storage, QStringLiteral("/copies/"));
}
