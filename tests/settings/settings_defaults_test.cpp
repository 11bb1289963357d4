#include "app/app_context.h"
#include "folderzip/folderzip_task.h"
#include "settings/save_settings.h"
#include "sync/sync_task.h"
#include "zip/zip_task.h"

#include "qt_app.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// One profile of each kind made from a record with every member at its
// default, and the options at theirs, saved whole: the file must be the
// reference kept beside the tests, so that a changed default shows in review.
TEST(SettingsDefaults, ProfilesOfEveryKindAtTheirDefaultsAreWrittenAsTheReference) {
    EnsureQtApp();
    QFile reference(QStringLiteral(NORVANE_TEST_DATA "/settings/defaults.ini"));
    ASSERT_TRUE(reference.open(QIODevice::ReadOnly));

    TestSandbox sandbox;
    QDir().mkpath(sandbox.file("data"));
    TAppContext ctx(TAppPaths{sandbox.path() + "/data/", sandbox.path() + "/Lang/"});
    ctx.SystemLanguage = "Eng";
    TLumo_Sync::Create(ctx, "SNK20250101000000-0001").ApplyNewSettings(TSyncSettings{}, false);
    TLumo_Zip::Create(ctx, "ZIP20250101000000-0002").ApplyNewSettings(TZip_Settings{}, false);
    TLumo_FolderZip::Create(ctx, "FZP20250101000000-0003").ApplyNewSettings(TFolderZip_Settings{}, false);

    ctx.Saver().AddNewTask(TSaveSetType::stMain);
    for (const auto& profile : ctx.Profiles())
        ctx.Saver().AddNewTask(TSaveSetType::stFullProfile, profile->UID());
    ASSERT_TRUE(ctx.Saver().RunSaveAndWait());

    const QByteArray written = sandbox.readFile("data/Backup.ini");
    EXPECT_EQ(written.toStdString(), reference.readAll().toStdString());
}

} // namespace
