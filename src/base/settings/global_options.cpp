/*
 * Loads and writes the "Main" section's global options through one table of fields, and converts
 * the remote options into a TRemoteOptions record. Reading stops at the first conversion or
 * allocation error, and every option after it keeps the value it held. KeepInRange then pulls
 * every field into its range in any case. The profile order is stored on its own as a packed list
 * under "Positions", written by WritePositions.
 */
#include "settings/global_options.h"

#include "ini/ini_fields.h"
#include "ini/ini_values.h"

#include <algorithm>
#include <new>

namespace {

using TMainFields = TIniFields<TGlobalOptions, TGlobalOptions>;

// The keys of "Main" besides the profile order, in the order they are read
// and written; the defaults are those of TGlobalOptions.
const TMainFields& MainFields() {
    using F = TMainFields;
    using O = TGlobalOptions;
    // A function-local static, so the table is built once on first use; each TInt carries its
    // bounds, for example RemoteRetries 0..10 and RemoteConnectTimeout 1..600.
    static const F fields{
        {QStringLiteral("Language"), F::TText{&O::Language, nullptr}},
        {QStringLiteral("LanguageLocal"), F::TBool{&O::LanguageLocal, nullptr}},
        {QStringLiteral("ShowTrayIcon"), F::TBool{&O::ShowTrayIcon, nullptr}},
        {QStringLiteral("StayOnTop"), F::TBool{&O::StayOnTop, nullptr}},
        {QStringLiteral("ShowIconsInResult"), F::TBool{&O::ShowIconsInResult, nullptr}},
        {QStringLiteral("BetaVersion"), F::TBool{&O::BetaVersion, nullptr}},
        {QStringLiteral("AutoUpdateCheck"), F::TBool{&O::AutoUpdateCheck, nullptr}},
        {QStringLiteral("AutoUpdateLast"), F::TStamp{&O::AutoUpdateLast, nullptr}},
        {QStringLiteral("DelayedStart"), F::TBool{&O::DelayedStart, nullptr}},
        {QStringLiteral("LowPriorityWhenHiden"), F::TBool{&O::LowPriorityWhenHiden, nullptr}},
        {QStringLiteral("UpdateAvailable"), F::TBool{&O::UpdateAvailable, nullptr}},
        {QStringLiteral("UpdateCheckURL"), F::TText{&O::UpdateCheckURL, nullptr, true}},
        {QStringLiteral("RemoteConnectTimeout"), F::TInt{&O::RemoteConnectTimeout, nullptr, 1, 600, TAtDefault::Omitted}},
        {QStringLiteral("RemoteStallTimeout"), F::TInt{&O::RemoteStallTimeout, nullptr, 5, 3600, TAtDefault::Omitted}},
        {QStringLiteral("RemoteRetries"), F::TInt{&O::RemoteRetries, nullptr, 0, 10, TAtDefault::Omitted}},
        {QStringLiteral("RemoteBandwidthLimit"),
         F::TInt{&O::RemoteBandwidthLimit, nullptr, 0, 1024 * 1024, TAtDefault::Omitted}},
    };
    return fields;
}

} // namespace

void LoadMainSection(const IniDocument& ini, TGlobalOptions& options, QStringList& positions) {
    try {
        MainFields().Read(ini, kMainSection, options);
        // Read, never written: a value the user puts into the file by hand.
        options.HistoryDays =
            std::clamp(IniReadInteger(ini, kMainSection, QStringLiteral("HistoryDays"), 0), 0, 36500);
        positions = UnpackList(IniReadString(ini, kMainSection, QStringLiteral("Positions")));
    } catch (const EConvertError&) {
        // The rest keeps its defaults; nothing is reported.
    } catch (const std::bad_alloc&) {
        // A value too large for memory is as unreadable as a malformed one.
    }
    // Runs after an exception too, so the fields read before the error, and those never reached,
    // still end up within their ranges.
    MainFields().KeepInRange(options);
}

void WriteMainOptions(IniDocument& ini, const TGlobalOptions& options) {
    MainFields().Write(ini, kMainSection, options);
}

TRemoteOptions RemoteOptionsOf(const TGlobalOptions& options) {
    TRemoteOptions remote;
    remote.ConnectTimeoutSec = options.RemoteConnectTimeout;
    remote.StallTimeoutSec = options.RemoteStallTimeout;
    remote.Retries = options.RemoteRetries;
    // The cast comes before the multiplication, so the product is computed in 64 bits; for
    // example, 512 gives 524288.
    remote.BandwidthLimit = static_cast<qint64>(options.RemoteBandwidthLimit) * 1024;
    return remote;
}

void WritePositions(IniDocument& ini, const QStringList& uids) {
    // Deleted first, so when packing fails the key is absent rather than holding the old order.
    ini.DeleteKey(kMainSection, QStringLiteral("Positions"));
    bool ok = false;
    const QString packed = PackList(uids, &ok);
    if (ok)
        ini.SetValue(kMainSection, QStringLiteral("Positions"), packed);
}
