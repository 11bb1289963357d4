/*
 * Holds the application's state and wires its parts together. The constructor gives the schedule
 * callbacks that find profiles by UID, gives the saver its checks (may a pass run, is the lock
 * still held), and registers three task engines and three profile kinds. Living contexts form a
 * process-wide list; the newest is Current and its Language is installed as the current language
 * again whenever a context is created or destroyed. The destructor stops timers, then runs, then
 * saving, before the profiles go.
 */
#include "app/app_context.h"

#include "app/data_folder_lock.h"
#include "app/run_history.h"
#include "app/save_steps.h"
#include "folderzip/folderzip_persistence.h"
#include "folderzip/folderzip_task.h"
#include "folderzip/folderzip_thread.h"
#include "profiles/task_queue.h"
#include "profiles/task_texts.h"
#include "scheduler/cron_entry.h"
#include "scheduler/schedule.h"
#include "settings/save_settings.h"
#include "sync/sync_persistence.h"
#include "sync/sync_thread.h"
#include "zip/zip_persistence.h"
#include "zip/zip_task.h"
#include "zip/zip_thread.h"

#include <QSet>

#include <cassert>

namespace {

// Living contexts, oldest first; the newest is the current one. Contexts may
// end in any order (tests replace theirs), so each takes only itself out.
std::vector<TAppContext*>& LiveContexts() {
    static std::vector<TAppContext*> live;
    return live;
}

void InstallCurrentLanguage() {
    const auto& live = LiveContexts();
    // With no living context the current language is cleared to nullptr.
    TLanguage::SetCurrent(live.empty() ? nullptr : &live.back()->Language);
}

} // namespace

TAppContext::TAppContext(TAppPaths paths) : fPaths(std::move(paths)), fEvents(std::make_unique<TEngineEvents>()) {
    TScheduleHooks hooks;
    hooks.StoredProfileUID = [this](const QString& uid) {
        // Returns the stored profile's own UID, or an empty string for an unknown one.
        const TLumo_BackupProfile* profile = FindProfileByUID(uid);
        return profile ? profile->UID() : QString();
    };
    hooks.ProfileUIDs = [this] {
        QStringList uids;
        for (const auto& profile : fProfiles)
            uids << profile->UID();
        return uids;
    };
    hooks.StartProfile = [this](const QString& uid) {
        if (TLumo_BackupProfile* profile = FindProfileByUID(uid))
            profile->OnCronAction();
    };
    // Every folder a profile writes to: each sync pair's storage folder, the zip folder and the
    // folder-zip storage folder; an unknown UID gives an empty list.
    hooks.StorageFolders = [this](const QString& uid) {
        QStringList folders;
        if (const TLumo_BackupProfile* profile = FindProfileByUID(uid)) {
            if (const TLumo_Sync* sync = profile->Sync())
                for (const TSyncElement& pair : sync->ElementList())
                    folders << pair.StorageFolder();
            if (const TLumo_Zip* zip = profile->Zip())
                folders << zip->Folder();
            if (const TLumo_FolderZip* folderZip = profile->FolderZip())
                folders << folderZip->StorageFolder();
        }
        return folders;
    };
    fSchedule = std::make_unique<TSchedule>(std::move(hooks));
    fKeyring = std::make_unique<TNoKeyring>();
    TSaveHooks saveHooks;
    // A pass may start only while all three of SettingsLocked, ReadOnly and AppClosing are false.
    saveHooks.PassAllowed = [this] { return !SettingsLocked && !ReadOnly && !AppClosing; };
    // An empty text means no problem; without a lock there is never one.
    saveHooks.WriterProblem = [this] { return fDataFolderLock ? fDataFolderLock->StillHeld() : QString(); };
    saveHooks.ApplyRequest = [this](IniDocument& ini, const TSaveTask& task) { ApplySaveRequest(ini, task, *this); };
    fSaver = std::make_unique<TSaveSettings>(fPaths.DataFolder, fPaths.SettingsFile(), std::move(saveHooks));
    fTaskQueue = std::make_unique<TTaskQueue>(*this);
    RegisterSyncEngine(*fTaskQueue);
    RegisterZipEngine(*fTaskQueue);
    RegisterFolderZipEngine(*fTaskQueue);
    fProfileKinds.Register(SyncProfileKind());
    fProfileKinds.Register(ZipProfileKind());
    fProfileKinds.Register(FolderZipProfileKind());
    // The context becomes current only after all its members exist.
    LiveContexts().push_back(this);
    InstallCurrentLanguage();
}

void TAppContext::SetKeyring(std::unique_ptr<TPasswordKeyring> keyring) {
    // A null keyring falls back to TNoKeyring, so Keyring() always has an object to return.
    fKeyring = keyring ? std::move(keyring) : std::make_unique<TNoKeyring>();
}

TAppContext::~TAppContext() {
    // Nothing may start a run any more: winding down below serves the main
    // thread's events, the schedule's timers among them.
    for (const auto& entry : fSchedule->Entries())
        entry->ArmTimer(false);
    // Runs end next: their workers still use the queue, the profiles and the store.
    fTaskQueue->Shutdown();
    // A save pass still running reads the profiles; it ends while all is alive.
    fSaver->WaitWhileActive();
    fTaskQueue.reset();
    // Requests still waiting are dropped, as at the end of the program.
    fSaver.reset();
    fSchedule->Entries().clear();
    // The context ends: no one is told of each profile going.
    ReleaseProfiles();
    // Removes only this pointer, wherever it sits; the newest remaining context becomes current.
    std::erase(LiveContexts(), this);
    InstallCurrentLanguage();
}

void TAppContext::SetSettingsUnreadable(const QString& reason) {
    fSettingsUnreadable = reason;
    ReadOnly = true;
    RunsRefused = FillPlaceholder(LngText(Lng::lng_MF_SettingsUnreadable), QLatin1StringView("%s"), reason);
}

TAppContext& TAppContext::Current() {
    // Precondition: at least one context is alive.
    assert(!LiveContexts().empty() && "no application context");
    return *LiveContexts().back();
}

TLumo_BackupProfile* TAppContext::FindProfileByUID(const QString& uid) const { return fProfileByUID.value(uid); }

bool TAppContext::IsUIDUnique(const QString& uid) const { return FindProfileByUID(uid) == nullptr; }

void TAppContext::AppendProfile(std::unique_ptr<TLumo_BackupProfile> profile) {
    // With duplicate UIDs the index keeps the first one appended: appending A then B, both with
    // UID x, leaves x pointing to A, while both stay in the list.
    if (!fProfileByUID.contains(profile->UID()))
        fProfileByUID.insert(profile->UID(), profile.get());
    fProfiles.push_back(std::move(profile));
}

std::unique_ptr<TLumo_BackupProfile> TAppContext::TakeProfile(const TLumo_BackupProfile& profile) {
    // Searched by address; a profile not in the list gives nullptr and changes nothing.
    for (auto it = fProfiles.begin(); it != fProfiles.end(); ++it)
        if (it->get() == &profile) {
            std::unique_ptr<TLumo_BackupProfile> taken = std::move(*it);
            fProfiles.erase(it);
            // Unindexed after the erase, so the rescan for a same-UID successor cannot find the
            // taken profile itself.
            UnindexProfile(*taken);
            return taken;
        }
    return nullptr;
}

void TAppContext::UnindexProfile(const TLumo_BackupProfile& profile) {
    const QString& uid = profile.UID();
    // Taking a later duplicate leaves the index alone. Taking A from A(x), B(x) removes x, and the
    // rescan maps x to B.
    if (fProfileByUID.value(uid) != &profile)
        return;
    fProfileByUID.remove(uid);
    // Another profile with the same UID, if any, is found as before: the first in the list.
    for (const auto& p : fProfiles)
        if (p->UID() == uid) {
            fProfileByUID.insert(uid, p.get());
            break;
        }
}

// Unlike the destructor, this tells subscribers of each profile before it goes.
void TAppContext::ClearProfiles() {
    // No run may outlive its profile.
    if (fTaskQueue)
        fTaskQueue->Shutdown();
    for (const auto& p : fProfiles)
        emit fEvents->profileAboutToBeRemoved(p->UID());
    ReleaseProfiles();
}

void TAppContext::ReleaseProfiles() {
    // During destruction the queue has already been reset, hence the null check.
    if (fTaskQueue)
        fTaskQueue->Shutdown();
    fProfileByUID.clear();
    fProfiles.clear();
}

// Example: stored order c, a, c, z with profiles a, b, c loaded in that order. The duplicate c and
// the unknown z are skipped, giving c, a, then b from load order.
QStringList TAppContext::DisplayOrderUIDs() const {
    QStringList order;
    QSet<QString> placed;
    for (const QString& uid : fDisplayOrder ? *fDisplayOrder : Saver().fPosition)
        if (!placed.contains(uid) && FindProfileByUID(uid)) {
            order << uid;
            placed.insert(uid);
        }
    for (const auto& p : fProfiles)
        if (!placed.contains(p->UID())) {
            order << p->UID();
            placed.insert(p->UID());
        }
    return order;
}

void TAppContext::UpdateAllHaveCron() {
    for (const auto& p : fProfiles)
        p->UpdateHaveCron();
}

void TAppContext::RefreshAllProfileTexts() {
    for (const auto& p : fProfiles) {
        p->Task().RefreshTexts();
        p->SetFullValues();
    }
    // Every profile's texts and values are set before any row is repainted.
    for (const auto& p : fProfiles)
        p->RepaintNode();
}

void TAppContext::StartHistory() {
    // A second call only applies the current keep days; the existing history object stays.
    if (fHistory)
        fHistory->SetKeepDays(Options.HistoryDays);
    else
        fHistory = std::make_unique<TRunHistory>(*fEvents, fPaths.DataFolder, Options.HistoryDays);
}
