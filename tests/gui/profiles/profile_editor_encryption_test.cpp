// The encryption method in the profile editor of both archive kinds, as a
// person uses it: a new profile offers AES-256 for its password, a profile
// stored before AES keeps the traditional method (with its warning) until
// the user chooses the other, the choice reaches the profile and Backup.ini,
// and the editor says where the password is kept.

#include "editor_test_support.h"

#include "folderzip/folderzip_task.h"
#include "gui/profiles/profile_editor.h"
#include "zip/zip_task.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// These must equal the combo's English texts, because the tests compare currentText with them.
const QString kAes = QStringLiteral("AES-256");
const QString kTraditional = QStringLiteral("Traditional (compatible with every unzip, weak)");

// Clicks Apply and requires no notification and a closed window. A failing ASSERT here returns
// only from this helper, and the test goes on.
void Apply(EditorFixture& f, TfrmProfile& window) {
    ClickButton(Child<QAbstractButton>(&window, "btnApply"));
    ASSERT_EQ(f.NotificationCount(), 0) << f.LastNotification().toStdString();
    EXPECT_FALSE(window.isVisible());
}

} // namespace

TEST(ProfileEditorEncryption, AStoredPasswordKeepsItsMethodUntilTheUserChoosesAes) {
    EditorFixture f;
    TLumo_Zip& zip = TLumo_Zip::Create(*f.context, QString());
    TZip_Settings s;
    s.nTitle = QStringLiteral("Old");
    s.nFilename = QStringLiteral("old.zip");
    s.nFolder = f.box.file(QStringLiteral("out/"));
    s.nPassword = QStringLiteral("pw");
    s.nPasswordModified = true;
    s.nValueList = {QStringLiteral("1"), f.box.file(QStringLiteral("src/"))};
    zip.ApplyNewSettings(s, false);
    // A password set through settings alone leaves the profile on the traditional method, the
    // state the editor must keep.
    ASSERT_EQ(zip.EncryptionMethod(), TArchiveEncryption::aeTraditional);

    {
        TfrmProfile window(*f.context);
        ASSERT_TRUE(window.SetProfile(zip.UID(), TBackupClass::bcNone));
        window.show();
        EXPECT_EQ(Child<QComboBox>(&window, "cmbZipEncryption")->currentText(), kTraditional);
        // The traditional method shows its warning note.
        EXPECT_TRUE(Child<QLabel>(&window, "lblZipEncryptionNote")->text().startsWith(QStringLiteral("Weak:")));
        // No keyring in this context: the password stays in the settings file, and the editor says so.
        EXPECT_TRUE(Child<QLabel>(&window, "lblZipPasswordPlace")->text().contains(QStringLiteral("Backup.ini")));
        Apply(f, window);
    }
    // The first editor was applied without touching the combo.
    EXPECT_EQ(zip.EncryptionMethod(), TArchiveEncryption::aeTraditional) << "applying untouched keeps the method";
    // The stored password is kept so the next apply can be compared with it.
    const QString stored = zip.Password();
    ASSERT_FALSE(stored.isEmpty());

    {
        TfrmProfile window(*f.context);
        ASSERT_TRUE(window.SetProfile(zip.UID(), TBackupClass::bcNone));
        window.show();
        auto* combo = Child<QComboBox>(&window, "cmbZipEncryption");
        combo->setFocus();
        // One step up from the traditional method selects AES-256, so AES-256 is the entry above
        // it in the combo.
        QTest::keyClick(combo, Qt::Key_Up);
        EXPECT_EQ(combo->currentText(), kAes);
        EXPECT_TRUE(Child<QLabel>(&window, "lblZipEncryptionNote")->text().contains(QStringLiteral("Info-ZIP unzip")));
        Apply(f, window);
    }
    EXPECT_EQ(zip.EncryptionMethod(), TArchiveEncryption::aeAes256);
    EXPECT_EQ(zip.Password(), stored) << "choosing the method leaves the password as it was";
    // Save writes the settings file, and the test expects the entry written for the AES choice to
    // be in its text.
    f.Save();
    QFile ini(f.SettingsFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("EncryptionMethod=1"));
}

TEST(ProfileEditorEncryption, ANewPasswordIsOfferedAes256InBothArchiveKinds) {
    EditorFixture f;
    {
        TfrmProfile window(*f.context);
        window.SetProfile(QString(), TBackupClass::bcZip);
        window.show();
        EXPECT_EQ(Child<QComboBox>(&window, "cmbZipEncryption")->currentText(), kAes);
        // The place label stays hidden while the profile has no password stored.
        EXPECT_FALSE(Child<QLabel>(&window, "lblZipPasswordPlace")->isVisible()) << "no password kept yet";
    }
    TfrmProfile window(*f.context);
    window.SetProfile(QString(), TBackupClass::bcFolderZip);
    window.show();
    auto* combo = Child<QComboBox>(&window, "cmbFzEncryption");
    EXPECT_EQ(combo->currentText(), kAes);
    TypeInto(Child<QLineEdit>(&window, "edtFzTitle"), QStringLiteral("Projects"));
    TypeInto(Child<QLineEdit>(&window, "edtFzSource"), f.box.file(QStringLiteral("projects")));
    TypeInto(Child<QLineEdit>(&window, "edtFzStorage"), f.box.file(QStringLiteral("archives")));
    TypeInto(Child<QLineEdit>(&window, "edtFzPassword"), QStringLiteral("secret"));
    Apply(f, window);
    // CreatedUID is the UID of the profile that Apply just stored.
    const TLumo_BackupProfile* profile = f.context->FindProfileByUID(window.CreatedUID());
    ASSERT_NE(profile, nullptr);
    ASSERT_NE(profile->FolderZip(), nullptr);
    EXPECT_EQ(profile->FolderZip()->EncryptionMethod(), TArchiveEncryption::aeAes256);
    EXPECT_FALSE(profile->FolderZip()->Password().isEmpty());
}
