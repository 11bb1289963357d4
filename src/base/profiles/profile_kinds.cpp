/*
 * Builds the names of the sections every profile has from its UID, and walks the registered kinds
 * to load, find or erase profiles in the settings file.
 */
#include "profiles/profile_kinds.h"

namespace {

const QString kSettingsSuffix = QStringLiteral("_st");
const QString kExcludeSuffix = QStringLiteral("_Ex");
const QString kMarkedStorageSuffix = QStringLiteral("_Storage");

} // namespace

QString ProfileSettingsSection(const QString& uid) { return uid + kSettingsSuffix; }

QString ProfileExcludeSection(const QString& uid) { return uid + kExcludeSuffix; }

QString ProfileMarkedStorageSection(const QString& uid) { return uid + kMarkedStorageSuffix; }

void TProfileKinds::LoadAll(const IniDocument& ini, TEngineServices& services) const {
    for (const TProfileKindInfo& kind : fKinds)
        kind.Load(ini, services);
}

// Returns true at the first kind whose list section holds uid as a key; with no kinds registered
// the answer is false.
bool TProfileKinds::Lists(const IniDocument& ini, const QString& uid) const {
    for (const TProfileKindInfo& kind : fKinds)
        if (ini.HasKey(kind.ListSection, uid))
            return true;
    return false;
}

// The three common sections go first; then each kind drops the uid key from its list and erases
// UID + suffix, so an empty suffix erases the section named by the UID itself.
void TProfileKinds::EraseProfile(IniDocument& ini, const QString& uid) const {
    ini.EraseSection(ProfileSettingsSection(uid));
    ini.EraseSection(ProfileExcludeSection(uid));
    ini.EraseSection(ProfileMarkedStorageSection(uid));
    for (const TProfileKindInfo& kind : fKinds) {
        ini.DeleteKey(kind.ListSection, uid);
        for (const QString& suffix : kind.SectionSuffixes)
            ini.EraseSection(uid + suffix);
    }
}
