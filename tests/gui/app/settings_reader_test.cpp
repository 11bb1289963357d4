// The main window over settings that could not be read whole: it shows what
// was read, starts no run from it, says why when asked to run, and its save
// at close writes nothing.

#include "main_window_fixture.h"

#include "app/settings_loader.h"
#include "gui/notify/notifications.h"
#include "profiles/task_queue.h"
#include "settings/save_settings.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

class SettingsReader : public MainWindowTest {};

TEST_F(SettingsReader, AWindowOverSettingsThatCouldNotBeReadWholeRunsNothingAndSaysWhy) {
    const QString uid = AddSync("Docs");
    // A folder where the file should be: it cannot be read at all.
    ASSERT_TRUE(QDir().mkpath(ctx->Paths().SettingsFile()));
    EXPECT_FALSE(LoadAllSettings(*ctx).isEmpty());
    TLumoNotificationSettings popups;
    OpenWindow();
    ClickRow(uid);
    for (QAction* action : window->RowMenu()->actions())
        if (action->objectName() == "miRunTask")
            action->trigger();
    ClickActionButton(uid);
    EXPECT_TRUE(ctx->TaskQueue().IsEmpty());
    EXPECT_FALSE(QFile::exists(sandbox.file("Docs/dst")));
    ASSERT_EQ(popups.NotificationList.size(), 2);
    for (const auto* note : popups.NotificationList) {
        EXPECT_TRUE(note->Text.startsWith("Backup.ini could not be read completely: ")) << note->Text.toStdString();
        EXPECT_TRUE(note->Text.contains(ctx->Paths().SettingsFile())) << note->Text.toStdString();
    }
    // Nothing is ever saved over it.
    ctx->Saver().AddNewTask(TSaveSetType::stMain);
    EXPECT_FALSE(ctx->Saver().RunSaveAndWait());
    EXPECT_TRUE(QFileInfo(ctx->Paths().SettingsFile()).isDir());
}

} // namespace
