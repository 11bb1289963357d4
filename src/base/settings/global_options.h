#pragma once

#include "ini/ini_document.h"
#include "remote/remote_store.h"
#include "util/date_time.h"

#include <QString>
#include <QStringList>

// The application-wide options of the section "Main".
struct TGlobalOptions {
    QString Language;
    bool LanguageLocal = true;
    bool ShowTrayIcon = true;
    bool StayOnTop = false;
    bool ShowIconsInResult = true;
    bool BetaVersion = false;
    bool AutoUpdateCheck = true;
    TDateTime AutoUpdateLast = 0;
    bool DelayedStart = true;
    bool LowPriorityWhenHiden = true;
    bool UpdateAvailable = false;
    // The update descriptor's https address; read, never written (the user
    // sets it). Empty: the address the program was built with.
    QString UpdateCheckURL;
    // How long the run history keeps a profile's runs: 0 keeps its last
    // 1,000 runs, N > 0 the runs of its last N days. Read, never written
    // (the user sets it); out-of-range values count as 0.
    int HistoryDays = 0;
    // Off-site transfers: seconds to reach a server and log in, seconds a
    // transfer may stand still before it counts as cut, attempts after a
    // failure that may pass, and KiB per second at most (0: no limit). Set by
    // hand; written only once set, out-of-range values count as the default.
    int RemoteConnectTimeout = 30;
    int RemoteStallTimeout = 60;
    int RemoteRetries = 3;
    int RemoteBandwidthLimit = 0;
    // Not stored in the file: decided by the marker beside the program.
    bool PortableMode = false;
};

inline const QString kMainSection = QStringLiteral("Main");

// Reads "Main": the options and the profile order ("Positions"). A value that
// cannot be read keeps its default; an impossible date stops the reading with
// the values read so far kept.
void LoadMainSection(const IniDocument& ini, TGlobalOptions& options, QStringList& positions);
// The option keys, in their fixed order (the off-site ones once set).
void WriteMainOptions(IniDocument& ini, const TGlobalOptions& options);
// The stores' timeouts, retries and pacing the options ask for.
TRemoteOptions RemoteOptionsOf(const TGlobalOptions& options);
// Deletes "Positions" and writes it anew at the end of "Main" (left deleted
// when the list cannot be packed).
void WritePositions(IniDocument& ini, const QStringList& uids);
