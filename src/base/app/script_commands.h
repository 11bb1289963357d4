#pragma once

#include "scripts/script_list.h"

#include <QString>

#include <optional>

class TAppContext;

// The script editor's entry points, by profile UID (main thread). The editor
// works on copies; the profile's lists change only through ApplyProfileScripts.

struct TProfileScripts {
    TLumo_ScriptList Before;
    TLumo_ScriptList After;
};

// Copies of the profile's before and after lists; none for an unknown UID.
std::optional<TProfileScripts> ProfileScripts(const TAppContext& context, const QString& uid);

// Replaces both lists of the profile by copies of these and posts their save
// request. Refused (false, nothing changed) for a UID that names no profile and
// while the profile is busy: queued, running, or its stopped worker still
// winding down, since a run reads the lists it was started with.
bool ApplyProfileScripts(TAppContext& context, const QString& uid, const TLumo_ScriptList& before,
                         const TLumo_ScriptList& after);
