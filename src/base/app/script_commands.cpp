/*
 * Reads and replaces a profile's before and after script lists by UID. It returns copies for the
 * editor and refuses a replacement for an unknown or busy profile.
 */
#include "app/script_commands.h"

#include "app/app_context.h"
#include "profiles/task_queue.h"

std::optional<TProfileScripts> ProfileScripts(const TAppContext& context, const QString& uid) {
    const TLumo_BackupProfile* profile = context.FindProfileByUID(uid);
    if (!profile)
        return std::nullopt;
    return TProfileScripts{profile->ScriptsBefore(), profile->ScriptsAfter()};
}

bool ApplyProfileScripts(TAppContext& context, const QString& uid, const TLumo_ScriptList& before,
                         const TLumo_ScriptList& after) {
    TLumo_BackupProfile* profile = context.FindProfileByUID(uid);
    if (!profile || context.TaskQueue().IsBusy(*profile))
        return false;
    // The true flag asks for a save request; the start-up load passes false instead.
    profile->SetScriptLists(before, after, true);
    return true;
}
