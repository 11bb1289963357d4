// Pictures of every page of the profile editor for the three kinds and of the
// general settings page.

#include "shot_registry.h"

#include "app/app_context.h"
#include "folderzip/folderzip_task.h"
#include "gui/profiles/profile_editor.h"
#include "lang/language_choice.h"
#include "sync/sync_task.h"
#include "zip/zip_task.h"

#include <QListWidget>

namespace {

// The pass names its language in full; the built-in tables go by "Eng" and "Rus".
void SpeakTheLanguageOf(TShotEnv& env) {
    // Only the exact text "Russian" picks "Rus"; any other pass name falls back to "Eng". The
    // context's own option fields receive the language name and local flag, as main passes its
    // locals for them.
    ApplyBuiltinLanguage(env.Context.Language,
                         env.Language == QLatin1String("Russian") ? QStringLiteral("Rus") : QStringLiteral("Eng"),
                         env.Context.Options.Language, env.Context.Options.LanguageLocal);
}

// Creates the profile inside the shot's context and returns its UID, so the editor loads it as it
// would a stored profile; each call adds a new profile, and every picture gets its own context.
QString SyncProfile(TAppContext& context) {
    TLumo_Sync& task = TLumo_Sync::Create(context, QString());
    TSyncSettings s;
    s.nTitle = QStringLiteral("Documents to the USB disk");
    s.nAutoMode = true;
    s.nSkipHidden = true;
    // A flat list read in twos: each source folder followed by its copy on the disk, which is what
    // the pairs page shows.
    s.nValueList = {QStringLiteral("/home/anna/Documents/"), QStringLiteral("/media/anna/USB/Documents/"),
                    QStringLiteral("/home/anna/Pictures/"), QStringLiteral("/media/anna/USB/Pictures/")};
    s.nExcludeList = {QStringLiteral("/System Volume Information/"), QStringLiteral("*.tmp")};
    task.ApplyNewSettings(s, false);
    return task.UID();
}

QString ZipProfile(TAppContext& context) {
    TLumo_Zip& task = TLumo_Zip::Create(context, QString());
    TZip_Settings s;
    s.nTitle = QStringLiteral("Mail archive");
    s.nFilename = QStringLiteral("mail_%Y-%M-%D.zip");
    s.nFolder = QStringLiteral("/srv/backup/mail/");
    s.nUseVersions = true;
    s.nVersionsValue = 12;
    // Entries come as a flag text followed by a path, two entries here.
    s.nValueList = {QStringLiteral("1"), QStringLiteral("/home/anna/.thunderbird/"), QStringLiteral("0"),
                    QStringLiteral("/home/anna/contacts.vcf")};
    s.nExcludeList = {QStringLiteral("*.bak"), QStringLiteral("thumbs.db")};
    task.ApplyNewSettings(s, false);
    return task.UID();
}

// The same backup kept on S3-compatible storage, and folder archiving to an SFTP server.
QString ZipS3Profile(TAppContext& context) {
    TLumo_Zip& task = TLumo_Zip::Create(context, QString());
    TZip_Settings s;
    s.nTitle = QStringLiteral("Mail archive, off-site");
    s.nFilename = QStringLiteral("mail_%Y-%M-%D.zip");
    s.nFolder = QStringLiteral("s3://anna-backups/mail/");
    s.nS3Endpoint = QStringLiteral("https://s3.eu-central-003.backblazeb2.com");
    s.nS3Region = QStringLiteral("eu-central-003");
    s.nS3AccessKey = QStringLiteral("006c024fec39398af11574148");
    s.nS3Secret = QStringLiteral("K003example");
    // The secret goes in with its modified flag set, the same way the password is given at the
    // folder archiving profile.
    s.nS3SecretModified = true;
    s.nValueList = {QStringLiteral("1"), QStringLiteral("/home/anna/.thunderbird/")};
    task.ApplyNewSettings(s, false);
    return task.UID();
}

QString FolderZipSftpProfile(TAppContext& context) {
    TLumo_FolderZip& task = TLumo_FolderZip::Create(context, QString());
    TFolderZip_Settings s;
    s.nTitle = QStringLiteral("Projects, to the home server");
    s.nSourceFolder = QStringLiteral("/home/anna/Projects/");
    s.nSaveToFolder = QStringLiteral("sftp://anna@nas.local:2222/backups/projects/");
    task.ApplyNewSettings(s, false);
    return task.UID();
}

QString FolderZipProfile(TAppContext& context) {
    TLumo_FolderZip& task = TLumo_FolderZip::Create(context, QString());
    TFolderZip_Settings s;
    s.nTitle = QStringLiteral("Projects, one archive each");
    s.nSourceFolder = QStringLiteral("/home/anna/Projects/");
    s.nSaveToFolder = QStringLiteral("/srv/backup/projects/");
    s.nCleanFolder = true;
    s.nExcludeFolderList = {QStringLiteral("node_modules"), QStringLiteral("scratch")};
    // A password stored before AES: the traditional method and its warning.
    s.nPassword = QStringLiteral("secret");
    s.nPasswordModified = true;
    task.ApplyNewSettings(s, false);
    return task.UID();
}

// Each call of the returned maker sets the pass language, builds a fresh non-modal editor, loads
// the profile made by make and opens a page by selecting that row of the "lstItems" list: 0 is the
// general page and 1 and 2 the next pages, as the registrations below use them.
TShotMaker Page(QString (*make)(TAppContext&), int page) {
    return [make, page](TShotEnv& env) -> std::unique_ptr<QWidget> {
        SpeakTheLanguageOf(env);
        auto window = std::make_unique<TfrmProfile>(env.Context);
        window->setModal(false);
        // With a UID the kind is passed as bcNone; NewPage does the reverse, an empty UID with a
        // kind.
        window->SetProfile(make(env.Context), TBackupClass::bcNone);
        window->findChild<QListWidget*>(QStringLiteral("lstItems"))->setCurrentRow(page);
        return window;
    };
}

// An editor for a profile not yet made: empty UID, the wanted kind, and the page the editor opens
// on by itself.
TShotMaker NewPage(TBackupClass kind) {
    return [kind](TShotEnv& env) -> std::unique_ptr<QWidget> {
        SpeakTheLanguageOf(env);
        auto window = std::make_unique<TfrmProfile>(env.Context);
        window->setModal(false);
        window->SetProfile(QString(), kind);
        return window;
    };
}

// Each registrar adds its maker to the list main walks at start-up; the name becomes the start of
// the picture file name and what --only matches against.
const TShotRegistrar kShots[] = {
    {"profile_sync_general", Page(SyncProfile, 0)},
    {"profile_sync_pairs", Page(SyncProfile, 1)},
    {"profile_sync_exclude", Page(SyncProfile, 2)},
    {"profile_sync_new", NewPage(TBackupClass::bcSync)},
    {"profile_zip_general", Page(ZipProfile, 0)},
    {"profile_zip_elements", Page(ZipProfile, 1)},
    {"profile_zip_exclude", Page(ZipProfile, 2)},
    {"profile_zip_new", NewPage(TBackupClass::bcZip)},
    {"profile_zip_s3", Page(ZipS3Profile, 0)},
    {"profile_folderzip_general", Page(FolderZipProfile, 0)},
    {"profile_folderzip_sftp", Page(FolderZipSftpProfile, 0)},
    {"profile_folderzip_folders", Page(FolderZipProfile, 1)},
    {"profile_folderzip_exclude", Page(FolderZipProfile, 2)},
    {"general_settings",
     [](TShotEnv& env) -> std::unique_ptr<QWidget> {
         SpeakTheLanguageOf(env);
        auto window = std::make_unique<TfrmProfile>(env.Context);
         window->setModal(false);
         // The same editor class, showing the program's own settings instead of a profile.
         window->SetMainAppSettings();
         return window;
     }},
};

} // namespace
