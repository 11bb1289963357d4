#pragma once

#include "ini/ini_document.h"
#include "ini/ini_load_report.h"
#include "profiles/engine_services.h"
#include "profiles/profile_uid.h"

#include <QString>

#include <exception>
#include <functional>

// How a kind's loader makes the profiles named in the settings file. Its
// registration record builds one on the engine services (ProfileMakerIn), so
// the loader itself need not know the profile list.
template <typename Task>
struct TProfileMaker {
    // Whether a key of the kind's list section may become a profile (CanLoadProfileUID).
    std::function<bool(const QString& uid)> CanLoad;
    // Makes the task object with that UID and its profile in the list.
    std::function<Task&(const QString& uid)> Create;
    // Told of every key, value or profile the loader could not take as stored.
    TLoadSkipSink Skipped;
};

// The maker that puts the profiles in the services' profile list, skipping the
// keys that cannot be profiles there.
template <typename Task>
TProfileMaker<Task> ProfileMakerIn(TEngineServices& services) {
    return {[&services](const QString& uid) { return CanLoadProfileUID(services, uid); },
            [&services](const QString& uid) -> Task& { return Task::Create(services, uid); },
            [&services](const TLoadSkip& skip) { services.LoadSkips.push_back(skip); }};
}

// The title of a profile in its kind's list section: "-" for an empty one,
// which is reported.
inline QString ReadProfileTitle(const IniDocument& ini, const QString& listSection, const QString& uid,
                                const TLoadSkipSink& skipped) {
    const QString title = ini.Value(listSection, uid, QStringLiteral("-"));
    if (title.isEmpty())
        ReportSkip(skipped, {TLoadSkipKind::lsEmptyTitle, uid, {}, {}, {}, {}});
    return title;
}

// Walks the kind's list section in file order and makes each key that may be
// a profile with load(uid); a key that may not is reported. An error stops
// the kind: the profiles made before it stay, the one it came from and those
// after it are reported as not loaded (their sections stay in the file).
template <typename Task, typename Load>
void LoadProfileList(const IniDocument& ini, const QString& listSection, const TProfileMaker<Task>& maker,
                     Load load) {
    const QStringList uids = ini.Keys(listSection);
    for (qsizetype i = 0; i < uids.size(); ++i) {
        const QString& uid = uids[i];
        if (!maker.CanLoad(uid)) {
            ReportSkip(maker.Skipped, {TLoadSkipKind::lsNameNotUsable, listSection, uid, {}, {}, {}});
            continue;
        }
        try {
            load(uid);
        } catch (const std::exception&) {
            // A profile made before its error is loaded; a name it took is no longer free.
            for (qsizetype rest = maker.CanLoad(uid) ? i : i + 1; rest < uids.size(); ++rest)
                ReportSkip(maker.Skipped, {TLoadSkipKind::lsNotLoadedAfterError, uids[rest], {}, {}, {}, uid});
            return;
        }
    }
}

// A kind's reader for its registration record: load with the maker of the
// services' profile list.
template <typename Task>
auto LoaderWithMaker(void (*load)(const IniDocument& ini, const TProfileMaker<Task>& maker)) {
    return [load](const IniDocument& ini, TEngineServices& services) { load(ini, ProfileMakerIn<Task>(services)); };
}
