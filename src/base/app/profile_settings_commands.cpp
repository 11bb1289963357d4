/*
 * Reads, checks and applies a profile's settings record, the variant with one settings type per
 * profile kind, choosing the branch with std::visit. ApplyProfileSettings first passes every
 * request through Refusal, which runs the kind's check and, for an existing profile, requires the
 * profile, a matching kind and an idle queue. Only when all pass does ApplyRecord hand each record
 * to its task object, creating one for a new request. stListPos is then posted once if any request
 * was new, and each changed profile sets its full values and repaints.
 */
#include "app/profile_settings_commands.h"

#include "app/app_context.h"
#include "folderzip/folderzip_task.h"
#include "profiles/backup_profile.h"
#include "profiles/task_queue.h"
#include "settings/save_settings.h"
#include "sync/sync_task.h"
#include "zip/zip_task.h"

namespace {

// Inherits every lambda's call operator, so std::visit picks the overload that matches the held
// alternative.
template <class... Ts>
struct TOverloaded : Ts... {
    using Ts::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang 14).
template <class... Ts>
TOverloaded(Ts...) -> TOverloaded<Ts...>;

// Gives the record to the task object (made with uid when profile is null)
// and returns the profile; the record's last run, as the loader reads it,
// is put into effect the way loading does.
TLumo_BackupProfile* ApplyRecord(TAppContext& context, TLumo_BackupProfile* profile, const QString& uid,
                                 const TProfileSettings& settings) {
    // Only the sync branch can return null, when its task refuses the record; the other two return
    // their profile whatever ApplyNewSettings gives back.
    return std::visit(
        TOverloaded{
            [&](const TSyncSettings& s) -> TLumo_BackupProfile* {
                TLumo_Sync& task = profile ? *profile->Sync() : TLumo_Sync::Create(context, uid);
                if (!task.ApplyNewSettings(s, true))
                    return nullptr;
                if (s.fSetLastActive)
                    task.UpdateLastActive();
                return task.Profile();
            },
            [&](const TZip_Settings& s) -> TLumo_BackupProfile* {
                TLumo_Zip& task = profile ? *profile->Zip() : TLumo_Zip::Create(context, uid);
                task.ApplyNewSettings(s, true);
                if (s.nSetLastActive)
                    task.UpdateLastActive();
                return task.Profile();
            },
            [&](const TFolderZip_Settings& s) -> TLumo_BackupProfile* {
                TLumo_FolderZip& task = profile ? *profile->FolderZip() : TLumo_FolderZip::Create(context, uid);
                task.ApplyNewSettings(s, true);
                // The folder-zip branch also rebuilds its text after the last-run update, which
                // the other kinds do not.
                if (s.fSetLastActive) {
                    task.UpdateLastActive();
                    task.RebuildText();
                }
                return task.Profile();
            },
        },
        settings);
}

// Why a request cannot be applied, judged before anything changes.
std::optional<TApplyStatus> Refusal(const TAppContext& context, const TProfileApply& request,
                                    std::optional<TCheckFailure>& failure) {
    // The assignment also clears a failure left over from an earlier request, so Failure stays
    // empty unless this check failed.
    if ((failure = CheckProfileSettings(request.Settings)))
        return TApplyStatus::Refused;
    // A new request needs no existing profile, so the lookup and busy test apply only to updates.
    if (request.New)
        return std::nullopt;
    const TLumo_BackupProfile* profile = context.FindProfileByUID(request.UID);
    // A record of another kind than the profile, for example a zip record sent to a sync profile's
    // UID, counts as no profile.
    if (!profile || profile->Kind() != KindOfSettings(request.Settings))
        return TApplyStatus::NoProfile;
    // While a profile is queued or running its worker owns a copy of the
    // settings and the task object must stay as it is.
    if (context.TaskQueue().IsBusy(*profile))
        return TApplyStatus::Busy;
    return std::nullopt;
}

} // namespace

// Refusal uses this to match a record against the kind of the profile it targets.
TBackupClass KindOfSettings(const TProfileSettings& settings) {
    return std::visit(TOverloaded{
                          [](const TSyncSettings&) { return TBackupClass::bcSync; },
                          [](const TZip_Settings&) { return TBackupClass::bcZip; },
                          [](const TFolderZip_Settings&) { return TBackupClass::bcFolderZip; },
                      },
                      settings);
}

std::optional<TProfileSettings> ReadProfileSettings(const TAppContext& context, const QString& uid) {
    // An empty UID is treated as no profile without searching the list.
    const TLumo_BackupProfile* profile = uid.isEmpty() ? nullptr : context.FindProfileByUID(uid);
    if (!profile)
        return std::nullopt;
    switch (profile->Kind()) {
    case TBackupClass::bcSync: return profile->Sync()->GetSettings();
    case TBackupClass::bcZip: return profile->Zip()->GetSettings();
    case TBackupClass::bcFolderZip: return profile->FolderZip()->GetSettings();
    // A profile of no kind has no record, so it falls through to none.
    case TBackupClass::bcNone: break;
    }
    return std::nullopt;
}

TPasswordPlace ReadPasswordPlace(const TAppContext& context, const QString& uid) {
    const TLumo_BackupProfile* profile = uid.isEmpty() ? nullptr : context.FindProfileByUID(uid);
    // The zip task is asked first; a profile with neither archive task gives ppNone.
    if (profile && profile->Zip())
        return profile->Zip()->PasswordPlace();
    if (profile && profile->FolderZip())
        return profile->FolderZip()->PasswordPlace();
    return TPasswordPlace::ppNone;
}

std::optional<TCheckFailure> CheckProfileSettings(const TProfileSettings& settings) {
    return std::visit(TOverloaded{
                          [](const TSyncSettings& s) { return CheckSyncSettings(s); },
                          [](const TZip_Settings& s) { return CheckZipSettings(s); },
                          [](const TFolderZip_Settings& s) { return CheckFolderZipSettings(s); },
                      },
                      settings);
}

// Runs in two passes so that a refused request leaves every profile untouched: with three requests
// whose second names an unknown UID, the result is NoProfile with Index 1 and nothing applied.
TApplyOutcome ApplyProfileSettings(TAppContext& context, const std::vector<TProfileApply>& requests) {
    TApplyOutcome outcome;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (const std::optional<TApplyStatus> refused = Refusal(context, requests[i], outcome.Failure)) {
            outcome.Status = *refused;
            outcome.Index = i;
            return outcome;
        }
    }
    // Filled only in the second pass, so the repaint loop below covers just the records that took
    // effect.
    std::vector<TLumo_BackupProfile*> applied;
    bool anyNew = false;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const TProfileApply& request = requests[i];
        TLumo_BackupProfile* existing = request.New ? nullptr : context.FindProfileByUID(request.UID);
        // An existing profile is passed in directly, so the UID only matters when a new task
        // object must be made.
        TLumo_BackupProfile* profile = ApplyRecord(context, existing, request.New ? request.UID : QString(),
                                                   request.Settings);
        // Records applied before this one stay applied, their UIDs remain in UIDs and they are
        // still repainted below, so a caller that wants all or none must undo them itself.
        if (!profile) {
            // Became busy after all (a stopped worker still winding down).
            outcome.Status = TApplyStatus::Busy;
            outcome.Index = i;
            break;
        }
        anyNew = anyNew || request.New;
        applied.push_back(profile);
        outcome.UIDs << profile->UID();
    }
    // Posted once for the whole batch rather than once per new profile.
    if (anyNew)
        context.Saver().AddNewTask(TSaveSetType::stListPos);
    for (TLumo_BackupProfile* profile : applied) {
        profile->SetFullValues();
        profile->RepaintNode();
    }
    return outcome;
}
