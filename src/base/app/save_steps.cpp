/*
 * Applies one save request to the in-memory ini document, choosing what to write from the
 * request's type. Main options, list positions and the cron list need no profile. The
 * profile-bound types first look the profile up by UID and write nothing if it is gone.
 * stFullProfile combines the exclusion, script, run-record and profile writes, while stDelProfile
 * erases the sections the UID owns.
 */
#include "app/save_steps.h"

#include "app/app_context.h"
#include "ini/ini_lists.h"
#include "profiles/profile_common_fields.h"
#include "scheduler/cron_persistence.h"
#include "scheduler/schedule.h"
#include "scripts/script_persistence.h"
#include "settings/global_options.h"

namespace {

bool Is(TSaveSetType type, std::initializer_list<TSaveSetType> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

void WriteExclusions(IniDocument& ini, const QString& uid, const QStringList& masks) {
    IniWriteLines(ini, ProfileExcludeSection(uid), masks);
}

// Whatever kind the profile was, nothing of its UID is left.
void EraseProfile(IniDocument& ini, const QString& uid, const TAppContext& context) {
    // The context's registered profile kinds erase their own sections, so the caller need not know
    // which kind the UID was.
    context.ProfileKinds().EraseProfile(ini, uid);
    ini.EraseSection(ProfileScriptBranchSection(uid));
}

} // namespace

void ApplySaveRequest(IniDocument& ini, const TSaveTask& task, const TAppContext& context) {
    using enum TSaveSetType;
    const TSaveSetType type = task.fType;

    if (type == stMain)
        WriteMainOptions(ini, context.Options);
    if (type == stListPos)
        WritePositions(ini, context.DisplayOrderUIDs());
    if (type == stCrone)
        WriteCronList(ini, context.Schedule());

    const TLumo_BackupProfile* profile = nullptr;
    // A profile removed after its request was posted makes the request do nothing. stDelProfile is
    // not in this list, so its erase runs without a lookup.
    if (Is(type, {stProfileScripts, stProfile, stExclude, stFullProfile, stZipFileversion})) {
        profile = context.FindProfileByUID(task.fUID);
        if (!profile)
            return;
    }

    if (Is(type, {stExclude, stFullProfile}))
        WriteExclusions(ini, task.fUID, profile->Task().ExcludeList());
    if (Is(type, {stProfileScripts, stFullProfile}))
        WriteProfileScripts(ini, task.fUID, profile->ScriptsBefore(), profile->ScriptsAfter());
    if (type == stDelProfile)
        EraseProfile(ini, task.fUID, context);
    if (Is(type, {stZipFileversion, stFullProfile}))
        profile->Task().WriteRunRecords(ini);
    // The profile's own fields, its common settings and its marked storage list are all written
    // under sections named by the UID.
    if (Is(type, {stProfile, stFullProfile})) {
        profile->Task().WriteProfile(ini);
        WriteProfileCommonSettings(ini, ProfileSettingsSection(task.fUID), *profile);
        IniWriteLines(ini, ProfileMarkedStorageSection(task.fUID), profile->MarkedStorage());
    }
}
