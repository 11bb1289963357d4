// The profile editor on a real desktop: Enter moves through each page's
// fields and only Apply confirms; paths that differ only in letter case are
// two paths here; the size unit speaks the window's language; a new archive
// backup keeps the last version count chosen.

#include "editor_test_support.h"

#include "gui/profiles/profile_commands.h"
#include "gui/profiles/profile_editor.h"
#include "gui/util/bounded_spin_box.h"
#include "gui/util/pickers.h"
#include "lang/builtin_tables.h"
#include "lang/language.h"
#include "folderzip/folderzip_task.h"
#include "zip/zip_task.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Clicks the button with that object name inside the window.
void Click(QWidget* window, const char* name) { ClickButton(Child<QAbstractButton>(window, name)); }

// Presses Enter where the focus is, over and over, and names each field the
// focus lands on until it reaches a button.
QStringList EnterWalk(TfrmProfile& window, const char* first) {
    // The walk starts on the named field, focused as if reached with Tab.
    QWidget* field = Child<QWidget>(&window, first);
    field->setFocus(Qt::TabFocusReason);
    QStringList visited{QString::fromLatin1(first)};
    // At most 30 presses, so a focus chain that never reaches a button still ends the loop.
    for (int i = 0; i < 30; ++i) {
        // Enter goes to whatever holds the focus now, as a key press from a person would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget* now = QApplication::focusWidget();
        // Lost focus is recorded as "(none)" and ends the walk, so the comparison shows where the
        // chain broke.
        if (!now) {
            visited << QStringLiteral("(none)");
            break;
        }
        visited << now->objectName();
        // The walk ends on the first push button. A correct page ends its list on btnApply, with
        // nothing applied.
        if (qobject_cast<QPushButton*>(now))
            break;
    }
    return visited;
}

// The window for a new profile of that kind (bcNone: the general settings),
// shown and active as a person has it in front of them.
void ShowNew(TfrmProfile& window, TBackupClass kind) {
    // bcNone opens the general settings page and not a profile.
    if (kind == TBackupClass::bcNone)
        window.SetMainAppSettings();
    else
        window.SetProfile(QString(), kind);
    window.show();
    // Making the window active lets QApplication::focusWidget report the fields inside it.
    QApplication::setActiveWindow(&window);
}

// A page whose Enter order is checked. Walk lists the object names in the expected order, and its
// first entry is where the walk starts.
struct TEnterCase {
    const char* Name;
    TBackupClass Kind; // bcNone: the general settings page
    std::function<void(TfrmProfile&)> Prepare;
    QStringList Walk;
};

} // namespace

// Each case gets a fresh fixture and window, so one page's state cannot reach the next.
TEST(ProfileEditorKeys, EnterMovesThroughEveryFieldOfThePageAndStopsOnApply) {
    const TEnterCase cases[] = {
        {"sync", TBackupClass::bcSync,
         [](TfrmProfile& w) { Child<QCheckBox>(&w, "chkSkipLarge")->setChecked(true); },
         {"edtSyncTitle", "chkSyncAutoMode", "rbCompareTimeSize", "chkKeepMetadata", "rbSyncDelRecycle", "chkSkipHidden",
          "chkSkipLarge", "spnBigFileSize", "spnMassDeleteShare", "spnMassReplaceShare", "spnMassDeleteMinimum",
          "edtSyncDiskSource", "edtSyncDiskStorage", "btnApply"}},
        {"archive", TBackupClass::bcZip,
         [](TfrmProfile& w) { Child<QCheckBox>(&w, "chkUseVersion")->setChecked(true); },
         {"edtZipTitle", "edtZipFilename", "edtZipFolder", "edtZipPassword", "cmbZipEncryption", "spnZipCompression", "chkZipVerify",
          "chkUseVersion", "rbItemsCount", "spnVersions", "chkZipSpan", "edtZipDiskSource", "edtZipDiskStorage", "btnApply"}},
        {"folder archiving", TBackupClass::bcFolderZip, nullptr,
         {"edtFzTitle", "edtFzSource", "edtFzStorage", "edtFzPassword", "cmbFzEncryption", "spnFzCompression", "chkFzVerify",
          "chkCleanFolder", "chkFzSpan", "edtFzDiskSource", "edtFzDiskStorage", "btnApply"}},
        {"general settings", TBackupClass::bcNone, nullptr,
         {"chkAutorun", "chkDelayedStart", "chkLowPriority", "chkShowTray", "chkStayOnTop", "chkShowIcons",
          "chkAutoUpdate", "chkBeta", "chkPortable", "cmbLanguage", "btnApply"}},
    };
    for (const TEnterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EditorFixture f;
        TfrmProfile window(*f.context);
        ShowNew(window, c.Kind);
        if (c.Prepare)
            c.Prepare(window);
        // The first expected name is also the starting field. The whole list, starting field
        // included, must match.
        EXPECT_EQ(EnterWalk(window, c.Walk.front().toLatin1().constData()), c.Walk);
        // Nothing was checked, stored or closed on the way.
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(f.NotificationCount(), 0) << f.LastNotification().toStdString();
        EXPECT_TRUE(f.context->Profiles().empty());
        // Queued before reject. On a modified window, reject opens a question, and this answers it
        // No.
        if (window.Modified())
            PressInNextModal(QStringLiteral("No"), &window);
        window.reject();
    }
}

// Enter inside a number field neither applies nor closes. Enter on Apply stores the profile with
// the typed compression.
TEST(ProfileEditorKeys, EnterOnApplyStoresAndANumberFieldNeverDoes) {
    EditorFixture f;
    TfrmProfile window(*f.context);
    ShowNew(window, TBackupClass::bcFolderZip);
    TypeInto(Child<QLineEdit>(&window, "edtFzTitle"), QStringLiteral("Keys"));
    TypeInto(Child<QLineEdit>(&window, "edtFzSource"), f.box.file(QStringLiteral("s")));
    TypeInto(Child<QLineEdit>(&window, "edtFzStorage"), f.box.file(QStringLiteral("t")));
    auto* compression = Child<TBoundedSpinBox>(&window, "spnFzCompression");
    compression->setFocus();
    compression->selectAll();
    // "3" replaces the selected value, and the following Enter stays inside the field.
    QTest::keyClicks(compression, QStringLiteral("3"));
    QTest::keyClick(compression, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.CreatedUID().isEmpty());
    auto* apply = Child<QPushButton>(&window, "btnApply");
    // The focus is moved to Apply the way Tab would, so Enter reaches the button itself.
    apply->setFocus(Qt::TabFocusReason);
    QTest::keyClick(apply, Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    ASSERT_FALSE(window.CreatedUID().isEmpty());
    // The compression typed before the Enter in the field reached the stored settings.
    EXPECT_EQ(f.context->FindProfileByUID(window.CreatedUID())->FolderZip()->GetSettings().nCompression, 3);
}

TEST(ProfileEditorKeys, AnArchiveItemThatDiffersOnlyInLetterCaseIsAnotherItem) {
    EditorFixture f;
    // Two files whose names differ only in the case of the first letter.
    f.box.writeFile(QStringLiteral("x/report.txt"), "lower");
    f.box.writeFile(QStringLiteral("x/Report.txt"), "upper");
    const QString lower = f.box.file(QStringLiteral("x/report.txt"));
    const QString upper = f.box.file(QStringLiteral("x/Report.txt"));
    TfrmProfile window(*f.context);
    window.SetProfile(QString(), TBackupClass::bcZip);
    window.show();
    // Row 1 of lstItems shows the page that holds the archive's element list.
    Child<QListWidget>(&window, "lstItems")->setCurrentRow(1);
    auto* list = Child<QListWidget>(&window, "lstZipElements");
    {
        // While this object lives, file picker requests answer with the lower-case file.
        TScopedPickerAnswers answers([&](const TPickerRequest&) { return QStringList{lower}; });
        Click(&window, "btnZipAddFiles");
    }
    {
        // The other file, and the first one once more.
        TScopedPickerAnswers answers([&](const TPickerRequest&) { return QStringList{upper, lower}; });
        Click(&window, "btnZipAddFiles");
    }
    // The repeated lower-case file was not added again, and the upper-case one was added as a
    // second item after it.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), lower);
    EXPECT_EQ(list->item(1)->text(), upper);
    // The list was changed, so closing asks a question, and this answers it No.
    PressInNextModal(QStringLiteral("No"), &window);
    window.reject();
}

TEST(ProfileEditorKeys, TheSizeUnitComesFromTheLanguageTable) {
    EditorFixture f;
    TfrmProfile window(*f.context);
    window.SetProfile(QString(), TBackupClass::bcSync);
    auto* size = Child<TBoundedSpinBox>(&window, "spnBigFileSize");
    // The English tables give the size box the suffix " MB".
    EXPECT_EQ(size->suffix(), QStringLiteral(" MB"));
    // Switches the language tables to the built-in Russian ones. SetLanguageToForm then re-reads
    // the window's texts, the suffix included.
    SetBuiltinRussian(f.context->Language, f.context->Options.Language, f.context->Options.LanguageLocal);
    window.SetLanguageToForm();
    EXPECT_EQ(size->suffix(), QString::fromUtf8(" МБ"));
    // The shown text also ends in the new unit, not only the stored suffix.
    EXPECT_TRUE(size->text().endsWith(QString::fromUtf8(" МБ")));
}

// The first CreateProfile applies an archive profile with 12 versions. The second opening, through
// versionsShown, must show 12, not the 30 shown the first time.
TEST(ProfileEditorKeys, ANewArchiveBackupStartsWithTheLastVersionCountChosen) {
    EditorFixture f;
    QWidget mainWindow;
    int opened = 0;
    // Opens the editor through CreateProfile for a new archive profile. It records the version
    // count shown, sets setTo and cancels, then returns the recorded count.
    const auto versionsShown = [&](int setTo) {
        int shown = -1;
        // setTo is captured by value. opened counts only the openings made through this helper.
        WhenModalOpens([&, setTo](QWidget* modal) {
            ++opened;
            auto* versions = modal->findChild<TBoundedSpinBox*>(QStringLiteral("spnVersions"));
            ASSERT_NE(versions, nullptr);
            shown = versions->value();
            TypeInto(modal->findChild<QLineEdit*>(QStringLiteral("edtZipTitle")), QStringLiteral("Versions"));
            TypeInto(modal->findChild<QLineEdit*>(QStringLiteral("edtZipFolder")), f.box.file(QStringLiteral("out/")));
            modal->findChild<QCheckBox*>(QStringLiteral("chkUseVersion"))->setChecked(true);
            versions->setValue(setTo);
            // No element: the profile is refused, and the window stays for No.
            PressInNextModal(QStringLiteral("No"), modal);
            qobject_cast<QDialog*>(modal)->reject();
        });
        // CreateProfile opens the editor as a modal over mainWindow, and the handler installed
        // above runs once it is open.
        CreateProfile(*f.context, TBackupClass::bcZip, &mainWindow);
        return shown;
    };
    // The picker in the first opening returns this file, so the profile has one element and Apply
    // accepts it.
    f.box.writeFile(QStringLiteral("item.txt"), "x");
    // The first opening shows 30; one applied with 12 makes the next start at 12.
    int shown = -1;
    WhenModalOpens([&](QWidget* modal) {
        auto* versions = modal->findChild<TBoundedSpinBox*>(QStringLiteral("spnVersions"));
        shown = versions->value();
        TypeInto(modal->findChild<QLineEdit*>(QStringLiteral("edtZipTitle")), QStringLiteral("Twelve"));
        TypeInto(modal->findChild<QLineEdit*>(QStringLiteral("edtZipFolder")), f.box.file(QStringLiteral("out/")));
        modal->findChild<QCheckBox*>(QStringLiteral("chkUseVersion"))->setChecked(true);
        versions->setValue(12);
        // Row 1 shows the element page, where the add button lives.
        modal->findChild<QListWidget*>(QStringLiteral("lstItems"))->setCurrentRow(1);
        TScopedPickerAnswers answers([&](const TPickerRequest&) { return QStringList{f.box.file("item.txt")}; });
        ClickButton(modal->findChild<QAbstractButton*>(QStringLiteral("btnZipAddFiles")));
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("btnApply")), Qt::LeftButton);
    });
    // An empty UID would mean the first profile was not created, and the remembered count would
    // have nothing to come from.
    ASSERT_FALSE(CreateProfile(*f.context, TBackupClass::bcZip, &mainWindow).isEmpty());
    // 30 is what the first opening showed.
    EXPECT_EQ(shown, 30);
    // 12 is the count applied in the first opening.
    EXPECT_EQ(versionsShown(20), 12);
    // Only the second opening went through versionsShown, so opened is 1.
    EXPECT_EQ(opened, 1);
}
