// The general settings page: the autorun entry written and removed, portable
// mode switched, the language switched live in the open windows, and the first
// start without a settings file.

#include "editor_test_support.h"

#include "gui/profiles/profile_commands.h"
#include "gui/profiles/profile_editor.h"
#include "lang/language.h"
#include "os/autorun.h"
#include "os/platform.h"
#include "settings/save_settings.h"
#include "sync/sync_task.h"
#include "util/autorun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

// Whether a save of the given kind with an empty second field is queued in the saver but not yet
// written. It lets a test see that applying queued a save of the main settings.
bool Waiting(const TAppContext& context, TSaveSetType type) {
    const auto waiting = context.Saver().WaitingRequests();
    return std::find(waiting.begin(), waiting.end(), TSaveTask{type, QString()}) != waiting.end();
}

// A file that cannot be opened reads as empty, so a missing file fails the comparison instead of
// throwing.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(GeneralSettings, TheAutorunEntryIsWrittenAndRemoved) {
    EditorFixture f;
    const QString entry = QString::fromStdString(os::AutorunLocation(kAutorunName.toStdString()));
    // The entry must lie inside the sandbox and carry the expected file name, so the test never
    // writes the real user's autostart entry.
    ASSERT_TRUE(entry.startsWith(f.box.path())) << entry.toStdString();
    ASSERT_TRUE(entry.endsWith(QStringLiteral("/autostart/norvane-backup.desktop"))) << entry.toStdString();
    TfrmProfile window(*f.context);
    window.SetMainAppSettings();
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("General application settings"));
    EXPECT_FALSE(Child<QCheckBox>(&window, "chkAutorun")->isChecked());
    ClickButton(Child<QCheckBox>(&window, "chkAutorun"));
    QTest::mouseClick(Child<QPushButton>(&window, "btnApply"), Qt::LeftButton);
    // Applying closes the general page.
    EXPECT_FALSE(window.isVisible());
    const QByteArray desktop = ReadAll(entry);
    // The entry must start the quoted executable path with the /AUTORUN argument.
    const QByteArray exec = "Exec=\"" + QByteArray::fromStdString(os::ExecutablePath()) + "\" /AUTORUN";
    EXPECT_TRUE(desktop.contains(exec)) << desktop.toStdString();
    EXPECT_TRUE(Waiting(*f.context, TSaveSetType::stMain));

    // Reloading the page reads the checkbox back from the entry just written. Unchecking it and
    // applying must then delete the file.
    window.SetMainAppSettings();
    window.show();
    EXPECT_TRUE(Child<QCheckBox>(&window, "chkAutorun")->isChecked());
    ClickButton(Child<QCheckBox>(&window, "chkAutorun"));
    QTest::mouseClick(Child<QPushButton>(&window, "btnApply"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(entry));
}

TEST(GeneralSettings, TheOptionsReachBackupIniAndTheHooksRun) {
    EditorFixture f;
    // trayShown starts true, so the final check only passes if the hook was called with false.
    bool trayShown = true, priorityApplied = false, stayOnTop = false;
    TGeneralSettingsHooks hooks;
    hooks.ShowTrayIcon = [&](bool show) { trayShown = show; };
    hooks.ApplyTaskPriority = [&] { priorityApplied = true; };
    hooks.ApplyStayOnTop = [&](bool on) { stayOnTop = on; };
    TfrmProfile window(*f.context);
    window.SetMainAppSettings(hooks);
    window.show();
    // Each box is toggled from its default. The values read back below show that the tray icon and
    // delayed start begin on, while stay-on-top and beta begin off.
    for (const char* box : {"chkShowTray", "chkStayOnTop", "chkDelayedStart", "chkBeta"})
        ClickButton(Child<QCheckBox>(&window, box));
    QTest::mouseClick(Child<QPushButton>(&window, "btnApply"), Qt::LeftButton);
    EXPECT_FALSE(trayShown);
    EXPECT_TRUE(priorityApplied);
    EXPECT_TRUE(stayOnTop);
    f.Save();
    // Saving and then reloading proves the options reached the settings file, not just the
    // in-memory context.
    f.Reload();
    EXPECT_FALSE(f.context->Options.ShowTrayIcon);
    EXPECT_TRUE(f.context->Options.StayOnTop);
    EXPECT_FALSE(f.context->Options.DelayedStart);
    EXPECT_TRUE(f.context->Options.BetaVersion);
}

TEST(GeneralSettings, PortableModeOnCreatesTheMarkerAndKeepsThePageOpen) {
    EditorFixture f;
    const QString marker = f.box.file(QStringLiteral("program/Backup.portable"));
    // The program folder must exist before the marker can be created in it.
    QDir().mkpath(f.box.file(QStringLiteral("program")));
    TfrmProfile window(*f.context);
    window.SetMainAppSettings();
    window.show();
    ClickButton(Child<QCheckBox>(&window, "chkPortable"));
    QString said;
    // Collects every label's text from the restart notice and then closes the notice.
    WhenModalOpens(
        [&said](QWidget* modal) {
            for (QLabel* label : modal->findChildren<QLabel*>())
                said += label->text();
            modal->close();
        },
        &window);
    QTest::mouseClick(Child<QPushButton>(&window, "btnApply"), Qt::LeftButton);
    EXPECT_TRUE(said.contains(QStringLiteral("Need application restart to apply portable version settings.")))
        << said.toStdString();
    EXPECT_TRUE(QFile::exists(marker));
    // Turning portable mode on leaves the page open, unlike a normal apply.
    EXPECT_TRUE(window.isVisible());
    // This run keeps its data folder until the restart.
    EXPECT_FALSE(f.context->Options.PortableMode);
    window.hide();
}

TEST(GeneralSettings, PortableModeOffDeletesTheMarker) {
    EditorFixture f;
    const QString marker = f.box.file(QStringLiteral("program/Backup.portable"));
    f.box.writeFile(QStringLiteral("program/Backup.portable"), QByteArray());
    // The context is told that portable mode is on, so the page opens with the box checked.
    f.context->Options.PortableMode = true;
    TfrmProfile window(*f.context);
    window.SetMainAppSettings();
    window.show();
    EXPECT_TRUE(Child<QCheckBox>(&window, "chkPortable")->isChecked());
    ClickButton(Child<QCheckBox>(&window, "chkPortable"));
    WhenModalOpens([](QWidget* modal) { modal->close(); }, &window);
    QTest::mouseClick(Child<QPushButton>(&window, "btnApply"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(marker));
    // Turning portable mode off closes the page as a normal apply does.
    EXPECT_FALSE(window.isVisible());
}

TEST(GeneralSettings, TheLanguageIsSwitchedLiveInTheOpenWindows) {
    EditorFixture f;
    // Creates a sync task titled "Docs" so that an edit window has a title and texts to translate.
    TLumo_Sync& task = TLumo_Sync::Create(*f.context, QString());
    TSyncSettings s;
    s.nTitle = QStringLiteral("Docs");
    task.ApplyNewSettings(s, false);
    TfrmProfile open(*f.context);
    open.SetProfile(task.UID(), TBackupClass::bcNone);
    // Non-modal, so the profile window stays open while the settings page is used.
    open.setModal(false);
    open.show();
    EXPECT_EQ(open.windowTitle(), QStringLiteral("Edit profile Docs"));
    // The English text is kept, to show below that the open window's text actually changed.
    const QString englishAutoMode = Child<QCheckBox>(&open, "chkSyncAutoMode")->text();

    TfrmProfile settings(*f.context);
    settings.SetMainAppSettings();
    settings.show();
    auto* languages = Child<QComboBox>(&settings, "cmbLanguage");
    ASSERT_GE(languages->count(), 2);
    // Index 0 is the current language and index 1 is the built-in Russian one; an index is used to
    // avoid writing out the Russian name.
    EXPECT_EQ(languages->currentIndex(), 0);
    languages->setCurrentIndex(1);
    QTest::mouseClick(Child<QPushButton>(&settings, "btnApply"), Qt::LeftButton);

    EXPECT_EQ(f.context->Options.Language, QStringLiteral("Rus"));
    // A built-in language is stored with LanguageLocal on.
    EXPECT_TRUE(f.context->Options.LanguageLocal);
    const QString russianTitle = LngText(Lng::lng_SetF_txtTitleEdit);
    EXPECT_NE(russianTitle, QStringLiteral("Edit profile %s"));
    // The translated title holds a %s placeholder, which the window fills with the profile title.
    EXPECT_EQ(open.windowTitle(), QString(russianTitle).replace(QStringLiteral("%s"), QStringLiteral("Docs")));
    EXPECT_NE(Child<QCheckBox>(&open, "chkSyncAutoMode")->text(), englishAutoMode);
    EXPECT_EQ(Child<QCheckBox>(&open, "chkSyncAutoMode")->text(), LngText(Lng::lng_SetF_chkAutoMode));
    open.hide();
}

TEST(GeneralSettings, ALanguageFileIsLoadedAndStoredByName) {
    EditorFixture f;
    const TLangVariableInfo& info = LangVariableInfo(Lng::lng_SetF_txtMainAppSettings);
    // A language file that translates only one key, placed in the program's Lang folder.
    f.box.writeFile(QStringLiteral("program/Lang/Deutsch.ini"),
                    QByteArray("[") + info.section + "]\r\n" + info.key + "=Allgemeine Einstellungen\r\n");
    TfrmProfile window(*f.context);
    window.SetMainAppSettings();
    window.show();
    auto* languages = Child<QComboBox>(&window, "cmbLanguage");
    // Two built-in languages plus the one found on disk.
    ASSERT_EQ(languages->count(), 3);
    EXPECT_EQ(languages->itemText(2), QStringLiteral("Deutsch"));
    languages->setCurrentIndex(2);
    QTest::mouseClick(Child<QPushButton>(&window, "btnApply"), Qt::LeftButton);
    EXPECT_EQ(f.context->Options.Language, QStringLiteral("Deutsch"));
    // A language loaded from a file is stored by its name with LanguageLocal off, and its single
    // text is used at once.
    EXPECT_FALSE(f.context->Options.LanguageLocal);
    EXPECT_EQ(LngText(Lng::lng_SetF_txtMainAppSettings), QStringLiteral("Allgemeine Einstellungen"));
    f.Save();
    const QByteArray ini = ReadAll(f.SettingsFile());
    EXPECT_TRUE(ini.contains("Language=Deutsch")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("LanguageLocal=0")) << ini.toStdString();
}

TEST(GeneralSettings, TheFirstStartIsTheOneWithoutASettingsFile) {
    EditorFixture f;
    // The sandbox starts with no settings file, so this counts as the first start.
    EXPECT_TRUE(IsFirstStart(*f.context));
    WhenModalOpens([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("General application settings"));
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("btnApply")), Qt::LeftButton);
    });
    // The general page opens as a modal dialog, and applying it makes the call return true.
    EXPECT_TRUE(EditGeneralSettings(*f.context, nullptr));
    f.Save();
    // Saving writes the settings file, after which it is no longer the first start.
    EXPECT_FALSE(IsFirstStart(*f.context));
}

namespace {

// The test executable under a path with the byte 0xE9, started through the
// shell (a QString would not carry the byte) for one test; its output.
QByteArray RunSelfFromPathThatIsNotUtf8(const TestSandbox& box, const char* test) {
    // The folder name is built as bytes, because the non-UTF-8 byte in it could not pass through a
    // QString.
    const std::string folder = QFile::encodeName(box.path()).toStdString() + "/caf\xE9";
    std::filesystem::create_directories(folder);
    const std::string copy = folder + "/test_gui_settings";
    std::error_code failed;
    // A hard link is tried first; if it fails, the executable is copied instead.
    std::filesystem::create_hard_link(os::ExecutablePath(), copy, failed);
    if (failed)
        std::filesystem::copy_file(os::ExecutablePath(), copy, failed);
    if (failed)
        return "cannot copy the test: " + QByteArray::fromStdString(failed.message());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The marker variable makes the child run the real test body instead of starting yet another
    // child.
    env.insert("NORVANE_TEST_IN_CHILD", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The folder is the only match of the pattern.
    child.start("sh", {"-c", "exec \"$0\"/caf*/test_gui_settings --gtest_filter=\"$1\"", box.path(),
                       QString::fromLatin1(test)});
    // Waits up to 120 seconds for the child to end.
    if (!child.waitForFinished(120000))
        return "the child did not end";
    // The exit code is appended after the merged output, so the caller can check the "\nexit 0"
    // suffix.
    return child.readAll() + "\nexit " + QByteArray::number(child.exitCode());
}

} // namespace

// A desktop entry holds UTF-8 only: the program started from a path with
// other bytes cannot be started with the system. Switching it on says so,
// writes no entry and leaves the setting off.
TEST(GeneralSettings, AutorunFromAProgramPathThatIsNotUtf8IsRefusedWithAMessage) {
    // Without the marker variable, this process only starts a child from the non-UTF-8 path and
    // judges that child's output.
    if (!qEnvironmentVariableIsSet("NORVANE_TEST_IN_CHILD")) {
        TestSandbox box;
        const QByteArray output =
            RunSelfFromPathThatIsNotUtf8(box, "GeneralSettings.AutorunFromAProgramPathThatIsNotUtf8IsRefusedWithAMessage");
        // Both the one passed test and a zero exit code are required, so a crash after the test's
        // report still fails.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.constData();
        EXPECT_TRUE(output.endsWith("\nexit 0")) << output.constData();
        return;
    }
    // Stops at once if the child was not started from the non-UTF-8 folder, since the test would
    // mean nothing there.
    ASSERT_NE(os::ExecutablePath().find("caf\xE9/"), std::string::npos) << "started from the wrong path";
    EditorFixture f;
    const QString entry = QString::fromStdString(os::AutorunLocation(kAutorunName.toStdString()));
    TfrmProfile window(*f.context);
    window.SetMainAppSettings();
    window.show();
    ClickButton(Child<QCheckBox>(&window, "chkAutorun"));
    QString said;
    // Collects the message text, then presses its visible OK button to close it.
    WhenModalOpens([&said](QWidget* dialog) {
        for (QLabel* label : dialog->findChildren<QLabel*>())
            said += label->text();
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == QStringLiteral("OK"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(&window, "btnApply"), Qt::LeftButton);
    EXPECT_TRUE(said.contains(QStringLiteral("not valid UTF-8"))) << said.toStdString();
    EXPECT_FALSE(QFile::exists(entry));
    // Reopening the page shows that the setting stayed off.
    window.SetMainAppSettings();
    EXPECT_FALSE(Child<QCheckBox>(&window, "chkAutorun")->isChecked());
}
