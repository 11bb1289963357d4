// Every message with which the profile editor refuses an apply: a table of bad
// inputs, each typed into the window or opened from a stored profile, gives its
// text, its page and its field, and nothing is stored.

#include "editor_test_support.h"

#include "folderzip/folderzip_task.h"
#include "gui/profiles/profile_editor.h"
#include "gui/util/bounded_spin_box.h"
#include "lang/language.h"
#include "settings/save_settings.h"
#include "sync/sync_task.h"
#include "zip/zip_task.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// One row of the table. The test opens the editor for Kind, either on the profile Stored makes or,
// when Stored is null, on a new profile. It runs Type when that is set, then presses Apply. It
// expects Message as the last notification, the editor on page Page, and the focus on the widget
// named Focus or on a child of it. Name becomes the test's suffix, so each row needs a distinct
// name that is valid for gtest.
struct TBadInput {
    const char* Name;
    TBackupClass Kind;
    // Makes the stored profile to open (its UID), or nothing for a new profile.
    std::function<QString(TAppContext&, const TestSandbox&)> Stored;
    // What the person types before pressing Apply.
    std::function<void(TfrmProfile&, const TestSandbox&)> Type;
    // The text that LngText gives for this key must equal the last notification after Apply.
    Lng Message;
    // Rows whose fault is in the list of pairs or elements (lstSyncPairs, lstZipElements) expect
    // page 1. All other rows expect page 0.
    int Page;
    const char* Focus; // object name of the field that gets the focus
};

// Stores a sync profile titled "Pairs" whose list is the given entries in order. In these tests
// each two consecutive entries form one row of lstSyncPairs, so four entries give two rows.
// Returning the UID lets the editor reopen the stored profile.
QString StoredSync(TAppContext& context, const QStringList& pairs) {
    TLumo_Sync& task = TLumo_Sync::Create(context, QString());
    TSyncSettings s;
    s.nTitle = QStringLiteral("Pairs");
    s.nValueList = pairs;
    task.ApplyNewSettings(s, false);
    return task.UID();
}

// Stores an archive profile with a title, a file name, an absolute target folder and one source.
// Rows built on it then fail only on the spin box that their Type step changes.
QString StoredZip(TAppContext& context, const TestSandbox& box) {
    TLumo_Zip& task = TLumo_Zip::Create(context, QString());
    TZip_Settings s;
    s.nTitle = QStringLiteral("Archive");
    s.nFilename = QStringLiteral("a.zip");
    s.nFolder = box.file(QStringLiteral("target/"));
    s.nValueList = {QStringLiteral("1"), box.file(QStringLiteral("src/"))};
    task.ApplyNewSettings(s, false);
    return task.UID();
}

// Stores a folder archiving profile with an absolute source and storage, so its rows fail only on
// the part size they type.
QString StoredFolderZip(TAppContext& context, const TestSandbox& box) {
    TLumo_FolderZip& task = TLumo_FolderZip::Create(context, QString());
    TFolderZip_Settings s;
    s.nTitle = QStringLiteral("Folders");
    s.nSourceFolder = box.file(QStringLiteral("src/"));
    s.nSaveToFolder = box.file(QStringLiteral("out/"));
    task.ApplyNewSettings(s, false);
    return task.UID();
}

// Types the text into the line edit with that object name through TypeInto, as a person would.
void Type(TfrmProfile& w, const char* field, const QString& text) { TypeInto(Child<QLineEdit>(&w, field), text); }

// A row with Stored null starts from a new profile, and a row with Type null presses Apply
// untouched. ZipEmptyTitle and FolderZipEmptyTitle have neither, so they expect a new profile's
// title to be refused as it comes.
const TBadInput kBadInputs[] = {
    {"SyncEmptyTitle", TBackupClass::bcSync, nullptr,
     [](TfrmProfile& w, const TestSandbox&) { Type(w, "edtSyncTitle", QStringLiteral("   ")); },
     Lng::lng_Dialog_InvalidTaskTitle, 0, "edtSyncTitle"},
    {"SyncNoPairs", TBackupClass::bcSync, nullptr,
     [](TfrmProfile& w, const TestSandbox&) { Type(w, "edtSyncTitle", QStringLiteral("Docs")); },
     Lng::lng_Dialog_SyncNoElements, 1, "lstSyncPairs"},
    {"SyncStorageInsideItsSource", TBackupClass::bcSync,
     [](TAppContext& c, const TestSandbox& b) {
         // A single pair whose second folder, a/copy/, lies under its first, a/.
         return StoredSync(c, {b.file(QStringLiteral("a/")), b.file(QStringLiteral("a/copy/"))});
     },
     nullptr, Lng::lng_Dialog_FolderExistsOrNested, 1, "lstSyncPairs"},
    {"SyncSameFolderInTwoPairs", TBackupClass::bcSync,
     [](TAppContext& c, const TestSandbox& b) {
         // Two pairs that share b/: it is the second folder of the first pair and the first folder
         // of the second.
         return StoredSync(c, {b.file(QStringLiteral("a/")), b.file(QStringLiteral("b/")), b.file(QStringLiteral("b/")),
                               b.file(QStringLiteral("c/"))});
     },
     nullptr, Lng::lng_Dialog_FolderExistsOrNested, 1, "lstSyncPairs"},
    {"SyncRelativeFolder", TBackupClass::bcSync,
     [](TAppContext& c, const TestSandbox& b) { return StoredSync(c, {QStringLiteral("docs/"), b.file(QStringLiteral("b/"))}); },
     nullptr, Lng::lib_lng_Dlg_Text_InvalidFolder, 1, "lstSyncPairs"},
    {"SyncBigFileSizeBelowRange", TBackupClass::bcSync,
     [](TAppContext& c, const TestSandbox& b) {
         // One valid pair, so the only fault left is the spin box that the Type step fills.
         return StoredSync(c, {b.file(QStringLiteral("a/")), b.file(QStringLiteral("b/"))});
     },
     [](TfrmProfile& w, const TestSandbox&) {
         // The box is ticked before typing, and the size of 5 is expected to be refused with it
         // ticked.
         Child<QCheckBox>(&w, "chkSkipLarge")->setChecked(true);
         auto* spin = Child<TBoundedSpinBox>(&w, "spnBigFileSize");
         spin->setFocus();
         // Selecting everything first makes the typed digits replace the shown value instead of
         // joining it.
         spin->selectAll();
         QTest::keyClicks(spin, QStringLiteral("5"));
     },
     Lng::lib_lng_Dlg_Text_InvalidValue, 0, "spnBigFileSize"},
    {"SyncMassDeleteShareAboveRange", TBackupClass::bcSync,
     [](TAppContext& c, const TestSandbox& b) {
         // One valid pair, so the only fault is the share typed below.
         return StoredSync(c, {b.file(QStringLiteral("a/")), b.file(QStringLiteral("b/"))});
     },
     [](TfrmProfile& w, const TestSandbox&) {
         auto* spin = Child<TBoundedSpinBox>(&w, "spnMassDeleteShare");
         spin->setFocus();
         spin->selectAll();
         // 100 is above the range this box accepts, so Apply must refuse it.
         QTest::keyClicks(spin, QStringLiteral("100"));
     },
     Lng::lib_lng_Dlg_Text_InvalidValue, 0, "spnMassDeleteShare"},
    {"ZipEmptyTitle", TBackupClass::bcZip, nullptr, nullptr, Lng::lng_Dialog_InvalidTaskTitle, 0, "edtZipTitle"},
    {"ZipNoFolder", TBackupClass::bcZip, nullptr,
     [](TfrmProfile& w, const TestSandbox&) { Type(w, "edtZipTitle", QStringLiteral("Archive")); },
     Lng::lib_lng_Dlg_Text_InvalidFolder, 0, "edtZipFolder"},
    {"ZipRelativeFolder", TBackupClass::bcZip, nullptr,
     [](TfrmProfile& w, const TestSandbox&) {
         // The title is valid, so the check reaches the folder.
         Type(w, "edtZipTitle", QStringLiteral("Archive"));
         // The folder has no root, and a relative path is refused as an invalid folder.
         Type(w, "edtZipFolder", QStringLiteral("backups/"));
     },
     Lng::lib_lng_Dlg_Text_InvalidFolder, 0, "edtZipFolder"},
    {"ZipMalformedRemotePlace", TBackupClass::bcZip, nullptr,
     [](TfrmProfile& w, const TestSandbox&) {
         // The title is valid, so the remote place is what gets checked.
         Type(w, "edtZipTitle", QStringLiteral("Archive"));
         // A remote place is checked with its own message, not the local folder message.
         Type(w, "edtZipFolder", QStringLiteral("sftp://backup.example/srv/")); // no user
     },
     Lng::lng_Global_InvalidRemotePlace, 0, "edtZipFolder"},
    {"ZipEmptyFileName", TBackupClass::bcZip, nullptr,
     [](TfrmProfile& w, const TestSandbox& b) {
         // The title is valid here, so the check reaches the file name.
         Type(w, "edtZipTitle", QStringLiteral("Archive"));
         // The folder is valid here, so the check reaches the file name.
         Type(w, "edtZipFolder", b.file(QStringLiteral("target/")));
         // Clears the file name field, so the name is empty.
         Type(w, "edtZipFilename", QString());
     },
     Lng::lib_lng_Dlg_Text_InvalidFilename, 0, "edtZipFilename"},
    {"ZipTemplateThatExpandsToNothing", TBackupClass::bcZip, nullptr,
     [](TfrmProfile& w, const TestSandbox& b) {
         // The title is valid here, so the file name template is what fails.
         Type(w, "edtZipTitle", QStringLiteral("Archive"));
         // The folder is valid here, so the file name template is what fails.
         Type(w, "edtZipFolder", b.file(QStringLiteral("target/")));
         // A template of path separators and reserved characters only. It is expected to get the
         // same message as an empty name.
         Type(w, "edtZipFilename", QStringLiteral("/../:*?"));
     },
     Lng::lib_lng_Dlg_Text_InvalidFilename, 0, "edtZipFilename"},
    {"ZipNoElements", TBackupClass::bcZip, nullptr,
     [](TfrmProfile& w, const TestSandbox& b) {
         // Title and folder are valid, so the refusal comes from the empty element list on page 1.
         Type(w, "edtZipTitle", QStringLiteral("Archive"));
         Type(w, "edtZipFolder", b.file(QStringLiteral("target/")));
     },
     Lng::lng_Dialog_ZipNoElements, 1, "lstZipElements"},
    {"ZipCompressionAboveRange", TBackupClass::bcZip, StoredZip,
     [](TfrmProfile& w, const TestSandbox&) {
         // StoredZip supplies every other field, so only the compression level is wrong.
         auto* spin = Child<TBoundedSpinBox>(&w, "spnZipCompression");
         spin->setFocus();
         spin->selectAll();
         // 12 is above the compression range.
         QTest::keyClicks(spin, QStringLiteral("12"));
     },
     Lng::lib_lng_Dlg_Text_InvalidValue, 0, "spnZipCompression"},
    {"ZipVersionsAboveRange", TBackupClass::bcZip, StoredZip,
     [](TfrmProfile& w, const TestSandbox&) {
         // Versions are switched on so that the count is checked.
         Child<QCheckBox>(&w, "chkUseVersion")->setChecked(true);
         auto* spin = Child<TBoundedSpinBox>(&w, "spnVersions");
         spin->setFocus();
         spin->selectAll();
         // 100 is above the range of the version count.
         QTest::keyClicks(spin, QStringLiteral("100"));
     },
     Lng::lib_lng_Dlg_Text_InvalidValue, 0, "spnVersions"},
    {"ZipPartSizeBelowRange", TBackupClass::bcZip, StoredZip,
     [](TfrmProfile& w, const TestSandbox&) {
         // Spanning is switched on so that the part size is checked.
         Child<QCheckBox>(&w, "chkZipSpan")->setChecked(true);
         auto* spin = Child<TBoundedSpinBox>(&w, "spnZipSpan");
         spin->setFocus();
         spin->selectAll();
         // 9 is below the part size range.
         QTest::keyClicks(spin, QStringLiteral("9"));
     },
     Lng::lib_lng_Dlg_Text_InvalidValue, 0, "spnZipSpan"},
    {"FolderZipEmptyTitle", TBackupClass::bcFolderZip, nullptr, nullptr, Lng::lng_Dialog_InvalidTaskTitle, 0,
     "edtFzTitle"},
    {"FolderZipNoSource", TBackupClass::bcFolderZip, nullptr,
     [](TfrmProfile& w, const TestSandbox& b) {
         // The source is left empty and the storage is valid, so the source field gets the message
         // and the focus.
         Type(w, "edtFzTitle", QStringLiteral("Folders"));
         Type(w, "edtFzStorage", b.file(QStringLiteral("out/")));
     },
     Lng::lib_lng_Dlg_Text_InvalidFolder, 0, "edtFzSource"},
    {"FolderZipNoStorage", TBackupClass::bcFolderZip, nullptr,
     [](TfrmProfile& w, const TestSandbox& b) {
         // The storage is left empty and the source is valid, so the storage field gets the
         // message and the focus.
         Type(w, "edtFzTitle", QStringLiteral("Folders"));
         Type(w, "edtFzSource", b.file(QStringLiteral("src/")));
     },
     Lng::lib_lng_Dlg_Text_InvalidFolder, 0, "edtFzStorage"},
    {"FolderZipRelativeStorage", TBackupClass::bcFolderZip, nullptr,
     [](TfrmProfile& w, const TestSandbox& b) {
         Type(w, "edtFzTitle", QStringLiteral("Folders"));
         Type(w, "edtFzSource", b.file(QStringLiteral("src/")));
         // "out" has no root, so it is refused as a relative storage folder.
         Type(w, "edtFzStorage", QStringLiteral("out"));
     },
     Lng::lib_lng_Dlg_Text_InvalidFolder, 0, "edtFzStorage"},
    {"FolderZipMalformedRemotePlace", TBackupClass::bcFolderZip, nullptr,
     [](TfrmProfile& w, const TestSandbox& b) {
         Type(w, "edtFzTitle", QStringLiteral("Folders"));
         Type(w, "edtFzSource", b.file(QStringLiteral("src/")));
         // The text has a scheme, so it is checked as a remote place and refused with that
         // message.
         Type(w, "edtFzStorage", QStringLiteral("s3://Not_A_Bucket/x/"));
     },
     Lng::lng_Global_InvalidRemotePlace, 0, "edtFzStorage"},
    {"FolderZipStorageInsideSource", TBackupClass::bcFolderZip, nullptr,
     [](TfrmProfile& w, const TestSandbox& b) {
         Type(w, "edtFzTitle", QStringLiteral("Folders"));
         // The source is written without a trailing slash, so the nesting check must also match a
         // folder given without one.
         Type(w, "edtFzSource", b.file(QStringLiteral("src")));
         // A storage below the source is refused. A storage equal to the source passes, as a later
         // test shows.
         Type(w, "edtFzStorage", b.file(QStringLiteral("src/archives")));
     },
     Lng::lng_Dialog_ZipFolderErrorFolder, 0, "edtFzStorage"},
    {"FolderZipPartSizeAboveRange", TBackupClass::bcFolderZip, StoredFolderZip,
     [](TfrmProfile& w, const TestSandbox&) {
         Child<QCheckBox>(&w, "chkFzSpan")->setChecked(true);
         auto* spin = Child<TBoundedSpinBox>(&w, "spnFzSpan");
         spin->setFocus();
         spin->selectAll();
         // 10000 is above the part size range.
         QTest::keyClicks(spin, QStringLiteral("10000"));
     },
     Lng::lib_lng_Dlg_Text_InvalidValue, 0, "spnFzSpan"},
};

// The fixture only carries the table row. Each instance builds its own EditorFixture.
class BadInput : public ::testing::TestWithParam<TBadInput> {};

} // namespace

// The flow is: store a profile if the row asks, open and show the editor, type, take a snapshot,
// press Apply, then check the message, page, focus and that nothing was stored.
TEST_P(BadInput, IsRefusedWithItsMessageOnItsPageAndNothingIsStored) {
    EditorFixture f;
    const TBadInput& bad = GetParam();
    // Stored runs before the count, so a profile made by the row counts among the existing ones
    // and not as one the editor added.
    const QString uid = bad.Stored ? bad.Stored(*f.context, f.box) : QString();
    const size_t profilesBefore = f.context->Profiles().size();
    TfrmProfile window(*f.context);
    // An empty uid opens a new profile of bad.Kind. A stored uid opens that profile.
    ASSERT_TRUE(window.SetProfile(uid, bad.Kind));
    window.show();
    // The window is exposed before typing, because key clicks and the later
    // QApplication::focusWidget check need a shown window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    if (bad.Type)
        bad.Type(window, f.box);
    // A snapshot of the stored title as UTF-8, taken after typing but before Apply, or an empty
    // array for a new profile. The lambda is called at once so the result can be const.
    const auto settingsBefore = [&] {
        if (uid.isEmpty())
            return QByteArray();
        const TLumo_BackupProfile* p = f.context->FindProfileByUID(uid);
        return p->Title().toUtf8();
    }();

    // Apply is clicked with the mouse, as a person would, so the editor's checks run in their
    // normal order.
    QTest::mouseClick(Child<QPushButton>(&window, "btnApply"), Qt::LeftButton);

    // The refusal is reported as a notification, and the newest one must be this row's message.
    EXPECT_EQ(f.LastNotification(), LngText(bad.Message));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.CurrentPage(), bad.Page);
    // A spin box keeps its focus on its inner line edit, so the focused widget may be a child of
    // the named field. That is why the parent's name is accepted too.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    const bool focused = focus->objectName() == QLatin1String(bad.Focus) ||
                         (focus->parentWidget() && focus->parentWidget()->objectName() == QLatin1String(bad.Focus));
    EXPECT_TRUE(focused) << "focus is on " << focus->objectName().toStdString();
    // No profile was added, and no save request is waiting in the saver.
    EXPECT_EQ(f.context->Profiles().size(), profilesBefore);
    EXPECT_TRUE(f.context->Saver().WaitingRequests().empty());
    if (!uid.isEmpty()) {
        // The stored profile still has the title it had before Apply.
        EXPECT_EQ(f.context->FindProfileByUID(uid)->Title().toUtf8(), settingsBefore);
    }
    window.SetHooks({});
    window.hide();
}

// Each instance is named after the row's Name, for example
// BadInput.IsRefused...OnItsPageAndNothingIsStored/ZipNoFolder.
INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.Name); });

// Rows are (a/, b/) and (c/, a/in/). The second row's storage a/in/ lies under a/ from the first
// row, so after the refusal row 1 must be current.
TEST(ProfileEditorChecks, TheNestedStorageRowIsSelected) {
    EditorFixture f;
    const QString uid = StoredSync(*f.context, {f.box.file(QStringLiteral("a/")), f.box.file(QStringLiteral("b/")),
                                                f.box.file(QStringLiteral("c/")), f.box.file(QStringLiteral("a/in/"))});
    TfrmProfile window(*f.context);
    // A stored UID is given with bcNone, and the sync list of the stored profile is what Apply
    // checks.
    window.SetProfile(uid, TBackupClass::bcNone);
    window.show();
    QTest::mouseClick(Child<QPushButton>(&window, "btnApply"), Qt::LeftButton);
    EXPECT_EQ(f.LastNotification(), LngText(Lng::lng_Dialog_FolderExistsOrNested));
    EXPECT_EQ(Child<QListWidget>(&window, "lstSyncPairs")->currentRow(), 1);
    window.hide();
}

// Storage equal to source passes, while FolderZipStorageInsideSource, with storage below source,
// is refused.
TEST(ProfileEditorChecks, AFolderArchivingJobWhoseStorageIsItsSourcePassesTheNestingCheck) {
    EditorFixture f;
    TfrmProfile window(*f.context);
    window.SetProfile(QString(), TBackupClass::bcFolderZip);
    window.show();
    Type(window, "edtFzTitle", QStringLiteral("Same"));
    Type(window, "edtFzSource", f.box.file(QStringLiteral("src/")));
    Type(window, "edtFzStorage", f.box.file(QStringLiteral("src/")));
    QTest::mouseClick(Child<QPushButton>(&window, "btnApply"), Qt::LeftButton);
    EXPECT_EQ(f.NotificationCount(), 0) << f.LastNotification().toStdString();
    // A non-empty CreatedUID means Apply stored the new profile.
    EXPECT_FALSE(window.CreatedUID().isEmpty());
}

// An off-site place is taken as a storage folder and kept in its one written form.
TEST(ProfileEditorChecks, AnOffSitePlaceIsTakenAsTheStorageFolder) {
    // The typed place is given with spaces around it, an upper-case scheme, port 22 and no
    // trailing slash. It must be stored trimmed, with a lower-case scheme, without the port and
    // ending in a slash.
    EditorFixture f;
    TfrmProfile window(*f.context);
    window.SetProfile(QString(), TBackupClass::bcFolderZip);
    window.show();
    Type(window, "edtFzTitle", QStringLiteral("Offsite"));
    Type(window, "edtFzSource", f.box.file(QStringLiteral("src/")));
    Type(window, "edtFzStorage", QStringLiteral("  SFTP://ann@backup.example:22/srv/archives "));
    QTest::mouseClick(Child<QPushButton>(&window, "btnApply"), Qt::LeftButton);
    EXPECT_EQ(f.NotificationCount(), 0) << f.LastNotification().toStdString();
    const QString uid = window.CreatedUID();
    ASSERT_FALSE(uid.isEmpty());
    EXPECT_EQ(f.context->FindProfileByUID(uid)->FolderZip()->GetSettings().nSaveToFolder,
              QStringLiteral("sftp://ann@backup.example/srv/archives/"));
}

// Here letter case tells folders apart: pairs whose folders differ from each
// other only in case are neither the same folder nor nested.
TEST(ProfileEditorChecks, SyncPairsThatDifferOnlyInLetterCaseAreKept) {
    // The rows are (Data/, data/) and (Photos/, photos/). Each pair's folders differ only in
    // letter case.
    EditorFixture f;
    const QString uid = StoredSync(*f.context, {f.box.file(QStringLiteral("Data/")), f.box.file(QStringLiteral("data/")),
                                                f.box.file(QStringLiteral("Photos/")),
                                                f.box.file(QStringLiteral("photos/"))});
    TfrmProfile window(*f.context);
    window.SetProfile(uid, TBackupClass::bcNone);
    window.show();
    QTest::mouseClick(Child<QPushButton>(&window, "btnApply"), Qt::LeftButton);
    EXPECT_EQ(f.NotificationCount(), 0) << f.LastNotification().toStdString();
    // A hidden window means Apply accepted the list and closed the editor.
    EXPECT_FALSE(window.isVisible());
    // All four entries, two rows, are still stored.
    EXPECT_EQ(f.context->FindProfileByUID(uid)->Sync()->GetSettings().nValueList.size(), 4);
}
