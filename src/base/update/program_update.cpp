/*
 * Ties the update checker to this program's options: the descriptor address, the download folder
 * and paths, when an automatic silent check is due, and what is stored after a check.
 * SetUpProgramUpdate fills the checker from the options, AutoUpdateCheckDue decides from
 * AutoUpdateLast whether to start one, and RecordUpdateOutcome writes the result back and posts a
 * save of the main settings.
 */
#include "update/program_update.h"

#include "settings/global_options.h"
#include "settings/save_settings.h"
#include "update/app_update.h"
#include "util/version.h"

#include <QStandardPaths>

#include <cmath>
#include <cstdlib>

#ifndef NORVANE_UPDATE_CHECK_URL
// Without an address given at build time the built-in address is empty, so only the option can
// enable checks.
#define NORVANE_UPDATE_CHECK_URL ""
#endif

namespace {

constexpr qint64 kMsPerHour = 3600LL * 1000;
constexpr qint64 kMsPerDay = 24 * kMsPerHour;
constexpr qint64 kBetaCheckHours = 12;
constexpr qint64 kCheckDays = 3;

qint64 MillisecondsBetween(TDateTime a, TDateTime b) {
    // TDateTime differences are in days; 0.5 days gives 43,200,000 ms, and the absolute value
    // makes a clock set back count like one set forward.
    return std::llabs(std::llround((a - b) * static_cast<double>(kMsPerDay)));
}

} // namespace

QString BuiltInUpdateCheckAddress() { return QStringLiteral(NORVANE_UPDATE_CHECK_URL).trimmed(); }

QString UpdateCheckAddress(const TGlobalOptions& options) {
    const QString configured = options.UpdateCheckURL.trimmed();
    // Surrounding spaces are trimmed, so an option of only spaces falls back to the built-in
    // address.
    return configured.isEmpty() ? BuiltInUpdateCheckAddress() : configured;
}

QString UpdateDownloadFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/norvane-backup/update/");
}

void SetUpProgramUpdate(TLumo_AppUpdate& update, const TGlobalOptions& options) {
    update.fShowTime = 6;
    update.FApp.FCurrentVersion = FileVersionText();
    update.FBeta.FCurrentVersion = FileVersionText();
    update.FBeta.FDontUse = !options.BetaVersion;
    update.FCheckURL = UpdateCheckAddress(options);
    const QString folder = UpdateDownloadFolder();
    update.FApp.SetDownloadTo(folder + QStringLiteral("Setup"));
    update.FBeta.SetDownloadTo(folder + QStringLiteral("Setup_Beta"));
}

bool AutoUpdateCheckDue(const TGlobalOptions& options, TDateTime now) {
    if (!options.AutoUpdateCheck)
        return false;
    const qint64 between = MillisecondsBetween(now, options.AutoUpdateLast);
    if (options.BetaVersion)
        return between / kMsPerHour > kBetaCheckHours;
    return between / kMsPerDay > kCheckDays;
}

bool RecordUpdateOutcome(const TLumo_AppUpdate& update, TGlobalOptions& options, TSaveSettings& saver,
                         TDateTime now) {
    // A failed application download is forgiven only when the beta item is used and its own
    // download did not fail.
    const bool downloadsFine = !update.FApp.FDownloadError || (update.FBeta.FUsed && !update.FBeta.FDownloadError);
    if (update.FCheckVersionError || !downloadsFine)
        return false;
    options.UpdateAvailable = update.FApp.FAvalible || update.FBeta.FAvalible;
    options.AutoUpdateLast = now;
    saver.AddNewTask(TSaveSetType::stMain);
    return true;
}
