/*
 * Keeps the two settings every profile kind shares in one static field table, so that reading,
 * writing and applying all use the same keys and limits. Reading fills a TProfileCommonSettings
 * from a section, writing takes the values from a live profile, and applying passes the values
 * read to that profile's setters.
 */
#include "profiles/profile_common_fields.h"

#include "ini/ini_fields.h"
#include "profiles/backup_profile.h"

namespace {

using TCommonFields = TIniFields<TProfileCommonSettings, TLumo_BackupProfile>;

const TCommonFields& CommonFields() {
    using F = TCommonFields;
    using S = TProfileCommonSettings;
    using P = TLumo_BackupProfile;
    // The function-local static is built once, on the first call; each entry pairs a key with the
    // settings member it is read into and the profile member it is written from.
    static const F fields{
        {QStringLiteral("WarnAfterDays"),
         F::TInt{&S::WarnAfterDays, &P::WarnAfterDays, 0, P::kMaxWarnAfterDays, TAtDefault::Removed,
                TOutOfRange::Nearest}},
        {QStringLiteral("SkipOnBattery"), F::TBool{&S::SkipOnBattery, &P::SkipOnBattery, TAtDefault::Removed}},
    };
    return fields;
}

} // namespace

TProfileCommonSettings ReadProfileCommonSettings(const IniDocument& ini, const QString& section,
                                                 const TLoadSkipSink& skipped) {
    TProfileCommonSettings settings;
    CommonFields().Read(ini, section, settings, skipped);
    return settings;
}

void WriteProfileCommonSettings(IniDocument& ini, const QString& section, const TLumo_BackupProfile& profile) {
    CommonFields().Write(ini, section, profile);
}

void ApplyProfileCommonSettings(TLumo_BackupProfile& profile, const TProfileCommonSettings& settings) {
    profile.SetWarnAfterDays(settings.WarnAfterDays, false);
    profile.SetSkipOnBattery(settings.SkipOnBattery, false);
}
