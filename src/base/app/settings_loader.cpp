/*
 * Reads the settings ini and feeds it into the context at start-up. LoadAllSettings reads the file
 * once and loads the main section first, so the language can be chosen before any message is
 * shown. It then marks the context unreadable if the read failed. Next come the profiles of every
 * registered kind, each profile's marked storage and common settings, the script lists and the
 * cron list, in that order. ReadSettingsFile and ChooseLanguageFromSettings are lighter entry
 * points that read only what they need.
 */
#include "app/settings_loader.h"

#include "app/app_context.h"
#include "folderzip/folderzip_persistence.h"
#include "ini/ini_lists.h"
#include "profiles/profile_common_fields.h"
#include "ini/ini_values.h"
#include "lang/language_choice.h"
#include "scheduler/cron_persistence.h"
#include "scheduler/schedule.h"
#include "scripts/script_persistence.h"
#include "settings/global_options.h"
#include "settings/save_settings.h"
#include "settings/settings_file.h"
#include "sync/sync_persistence.h"
#include "zip/zip_persistence.h"

IniDocument ReadSettingsFile(const QString& path) {
    const TSettingsFileRead read = ReadSettingsBytes(path);
    // Anything short of a full read, including a partial one, gives an empty document here.
    // LoadAllSettings, by contrast, loads whatever bytes were read.
    if (read.state != TSettingsFileRead::State::Read)
        return {};
    return IniDocument::FromBytes(read.bytes);
}

void LoadSync(TAppContext& context, const IniDocument& ini) { SyncProfileKind().Load(ini, context); }

void LoadZip(TAppContext& context, const IniDocument& ini) { ZipProfileKind().Load(ini, context); }

void LoadFolderZip(TAppContext& context, const IniDocument& ini) { FolderZipProfileKind().Load(ini, context); }

void LoadScripts(TAppContext& context, const IniDocument& ini) {
    const auto& profiles = context.Profiles();
    QStringList uids;
    uids.reserve(static_cast<qsizetype>(profiles.size()));
    for (const auto& profile : profiles)
        uids << profile->UID();
    // The script loader reports profiles by their position in the UID list built above, which
    // matches the order of context.Profiles(). false hands the lists over without posting a save
    // request.
    LoadScripts(ini, uids, [&profiles](qsizetype position, const TLumo_ScriptList& before,
                                       const TLumo_ScriptList& after) {
        profiles[static_cast<size_t>(position)]->SetScriptLists(before, after, false);
    });
}

void LoadSettings(TAppContext& context, const IniDocument& ini) {
    // The stored profile order goes straight into the saver's position list.
    LoadMainSection(ini, context.Options, context.Saver().fPosition);
    context.RemoteOptions = RemoteOptionsOf(context.Options);
}

QString LoadAllSettings(TAppContext& context) {
    const TSettingsFileRead read = ReadSettingsBytes(context.Paths().SettingsFile());
    const IniDocument ini = IniDocument::FromBytes(read.bytes);
    LoadSettings(context, ini);
    // A system language already set on the context is kept; detection runs only when it is empty.
    if (context.SystemLanguage.isEmpty())
        context.SystemLanguage = DetectSystemLanguage();
    ChooseLanguageAtStart(context.Language, context.Paths().LangFolder, context.SystemLanguage,
                          context.Options.Language, context.Options.LanguageLocal);
    // Said in the language just chosen; before any profile exists.
    if (read.state == TSettingsFileRead::State::Failed)
        context.SetSettingsUnreadable(read.error);
    context.ProfileKinds().LoadAll(ini, context);
    for (const auto& profile : context.Profiles()) {
        profile->SetMarkedStorage(IniReadLines(ini, ProfileMarkedStorageSection(profile->UID())), false);
        ApplyProfileCommonSettings(*profile, ReadProfileCommonSettings(ini, ProfileSettingsSection(profile->UID())));
    }
    LoadScripts(context, ini);
    // When LoadCrons returns true, a schedule save is posted so the next save pass rewrites the
    // cron list.
    if (LoadCrons(context.Schedule(), ini))
        context.Saver().AddNewTask(TSaveSetType::stCrone);
    context.UpdateAllHaveCron();
    return read.error;
}

void ChooseLanguageFromSettings(TLanguage& language, const TAppPaths& paths) {
    TGlobalOptions options;
    QStringList order;
    // The order list is filled only because LoadMainSection requires one; it is then dropped.
    LoadMainSection(ReadSettingsFile(paths.SettingsFile()), options, order);
    ChooseLanguageAtStart(language, paths.LangFolder, DetectSystemLanguage(), options.Language,
                          options.LanguageLocal);
}
