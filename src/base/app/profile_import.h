#pragma once

#include "ini/ini_document.h"

#include <QString>

#include <optional>
#include <vector>

class TAppContext;

// A profile of the file that was added: its UID in the file and the one it got.
struct TImportedProfile {
    QString FileUID;
    QString UID;
};

// Why a file was refused as a whole.
struct TImportRefusal {
    QString FileUID; // the profile at fault; empty when the file as a whole is
    QString Field;   // where in the file, in its own words ("Folder ([UID_st])")
    QString Text;    // the message, a check's text in the current language
};

struct TImportResult {
    std::vector<TImportedProfile> Added; // in the order of the file, kind after kind
    std::optional<TImportRefusal> Refusal;
};

// What ImportProfiles would refuse the file for, before it changes anything:
// no profile, or the first profile that fails a check. Needs no context.
std::optional<TImportRefusal> CheckImportFile(const IniDocument& file);

// Adds the profiles of a file of the shape a profile's export has (the
// sections of a full save; one profile or several, of any kind) to the
// context's profile list: all of them or, when any fails a check, none.
// Each profile goes through the profile editor's checks, and the numbers the
// file holds must lie in their ranges (the loader would quietly put the
// default in their place). A profile keeps its UID unless a profile of the
// list or an earlier one of the file has it, or it is no UID of its kind;
// then it gets a new one. Everything the file holds of a profile is taken
// over: settings, script lists, last run, stored versions and subfolder
// states. Posts stFullProfile for each profile added and stListPos.
// Main thread.
TImportResult ImportProfiles(TAppContext& context, const IniDocument& file);
