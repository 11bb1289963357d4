#pragma once

#include "history/run_record.h"
#include "profiles/profile_uid.h"
#include "remote/remote_store.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IEngineQuestions;
class TPasswordKeyring;
class TEngineEvents;
class TLumo_BackupProfile;
class TSaveSettings;
class TSchedule;
class TTaskQueue;

// What the profiles, the task queue and the kinds need of the program around
// them. The composition root (TAppContext) implements it; the engine shell
// owns the interface, so nothing below the composition root includes it.
class TEngineServices : public IProfileUIDs {
public:
    // Set when the program closes: nothing more is shown and no run starts.
    // Read on the main thread and, by the settings writer's check, before a pass.
    std::atomic<bool> AppClosing{false};
    // Why no run may start, empty while runs may: the settings could not be
    // read whole at start, so what was read is only shown (a cut value could
    // name another folder). Main thread.
    QString RunsRefused;
    // Who the history names as the starter of a scheduled run: the schedule,
    // or serve when the headless tool is the resident program. Main thread.
    TRunStarter ScheduledRunStarter = TRunStarter::rsSchedule;

    // Tests only: called on the worker with the files of each finished
    // temporary archive before it is read back and put in place, to damage
    // them as a failing disk would. Set before runs are queued; empty in the programs.
    std::function<void(const std::vector<std::string>& files)> WrittenArchiveHook;

    // Timeouts, retries and the bandwidth limit of off-site transfers, from
    // the settings file; each run takes them when it is made. Main thread.
    TRemoteOptions RemoteOptions;

    // Whether the computer runs on battery now, for the runs that are
    // skipped then; empty where nobody can tell (never on battery). Main thread.
    std::function<bool()> OnBattery;

    virtual TEngineEvents& Events() = 0;
    // Whoever answers a run's questions; main thread only.
    virtual IEngineQuestions& Questions() = 0;
    virtual TTaskQueue& TaskQueue() = 0;
    virtual TSaveSettings& Saver() = 0;
    virtual TSchedule& Schedule() = 0;
    // Where archive passwords are kept; a keyring that never answers until the program sets the system's.
    virtual TPasswordKeyring& Keyring() = 0;

    // The profile list owns its profiles, in creation order.
    virtual void AppendProfile(std::unique_ptr<TLumo_BackupProfile> profile) = 0;
    // Takes the profile out of the list and returns it to the caller.
    virtual std::unique_ptr<TLumo_BackupProfile> TakeProfile(const TLumo_BackupProfile& profile) = 0;

protected:
    TEngineServices() = default;
    ~TEngineServices() = default;
    TEngineServices(const TEngineServices&) = delete;
    TEngineServices& operator=(const TEngineServices&) = delete;
};
