#pragma once

#include "util/date_time.h"

#include <QString>

class TLumo_AppUpdate;
class TSaveSettings;
struct TGlobalOptions;

// The descriptor's address: the "UpdateCheckURL" of "Main" when set,
// otherwise the one the program was built with (often none).
QString UpdateCheckAddress(const TGlobalOptions& options);
// The address the program was built with; empty when none.
QString BuiltInUpdateCheckAddress();

// Where installers are downloaded: the user's cache folder
// ($XDG_CACHE_HOME/norvane-backup/update/), ending with the separator.
QString UpdateDownloadFolder();

// Sets the checker up for this program: its version, the beta channel as
// the options choose it, the descriptor's address, the download paths and
// the time informational notices stay.
void SetUpProgramUpdate(TLumo_AppUpdate& update, const TGlobalOptions& options);

// The automatic rule: with AutoUpdateCheck on, a silent check is due when
// more than 12 whole hours (beta channel) or more than 3 whole days lie
// between AutoUpdateLast and now.
bool AutoUpdateCheckDue(const TGlobalOptions& options, TDateTime now);

// After every check and download: when the check succeeded and the
// application's (or, on the beta channel, the beta's) download did not fail,
// records whether an update is available and when it was checked, and posts
// the save of "Main". True when it recorded.
bool RecordUpdateOutcome(const TLumo_AppUpdate& update, TGlobalOptions& options, TSaveSettings& saver,
                         TDateTime now);
