#pragma once

#include "app/profile_checks.h"
#include "folderzip/folderzip_settings.h"
#include "profiles/enums.h"
#include "sync/sync_settings.h"
#include "zip/zip_settings.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

class TAppContext;

// A profile's settings as one record of its kind: what windows, the command
// line and the import hand to the engine and get back from it, never the
// task object itself.
using TProfileSettings = std::variant<TSyncSettings, TZip_Settings, TFolderZip_Settings>;

TBackupClass KindOfSettings(const TProfileSettings& settings);

// The settings of the profile with that UID as its kind's record; none when
// there is no such profile. Main thread.
std::optional<TProfileSettings> ReadProfileSettings(const TAppContext& context, const QString& uid);

// Where the archive profile with that UID keeps its password now (settings
// file, keyring, or a keyring that did not give it); none for no password,
// no such profile or a kind without one. Main thread.
TPasswordPlace ReadPasswordPlace(const TAppContext& context, const QString& uid);

// The checks of the record's kind (CheckSyncSettings and its siblings).
std::optional<TCheckFailure> CheckProfileSettings(const TProfileSettings& settings);

// One record to apply: to the profile with UID, or, with New, to a new
// profile of the record's kind that gets UID (a fresh one when empty).
struct TProfileApply {
    QString UID;
    bool New = false;
    TProfileSettings Settings;
};

enum class TApplyStatus {
    Applied,
    Refused,   // a check failed (Failure says which)
    NoProfile, // no profile has the UID
    Busy,      // the profile is queued or running; its worker owns a copy of the settings
};

struct TApplyOutcome {
    TApplyStatus Status = TApplyStatus::Applied;
    // The request at fault when not applied.
    std::size_t Index = 0;
    std::optional<TCheckFailure> Failure;
    // When applied: the UID of each request's profile, in their order.
    QStringList UIDs;

    bool Applied() const { return Status == TApplyStatus::Applied; }
};

// Applies the records to their profiles, all of them or, when any is refused
// (a failed check, no such profile, a queued or running one), none. Each
// profile takes its record over and posts stFullProfile; stListPos follows
// once when any profile is new; then each row is repainted. A record that
// carries its last run (as the loader reads it) puts it into effect as
// loading does. Whether the write starts soon is the caller's choice.
// Main thread.
TApplyOutcome ApplyProfileSettings(TAppContext& context, const std::vector<TProfileApply>& requests);
