// The profile editor as a person uses it: each kind created, saved, read back
// from Backup.ini and shown again with the same values; a running profile
// refused; the question on closing with unsaved changes; the element lists,
// the templates, the password and the drive fields.

#include "editor_test_support.h"

#include "profiles/task_queue.h"
#include "folderzip/folderzip_task.h"
#include "gui/profiles/profile_commands.h"
#include "gui/profiles/profile_editor.h"
#include "gui/util/bounded_spin_box.h"
#include "gui/util/pickers.h"
#include "gui/util/two_folder_dialog.h"
#include "lang/language.h"
#include "settings/save_settings.h"
#include "sync/sync_task.h"
#include "util/drives.h"
#include "zip/zip_task.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Finds the named button among the window's children and clicks it through ClickButton, so check
// boxes toggle, radio buttons get chosen and Apply or Close run their handlers as they do for a
// person.
void Click(QWidget* window, const char* name) { ClickButton(Child<QAbstractButton>(window, name)); }

// Sets a spin box by keystrokes and not by setValue, so the editor sees the same edit a person
// makes. Focusing and selecting all first makes the typed digits replace the old text: typing 512
// over a shown 2000 leaves 512, not 2000512.
void SetSpin(QWidget* window, const char* name, int value) {
    auto* spin = Child<TBoundedSpinBox>(window, name);
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(value));
}

// Answers the two-folder dialog that the next click opens.
void AnswerTwoFolders(const QString& source, const QString& storage, QWidget* editor) {
    // The callback runs later, when the next click opens the dialog and this function has long
    // returned, so the two folder strings are captured by value and not by reference.
    WhenModalOpens(
        [source, storage](QWidget* modal) {
            // qobject_cast gives nullptr if the modal that opened is some other window; the
            // ASSERT_NE then fails the test and leaves the callback before anything is typed.
            auto* dialog = qobject_cast<tFrmTwoFolderChoose*>(modal);
            ASSERT_NE(dialog, nullptr);
            TypeInto(dialog->SourceEdit(), source);
            TypeInto(dialog->StorageEdit(), storage);
            // Apply closes the two-folder dialog with both folders filled in; the editor then
            // shows them as one pair in its list.
            QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
        },
        editor);
}

// Looks up a menu action by its object name and triggers it. A name that does not exist fails the
// test through EXPECT_NE, but the test goes on and nothing is triggered.
QString Trigger(QWidget* window, const char* action) {
    QAction* a = window->findChild<QAction*>(QString::fromLatin1(action));
    EXPECT_NE(a, nullptr) << action;
    if (a)
        a->trigger();
    return {};
}

// Item texts from top to bottom, so a comparison against a QStringList checks the order of the
// items as well as their content.
QStringList ListTexts(QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Applies the window once more without changing anything and compares what
// the settings writer writes for the profile before and after.
void ExpectSameAfterReload(EditorFixture& f, const QString& uid) {
    // CliExport reads the settings kept under the box's data folder and gives back what is written
    // for this UID. An empty first result would make the final comparison prove nothing, so it
    // stops the test.
    const QString data = f.box.file(QStringLiteral("data"));
    const QByteArray first = CliExport(data, uid);
    ASSERT_FALSE(first.isEmpty());
    // Reload reads the stored settings again, so the window below is filled from what was written
    // and not from the profile still in memory.
    f.Reload();
    ASSERT_NE(f.context->FindProfileByUID(uid), nullptr);
    {
        TfrmProfile window(*f.context);
        // An existing UID with bcNone opens that profile for editing; the kind of page comes from
        // the profile itself.
        ASSERT_TRUE(window.SetProfile(uid, TBackupClass::bcNone));
        window.show();
        // Apply with nothing changed must still pass every check: no notification appears and the
        // window hides.
        Click(&window, "btnApply");
        EXPECT_EQ(f.NotificationCount(), 0) << f.LastNotification().toStdString();
        EXPECT_FALSE(window.isVisible());
    }
    // Save writes the requests that Apply posted, so the second export reads what this Apply
    // wrote. An equal result means a read and an unchanged Apply leave the stored profile exactly
    // as it was.
    f.Save();
    EXPECT_EQ(CliExport(data, uid), first);
}

} // namespace

TEST(ProfileEditor, ASyncProfileIsCreatedSavedAndShownAgainWithTheSameValues) {
    EditorFixture f;
    const QString src = f.box.file(QStringLiteral("docs/")), dst = f.box.file(QStringLiteral("copy/"));
    QDir().mkpath(src);
    TfrmProfile window(*f.context);
    // An empty UID together with a class opens a new profile of that class, which is why the title
    // names the kind and the button says Add.
    window.SetProfile(QString(), TBackupClass::bcSync);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Add new profile - Sync"));
    EXPECT_EQ(Child<QPushButton>(&window, "btnApply")->text(), QStringLiteral("Add"));
    // The defaults of a new sync profile.
    EXPECT_TRUE(Child<QCheckBox>(&window, "chkSyncAutoMode")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&window, "chkSkipHidden")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&window, "chkSkipLarge")->isChecked());
    // The big-file size is shown with its default of 2000 but stays disabled while chkSkipLarge is
    // off.
    EXPECT_FALSE(Child<TBoundedSpinBox>(&window, "spnBigFileSize")->isEnabled());
    EXPECT_EQ(Child<TBoundedSpinBox>(&window, "spnBigFileSize")->value(), 2000);
    EXPECT_TRUE(Child<QRadioButton>(&window, "rbCompareTimeSize")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&window, "chkKeepMetadata")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(&window, "rbSyncDelRecycle")->isChecked());
    EXPECT_EQ(Child<QPlainTextEdit>(&window, "memExclude")->toPlainText(),
              QStringLiteral("/System Volume Information/\n/$Recycle.Bin/\n/RECYCLER/\n/RECYCLED/"));
    EXPECT_EQ(Child<QLineEdit>(&window, "edtSyncDiskSource")->text(), QStringLiteral("Disabled"));
    EXPECT_EQ(Child<TBoundedSpinBox>(&window, "spnMassDeleteShare")->value(), 50);
    EXPECT_EQ(Child<TBoundedSpinBox>(&window, "spnMassDeleteMinimum")->value(), 20);
    EXPECT_EQ(Child<TBoundedSpinBox>(&window, "spnMassReplaceShare")->value(), 50);

    TypeInto(Child<QLineEdit>(&window, "edtSyncTitle"), QStringLiteral("Documents"));
    // Each click flips one of the defaults checked above, so every value now differs from its
    // default and the reload below shows that each one was stored.
    Click(&window, "chkSyncAutoMode");
    Click(&window, "rbCompareSize");
    Click(&window, "chkKeepMetadata");
    Click(&window, "rbSyncDelPermanent");
    Click(&window, "chkSkipHidden");
    Click(&window, "chkSkipLarge");
    // Typed only after chkSkipLarge was checked, since the size box is disabled while that check
    // box is off and would not take the keystrokes.
    SetSpin(&window, "spnBigFileSize", 512);
    // Both shares at 0 turn the guard off, and its least count with it.
    SetSpin(&window, "spnMassDeleteShare", 0);
    // With only the delete share at 0 the replace share is still 50, so the guard stays on and its
    // least count stays editable.
    EXPECT_TRUE(Child<TBoundedSpinBox>(&window, "spnMassDeleteMinimum")->isEnabled());
    SetSpin(&window, "spnMassReplaceShare", 0);
    EXPECT_FALSE(Child<TBoundedSpinBox>(&window, "spnMassDeleteMinimum")->isEnabled());
    // Raising either share above 0 turns the guard back on and enables the least count again.
    SetSpin(&window, "spnMassDeleteShare", 30);
    EXPECT_TRUE(Child<TBoundedSpinBox>(&window, "spnMassDeleteMinimum")->isEnabled());
    SetSpin(&window, "spnMassReplaceShare", 40);
    // The least count is typed last, while it is enabled, so 5 is what gets stored.
    SetSpin(&window, "spnMassDeleteMinimum", 5);
    // Moves to the second entry of the page list, where the pair list and its add button are.
    window.findChild<QListWidget*>(QStringLiteral("lstItems"))->setCurrentRow(1);
    // The answer is set up before the click because the click opens the dialog modally and only
    // returns once the dialog has closed.
    AnswerTwoFolders(src, dst, &window);
    Click(&window, "btnSyncAdd");
    // A pair shows as one item: source on the first line, storage on the second.
    EXPECT_EQ(ListTexts(Child<QListWidget>(&window, "lstSyncPairs")), QStringList{src + QLatin1Char('\n') + dst});
    window.findChild<QListWidget*>(QStringLiteral("lstItems"))->setCurrentRow(2);
    // setPlainText replaces the default masks entirely, so only these two masks should come back
    // after the reload.
    Child<QPlainTextEdit>(&window, "memExclude")->setPlainText(QStringLiteral("*.tmp\n/Cache/"));
    Click(&window, "btnApply");
    ASSERT_EQ(f.NotificationCount(), 0) << f.LastNotification().toStdString();
    EXPECT_FALSE(window.isVisible());

    // The UID's prefix tells the kind: SNK here, ZIP and FZP in the tests below.
    const QString uid = window.CreatedUID();
    ASSERT_TRUE(uid.startsWith(QStringLiteral("SNK")));
    // A new profile posts its full sections and the list order.
    const auto waiting = f.context->Saver().WaitingRequests();
    EXPECT_NE(std::find(waiting.begin(), waiting.end(), TSaveTask{TSaveSetType::stFullProfile, uid}), waiting.end());
    EXPECT_NE(std::find(waiting.begin(), waiting.end(), TSaveTask{TSaveSetType::stListPos, QString()}), waiting.end());
    // A new profile is placed last in the display order.
    EXPECT_EQ(f.context->DisplayOrderUIDs().back(), uid);
    // Saved before Reload; otherwise Reload would read a file without the new profile.
    f.Save();

    f.Reload();
    TfrmProfile again(*f.context);
    ASSERT_TRUE(again.SetProfile(uid, TBackupClass::bcNone));
    again.show();
    // Opened for editing, the title names the profile's own title and the button says Apply in
    // place of Add.
    EXPECT_EQ(again.windowTitle(), QStringLiteral("Edit profile Documents"));
    EXPECT_EQ(Child<QPushButton>(&again, "btnApply")->text(), QStringLiteral("Apply"));
    EXPECT_EQ(Child<QLineEdit>(&again, "edtSyncTitle")->text(), QStringLiteral("Documents"));
    EXPECT_FALSE(Child<QCheckBox>(&again, "chkSyncAutoMode")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(&again, "rbCompareSize")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&again, "chkKeepMetadata")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(&again, "rbSyncDelPermanent")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&again, "chkSkipHidden")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&again, "chkSkipLarge")->isChecked());
    EXPECT_EQ(Child<TBoundedSpinBox>(&again, "spnBigFileSize")->value(), 512);
    EXPECT_EQ(Child<TBoundedSpinBox>(&again, "spnMassDeleteShare")->value(), 30);
    EXPECT_EQ(Child<TBoundedSpinBox>(&again, "spnMassDeleteMinimum")->value(), 5);
    EXPECT_EQ(Child<TBoundedSpinBox>(&again, "spnMassReplaceShare")->value(), 40);
    EXPECT_EQ(ListTexts(Child<QListWidget>(&again, "lstSyncPairs")), QStringList{src + QLatin1Char('\n') + dst});
    EXPECT_EQ(Child<QPlainTextEdit>(&again, "memExclude")->toPlainText(), QStringLiteral("*.tmp\n/Cache/"));
    again.hide();
    ExpectSameAfterReload(f, uid);
}

TEST(ProfileEditor, AnArchiveBackupIsCreatedSavedAndShownAgainWithTheSameValues) {
    EditorFixture f;
    f.box.writeFile(QStringLiteral("src/a.txt"), "a");
    f.box.writeFile(QStringLiteral("src2/b.txt"), "b");
    f.box.writeFile(QStringLiteral("single.txt"), "c");
    const QString target = f.box.file(QStringLiteral("target/"));
    TfrmProfile window(*f.context);
    // The defaults of a new archive backup follow.
    window.SetProfile(QString(), TBackupClass::bcZip);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Add new profile - Zip-archive"));
    EXPECT_EQ(Child<QLineEdit>(&window, "edtZipFilename")->text(), QStringLiteral("Filename.zip"));
    EXPECT_EQ(Child<TBoundedSpinBox>(&window, "spnZipCompression")->value(), 7);
    EXPECT_TRUE(Child<QCheckBox>(&window, "chkZipVerify")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&window, "chkUseVersion")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(&window, "rbItemsCount")->isChecked());
    EXPECT_EQ(Child<TBoundedSpinBox>(&window, "spnVersions")->value(), 30);
    EXPECT_EQ(Child<TBoundedSpinBox>(&window, "spnZipSpan")->value(), 1900);
    EXPECT_TRUE(Child<QPlainTextEdit>(&window, "memExclude")->toPlainText().contains(QStringLiteral("thumbs.db")));

    TypeInto(Child<QLineEdit>(&window, "edtZipTitle"), QStringLiteral("Photos"));
    // The folder button takes the picked folder with its separator.
    {
        // While answers is in scope, a picker request is answered by this callback and no dialog
        // opens. The folder comes back as target without a separator, and the field then shows
        // target/.
        TScopedPickerAnswers answers([&](const TPickerRequest& r) {
            EXPECT_EQ(r.Kind, TPickerKind::Folder);
            return QStringList{f.box.file(QStringLiteral("target"))};
        });
        // The action on the right side of the folder field opens the folder picker.
        Child<QAction>(&window, "edtZipFolder_right")->trigger();
    }
    EXPECT_EQ(Child<QLineEdit>(&window, "edtZipFolder")->text(), target);
    auto* name = Child<QLineEdit>(&window, "edtZipFilename");
    TypeInto(name, QStringLiteral("photos_.zip"));
    // The caret sits after photos_ (7 characters), so the date pattern goes in there: photos_ +
    // %Y-%M-%D + .zip gives photos_%Y-%M-%D.zip.
    name->setCursorPosition(7);
    Trigger(&window, "miFullDate");
    EXPECT_EQ(name->text(), QStringLiteral("photos_%Y-%M-%D.zip"));
    TypeInto(Child<QLineEdit>(&window, "edtZipPassword"), QStringLiteral("secret"));
    SetSpin(&window, "spnZipCompression", 9);
    Click(&window, "chkZipVerify");
    Click(&window, "chkUseVersion");
    Click(&window, "rbItemsDays");
    SetSpin(&window, "spnVersions", 14);
    Click(&window, "chkZipSpan");
    SetSpin(&window, "spnZipSpan", 650);
    {
        // One callback serves both buttons: a folder request gets src, a file request gets
        // single.txt and missing.txt. missing.txt was never written to the box, so it never
        // appears in the list.
        TScopedPickerAnswers answers([&](const TPickerRequest& r) {
            if (r.Kind == TPickerKind::Folder)
                return QStringList{f.box.file(QStringLiteral("src"))};
            return QStringList{f.box.file(QStringLiteral("single.txt")), f.box.file(QStringLiteral("missing.txt"))};
        });
        Click(&window, "btnZipAddFiles");
        Click(&window, "btnZipAddFolder");
        // The element list ends up holding src/ first even though the files were added before it,
        // so folders are kept ahead of files.
        Click(&window, "btnZipAddFolder"); // the same folder again adds nothing
    }
    EXPECT_EQ(ListTexts(Child<QListWidget>(&window, "lstZipElements")),
              (QStringList{f.box.file(QStringLiteral("src/")), f.box.file(QStringLiteral("single.txt"))}));
    Click(&window, "btnApply");
    ASSERT_EQ(f.NotificationCount(), 0) << f.LastNotification().toStdString();
    const QString uid = window.CreatedUID();
    ASSERT_TRUE(uid.startsWith(QStringLiteral("ZIP")));
    f.Save();

    f.Reload();
    // Checked on the stored settings themselves and not only through the window.
    const TZip_Settings stored = f.context->FindProfileByUID(uid)->Zip()->GetSettings();
    EXPECT_EQ(stored.nTitle, QStringLiteral("Photos"));
    EXPECT_EQ(stored.nFilename, QStringLiteral("photos_%Y-%M-%D.zip"));
    EXPECT_EQ(stored.nFolder, target);
    // The password is kept, but not in the form it was typed.
    EXPECT_FALSE(stored.nPassword.isEmpty());
    EXPECT_NE(stored.nPassword, QStringLiteral("secret")); // kept scrambled
    TfrmProfile again(*f.context);
    again.SetProfile(uid, TBackupClass::bcNone);
    again.show();
    EXPECT_EQ(Child<QLineEdit>(&again, "edtZipTitle")->text(), QStringLiteral("Photos"));
    EXPECT_EQ(Child<QLineEdit>(&again, "edtZipFilename")->text(), QStringLiteral("photos_%Y-%M-%D.zip"));
    EXPECT_EQ(Child<QLineEdit>(&again, "edtZipFolder")->text(), target);
    // The password field shows a placeholder of fixed length and never the stored value.
    EXPECT_EQ(Child<QLineEdit>(&again, "edtZipPassword")->text().size(), TfrmProfile::kPasswordPlaceholderLength);
    EXPECT_NE(Child<QLineEdit>(&again, "edtZipPassword")->text(), QStringLiteral("secret"));
    EXPECT_EQ(Child<TBoundedSpinBox>(&again, "spnZipCompression")->value(), 9);
    EXPECT_FALSE(Child<QCheckBox>(&again, "chkZipVerify")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&again, "chkUseVersion")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(&again, "rbItemsDays")->isChecked());
    EXPECT_EQ(Child<TBoundedSpinBox>(&again, "spnVersions")->value(), 14);
    EXPECT_TRUE(Child<QCheckBox>(&again, "chkZipSpan")->isChecked());
    EXPECT_EQ(Child<TBoundedSpinBox>(&again, "spnZipSpan")->value(), 650);
    EXPECT_EQ(ListTexts(Child<QListWidget>(&again, "lstZipElements")),
              (QStringList{f.box.file(QStringLiteral("src/")), f.box.file(QStringLiteral("single.txt"))}));
    again.hide();
    // Applying without touching the password keeps the stored one.
    ExpectSameAfterReload(f, uid);
    EXPECT_EQ(f.context->FindProfileByUID(uid)->Zip()->GetSettings().nPassword, stored.nPassword);
}

TEST(ProfileEditor, AFolderArchivingJobIsCreatedSavedAndShownAgainWithTheSameValues) {
    EditorFixture f;
    TfrmProfile window(*f.context);
    window.SetProfile(QString(), TBackupClass::bcFolderZip);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Add new profile - Folder zip"));
    // The delete-mode radio buttons stay disabled until chkCleanFolder is checked.
    EXPECT_FALSE(Child<QRadioButton>(&window, "rbFzDelRecycle")->isEnabled());
    TypeInto(Child<QLineEdit>(&window, "edtFzTitle"), QStringLiteral("Projects"));
    // Source and storage are typed without a trailing separator; after the reload both come back
    // ending in /, as checked below.
    TypeInto(Child<QLineEdit>(&window, "edtFzSource"), f.box.file(QStringLiteral("projects")));
    TypeInto(Child<QLineEdit>(&window, "edtFzStorage"), f.box.file(QStringLiteral("archives")));
    SetSpin(&window, "spnFzCompression", 3);
    EXPECT_TRUE(Child<QCheckBox>(&window, "chkFzVerify")->isChecked());
    Click(&window, "chkFzVerify");
    Click(&window, "chkCleanFolder");
    EXPECT_TRUE(Child<QRadioButton>(&window, "rbFzDelRecycle")->isEnabled());
    Click(&window, "rbFzDelPermanent");
    Click(&window, "chkFzSpan");
    // chkFzSpan is clicked first so that the span box is enabled when 100 is typed.
    SetSpin(&window, "spnFzSpan", 100);
    Child<QPlainTextEdit>(&window, "memFolderExclude")->setPlainText(QStringLiteral("old\ntmp"));
    Click(&window, "btnApply");
    ASSERT_EQ(f.NotificationCount(), 0) << f.LastNotification().toStdString();
    const QString uid = window.CreatedUID();
    ASSERT_TRUE(uid.startsWith(QStringLiteral("FZP")));
    f.Save();

    f.Reload();
    TfrmProfile again(*f.context);
    again.SetProfile(uid, TBackupClass::bcNone);
    again.show();
    EXPECT_EQ(Child<QLineEdit>(&again, "edtFzTitle")->text(), QStringLiteral("Projects"));
    EXPECT_EQ(Child<QLineEdit>(&again, "edtFzSource")->text(), f.box.file(QStringLiteral("projects/")));
    EXPECT_EQ(Child<QLineEdit>(&again, "edtFzStorage")->text(), f.box.file(QStringLiteral("archives/")));
    EXPECT_EQ(Child<TBoundedSpinBox>(&again, "spnFzCompression")->value(), 3);
    EXPECT_FALSE(Child<QCheckBox>(&again, "chkFzVerify")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&again, "chkCleanFolder")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(&again, "rbFzDelPermanent")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&again, "chkFzSpan")->isChecked());
    EXPECT_EQ(Child<TBoundedSpinBox>(&again, "spnFzSpan")->value(), 100);
    EXPECT_EQ(Child<QPlainTextEdit>(&again, "memFolderExclude")->toPlainText(), QStringLiteral("old\ntmp"));
    // No password was typed, so the field is empty and shows no placeholder.
    EXPECT_EQ(Child<QLineEdit>(&again, "edtFzPassword")->text(), QString());
    again.hide();
    ExpectSameAfterReload(f, uid);
}

TEST(ProfileEditor, EditingAQueuedOrRunningProfileIsRefusedAndChangesNothing) {
    EditorFixture f;
    TLumo_Sync& task = TLumo_Sync::Create(*f.context, QString());
    TSyncSettings s;
    s.nTitle = QStringLiteral("Busy");
    s.nValueList = {f.box.file(QStringLiteral("a/")), f.box.file(QStringLiteral("b/"))};
    task.ApplyNewSettings(s, false);
    // A start routine that never starts a worker keeps the run under way.
    f.context->TaskQueue().SetEngineStart(TBackupClass::bcSync, [](TBackupTask&) {});
    // With that start routine the run is queued and never finishes, so the queue counts the
    // profile as busy.
    task.Profile()->RunTask(false);
    ASSERT_TRUE(f.context->TaskQueue().IsBusy(*task.Profile()));

    TfrmProfile window(*f.context);
    window.SetProfile(task.UID(), TBackupClass::bcNone);
    window.show();
    TypeInto(Child<QLineEdit>(&window, "edtSyncTitle"), QStringLiteral("Renamed"));
    Click(&window, "btnApply");
    // The refusal happens on Apply: the window stays open, the title stays unchanged and no save
    // request is posted.
    EXPECT_EQ(f.LastNotification(), QStringLiteral("The task is active now, making changes is impossible at the moment."));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(task.Title(), QStringLiteral("Busy"));
    EXPECT_TRUE(f.context->Saver().WaitingRequests().empty());
    window.SetHooks({});
    window.hide();
    // The queue's first task is finished by hand because its start routine never ran a worker to
    // do so.
    f.context->TaskQueue().First()->Finished();
}

TEST(ProfileEditor, ClosingWithUnsavedChangesAsksAndCancelKeepsTheWindowOpen) {
    EditorFixture f;
    TfrmProfile window(*f.context);
    window.SetProfile(QString(), TBackupClass::bcFolderZip);
    window.show();
    // Nothing changed: no question.
    Click(&window, "btnClose");
    EXPECT_FALSE(window.isVisible());

    // The same window is reused; SetProfile makes it a fresh new profile again, with nothing
    // changed yet.
    window.SetProfile(QString(), TBackupClass::bcFolderZip);
    window.show();
    TypeInto(Child<QLineEdit>(&window, "edtFzTitle"), QStringLiteral("Draft"));
    EXPECT_TRUE(window.Modified());
    QString asked;
    // The callback gathers the question's label texts and then presses Cancel. The & is stripped
    // from each button text because it marks the shortcut letter.
    WhenModalOpens(
        [&asked](QWidget* modal) {
            for (QLabel* label : modal->findChildren<QLabel*>())
                asked += label->text();
            for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
                if (b->text().remove(QLatin1Char('&')) == QLatin1String("Cancel"))
                    QTest::mouseClick(b, Qt::LeftButton);
        },
        &window);
    Click(&window, "btnClose");
    EXPECT_TRUE(asked.contains(QStringLiteral("Changes have been made, save them?"))) << asked.toStdString();
    EXPECT_TRUE(window.isVisible());

    // No discards the draft; Escape closes the window as Close does, and no profile was created.
    PressInNextModal(QStringLiteral("No"), &window);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(f.context->Profiles().empty());
}

TEST(ProfileEditor, YesOnTheCloseQuestionAppliesAndABadInputStillCloses) {
    EditorFixture f;
    TfrmProfile window(*f.context);
    window.SetProfile(QString(), TBackupClass::bcFolderZip);
    window.show();
    TypeInto(Child<QLineEdit>(&window, "edtFzTitle"), QStringLiteral("Good"));
    TypeInto(Child<QLineEdit>(&window, "edtFzSource"), f.box.file(QStringLiteral("s")));
    TypeInto(Child<QLineEdit>(&window, "edtFzStorage"), f.box.file(QStringLiteral("t")));
    // Yes applies the three filled fields, so the window closes and one profile exists.
    PressInNextModal(QStringLiteral("Yes"), &window);
    Click(&window, "btnClose");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(f.context->Profiles().size(), 1u);

    window.SetProfile(QString(), TBackupClass::bcSync);
    window.show();
    // A sync profile with no pairs fails its check on Yes: the message is shown, yet the window
    // still closes and no second profile is added.
    TypeInto(Child<QLineEdit>(&window, "edtSyncTitle"), QStringLiteral("No pairs"));
    PressInNextModal(QStringLiteral("Yes"), &window);
    Click(&window, "btnClose");
    EXPECT_EQ(f.LastNotification(), QStringLiteral("Add items for sync."));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(f.context->Profiles().size(), 1u);
}

TEST(ProfileEditor, DroppedFilesAndFoldersKeepFoldersAheadOfFilesOnOneLevel) {
    EditorFixture f;
    // Writing a file into f1, f2 and f3 creates those folders, so the drop below holds three real
    // folders and two real files.
    for (const char* file : {"f1/x", "f2/x", "f3/x", "file1.txt", "file2.txt"})
        f.box.writeFile(QString::fromLatin1(file), "x");
    TLumo_Zip& task = TLumo_Zip::Create(*f.context, QString());
    TZip_Settings s;
    s.nTitle = QStringLiteral("Drop");
    s.nFilename = QStringLiteral("d.zip");
    s.nFolder = f.box.file(QStringLiteral("out/"));
    // Elements are stored as a flag followed by a path; here 1 goes with the folder f1/ and 0 with
    // the file file1.txt.
    s.nValueList = {QStringLiteral("1"), f.box.file(QStringLiteral("f1/")), QStringLiteral("0"),
                    f.box.file(QStringLiteral("file1.txt"))};
    task.ApplyNewSettings(s, false);
    TfrmProfile window(*f.context);
    window.SetProfile(task.UID(), TBackupClass::bcNone);
    window.show();
    // The second page entry shows the element list that gets the drop.
    window.findChild<QListWidget*>(QStringLiteral("lstItems"))->setCurrentRow(1);
    auto* list = Child<QListWidget>(&window, "lstZipElements");

    QMimeData data;
    // The drop mixes folders and files and includes file1.txt, which is already in the list.
    data.setUrls({QUrl::fromLocalFile(f.box.file(QStringLiteral("f2"))), QUrl::fromLocalFile(f.box.file(QStringLiteral("file2.txt"))),
                  QUrl::fromLocalFile(f.box.file(QStringLiteral("f3"))), QUrl::fromLocalFile(f.box.file(QStringLiteral("file1.txt")))});
    const QPoint at = list->viewport()->rect().center();
    // The drag enter must be accepted for the list to take these URLs; the drop is then sent
    // straight to the viewport.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);

    EXPECT_EQ(ListTexts(list), (QStringList{f.box.file(QStringLiteral("f1/")), f.box.file(QStringLiteral("f2/")),
                                            f.box.file(QStringLiteral("f3/")), f.box.file(QStringLiteral("file1.txt")),
                                            f.box.file(QStringLiteral("file2.txt"))}));
    EXPECT_TRUE(window.Modified());
    // Hooks are cleared and No is answered before reject, because the list now has unsaved changes
    // and closing asks about them.
    window.SetHooks({});
    PressInNextModal(QStringLiteral("No"), &window);
    window.reject();
}

TEST(ProfileEditor, TheExcludeTemplateAddsItsMasksWithoutDuplicates) {
    EditorFixture f;
    TfrmProfile window(*f.context);
    window.SetProfile(QString(), TBackupClass::bcSync);
    window.show();
    window.findChild<QListWidget*>(QStringLiteral("lstItems"))->setCurrentRow(2);
    auto* masks = Child<QPlainTextEdit>(&window, "memExclude");
    // A worked case: the blank line is dropped, *.tmp, *.BAK and /RECYCLER/ stay in their order,
    // and the template masks that are missing are added after them, with /RECYCLER/ not added a
    // second time.
    masks->setPlainText(QStringLiteral("*.tmp\n\n*.BAK\n/RECYCLER/"));
    // The template is a label that is clicked like a link.
    QTest::mouseClick(Child<QLabel>(&window, "lnkExcludeTemplate"), Qt::LeftButton);
    EXPECT_EQ(masks->toPlainText(), QStringLiteral("*.tmp\n*.BAK\n/RECYCLER/\n/System Volume Information/\n"
                                                   "/$Recycle.Bin/\n/RECYCLED/\n*.~*\n*.old\nthumbs.db"));
    PressInNextModal(QStringLiteral("No"), &window);
    window.reject();
}

TEST(ProfileEditor, TheFileNameMenuInsertsAtTheCaretOrAtTheEndAndPastes) {
    EditorFixture f;
    TfrmProfile window(*f.context);
    window.SetProfile(QString(), TBackupClass::bcZip);
    window.show();
    auto* name = Child<QLineEdit>(&window, "edtZipFilename");
    TypeInto(name, QStringLiteral("backup.zip"));
    name->setCursorPosition(0);
    Trigger(&window, "miYear");
    EXPECT_EQ(name->text(), QStringLiteral("backup.zip%Y")); // caret at the start: at the end
    name->setText(QStringLiteral("b_X.zip"));
    // The selection covers the X at index 2, so the time pattern replaces it: b_ + %H-%N-%S +
    // .zip.
    name->setSelection(2, 1);
    Trigger(&window, "miFullTime");
    EXPECT_EQ(name->text(), QStringLiteral("b_%H-%N-%S.zip"));
    // 120 characters are on the clipboard; the paste replaces the whole name and keeps only the
    // first 90.
    QApplication::clipboard()->setText(QString(120, QLatin1Char('n')));
    Trigger(&window, "miPaste");
    EXPECT_EQ(name->text(), QString(90, QLatin1Char('n')));
    // The title's paste button cuts at 90 characters too.
    Child<QAction>(&window, "edtZipTitle_right")->trigger();
    EXPECT_EQ(Child<QLineEdit>(&window, "edtZipTitle")->text().size(), 90);
    PressInNextModal(QStringLiteral("No"), &window);
    window.reject();
}

TEST(ProfileEditor, EnterMovesToTheNextFieldAndFinallyToApply) {
    EditorFixture f;
    TfrmProfile window(*f.context);
    window.SetProfile(QString(), TBackupClass::bcFolderZip);
    window.show();
    // The window is made active so that QApplication::focusWidget reports focus moves inside it.
    QApplication::setActiveWindow(&window);
    auto* title = Child<QLineEdit>(&window, "edtFzTitle");
    title->setFocus();
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(&window, "edtFzSource"));
    // Two more presses: source to storage, then storage to the password.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(&window, "edtFzPassword"));
    // The encryption method, the number and check box fields and the disk fields follow; after the last, Apply.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Child<QWidget>(&window, "cmbFzEncryption"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Child<QWidget>(&window, "spnFzCompression"));
    // Five presses pass over the number and check box fields and reach the disk field.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(&window, "edtFzDiskStorage"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // After the last field Return only moves focus to Apply; nothing is applied, so the window
    // stays open and no notification is shown.
    EXPECT_EQ(QApplication::focusWidget(), Child<QPushButton>(&window, "btnApply"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(f.NotificationCount(), 0);
}

TEST(ProfileEditor, TheDiskFieldsTakeTheChosenVolumesIDAndTheLeftButtonClearsIt) {
    EditorFixture f;
    const QString id = QStringLiteral("1A2B:3C4D");
    TfrmProfile window(*f.context);
    window.SetProfile(QString(), TBackupClass::bcFolderZip);
    window.show();
    {
        // A volume answer has three parts: the mount path, the volume's ID and its name; the field
        // shows only the ID, after "Value is set - ".
        TScopedPickerAnswers answers([id](const TPickerRequest& r) {
            EXPECT_EQ(r.Kind, TPickerKind::Volume);
            return QStringList{QStringLiteral("/media/usb"), id, QStringLiteral("USB")};
        });
        Child<QAction>(&window, "edtFzDiskStorage_right")->trigger();
    }
    EXPECT_EQ(Child<QLineEdit>(&window, "edtFzDiskStorage")->text(), QStringLiteral("Value is set - ") + id);
    TypeInto(Child<QLineEdit>(&window, "edtFzTitle"), QStringLiteral("Disk"));
    TypeInto(Child<QLineEdit>(&window, "edtFzSource"), f.box.file(QStringLiteral("s")));
    TypeInto(Child<QLineEdit>(&window, "edtFzStorage"), f.box.file(QStringLiteral("t")));
    Click(&window, "btnApply");
    // A non-empty CreatedUID means Apply passed its checks and the profile was added.
    ASSERT_FALSE(window.CreatedUID().isEmpty());
    EXPECT_EQ(f.context->FindProfileByUID(window.CreatedUID())->FolderZip()->GetSettings().nDiskStorageID, id);

    window.SetProfile(window.CreatedUID(), TBackupClass::bcNone);
    window.show();
    // The left action clears the chosen volume: the field reads Disabled again and Apply stores an
    // empty ID.
    Child<QAction>(&window, "edtFzDiskStorage_left")->trigger();
    EXPECT_EQ(Child<QLineEdit>(&window, "edtFzDiskStorage")->text(), QStringLiteral("Disabled"));
    Click(&window, "btnApply");
    // front() is the one profile this test created.
    EXPECT_TRUE(f.context->Profiles().front()->FolderZip()->GetSettings().nDiskStorageID.isEmpty());
}

TEST(ProfileEditor, EntryPointsCreateAndEditThroughTheModalWindow) {
    EditorFixture f;
    // CreateProfile shows the editor modally and only returns once it closes, so the fields are
    // filled and Apply pressed from this callback on the opened window.
    WhenModalOpens([&f](QWidget* modal) {
        TypeInto(modal->findChild<QLineEdit*>(QStringLiteral("edtFzTitle")), QStringLiteral("Entry"));
        TypeInto(modal->findChild<QLineEdit*>(QStringLiteral("edtFzSource")), f.box.file(QStringLiteral("s")));
        TypeInto(modal->findChild<QLineEdit*>(QStringLiteral("edtFzStorage")), f.box.file(QStringLiteral("t")));
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("btnApply")), Qt::LeftButton);
    });
    // CreateProfile gives back the new profile's UID; it would be empty if nothing had been
    // created.
    const QString uid = CreateProfile(*f.context, TBackupClass::bcFolderZip, nullptr);
    ASSERT_FALSE(uid.isEmpty());
    EXPECT_EQ(f.context->FindProfileByUID(uid)->Title(), QStringLiteral("Entry"));

    WhenModalOpens([](QWidget* modal) {
        TypeInto(modal->findChild<QLineEdit*>(QStringLiteral("edtFzTitle")), QStringLiteral("Edited"));
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("btnApply")), Qt::LeftButton);
    });
    // EditProfile returns true after an applied edit, and the new title is on the profile.
    EXPECT_TRUE(EditProfile(*f.context, uid, nullptr));
    EXPECT_EQ(f.context->FindProfileByUID(uid)->Title(), QStringLiteral("Edited"));
    // A UID that no profile has makes EditProfile return false.
    EXPECT_FALSE(EditProfile(*f.context, QStringLiteral("SNK000"), nullptr));
}
