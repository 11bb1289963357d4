#include "app/profile_import.h"

#include "app/app_context.h"
#include "app/profile_checks.h"
#include "folderzip/folderzip_persistence.h"
#include "folderzip/folderzip_task.h"
#include "ini/ini_values.h"
#include "lang/language.h"
#include "scripts/script_persistence.h"
#include "settings/save_settings.h"
#include "sync/sync_persistence.h"
#include "sync/sync_task.h"
#include "util/stamp_uid.h"
#include "zip/zip_persistence.h"
#include "zip/zip_task.h"

#include <QHash>
#include <QSet>

#include <exception>

namespace {

using TRefusal = std::optional<TImportRefusal>;

// A profile made from the file, with the UID the file gave it.
struct TMadeProfile {
    QString FileUID;
    TLumo_BackupProfile* Profile;
};

// The profile list together with the UIDs this import has given out so far.
class TImportUIDs final : public IProfileUIDs {
public:
    explicit TImportUIDs(const TAppContext& context) : fContext(context) {}
    bool IsUIDUnique(const QString& uid) const override { return fContext.IsUIDUnique(uid) && !fGiven.contains(uid); }
    void Give(const QString& uid) { fGiven.insert(uid); }

private:
    const TAppContext& fContext;
    QSet<QString> fGiven;
};

QString InSection(const QString& what, const QString& section) {
    return QStringLiteral("%1 ([%2])").arg(what, section);
}

// Where the field of a failed check lies in the file.
QString FieldInFile(const QString& listSection, const QString& uid, const TCheckFailure& failure) {
    const QString settings = ProfileSettingsSection(uid);
    switch (failure.Field) {
    case TProfileField::Title: return QStringLiteral("title (%1 in [%2])").arg(uid, listSection);
    case TProfileField::SyncPairs:
        if (failure.Row < 0)
            return InSection(QStringLiteral("folder pairs"), uid);
        return QStringLiteral("folder pair %1 (f1_%1, f2_%1 in [%2])").arg(failure.Row + 1).arg(uid);
    case TProfileField::ZipFolder: return InSection(QStringLiteral("Folder"), settings);
    case TProfileField::ZipFilename: return InSection(QStringLiteral("Filename"), settings);
    case TProfileField::ZipElements:
        if (failure.Row < 0)
            return InSection(QStringLiteral("elements"), uid);
        return QStringLiteral("element %1 (f_%1 in [%2])").arg(failure.Row + 1).arg(uid);
    case TProfileField::FolderZipSource: return InSection(QStringLiteral("FolderZip"), settings);
    case TProfileField::FolderZipStorage: return InSection(QStringLiteral("SaveTo"), settings);
    }
    return {};
}

TRefusal Refused(const QString& listSection, const QString& uid, const std::optional<TCheckFailure>& failure) {
    if (!failure)
        return std::nullopt;
    return TImportRefusal{uid, FieldInFile(listSection, uid, *failure), LngText(failure->Text)};
}

// A profile read from the file as its kind's loader reads it, then the
// editor's checks and the ranges of its numbers.
template <typename Settings>
TRefusal CheckProfile(const IniDocument& file, const QString& uid, const TProfileKindInfo& kind,
                      Settings (*read)(const IniDocument&, const QString&),
                      std::optional<TCheckFailure> (*check)(const Settings&),
                      std::optional<QString> (*numbers)(const IniDocument&, const QString&, const Settings&)) {
    const Settings settings = read(file, uid);
    if (TRefusal refusal = Refused(kind.ListSection, uid, check(settings)))
        return refusal;
    if (const std::optional<QString> key = numbers(file, uid, settings))
        return TImportRefusal{uid, InSection(*key, ProfileSettingsSection(uid)),
                              LngText(Lng::lib_lng_Dlg_Text_InvalidValue)};
    return std::nullopt;
}

TRefusal CheckSyncProfile(const IniDocument& file, const QString& uid) {
    return CheckProfile<TSyncSettings>(file, uid, SyncProfileKind(), &ReadSyncSettings, &CheckSyncSettings,
                                       &SyncNumberOutOfRange);
}

TRefusal CheckZipProfile(const IniDocument& file, const QString& uid) {
    return CheckProfile<TZip_Settings>(file, uid, ZipProfileKind(), &ReadZipSettings, &CheckZipSettings,
                                       &ZipNumberOutOfRange);
}

TRefusal CheckFolderZipProfile(const IniDocument& file, const QString& uid) {
    return CheckProfile<TFolderZip_Settings>(file, uid, FolderZipProfileKind(), &ReadFolderZipSettings,
                                             &CheckFolderZipSettings, &FolderZipNumberOutOfRange);
}

// Makes the profiles of one kind through the kind's own loader, each under
// the UID given to it; the loader reads the file's sections by the file's UID.
template <typename Task>
void LoadRenamed(void (*load)(const IniDocument&, const TProfileMaker<Task>&), TAppContext& context,
                 const IniDocument& file, const QHash<QString, QString>& newUIDs, std::vector<TMadeProfile>& made) {
    QSet<QString> loaded;
    const TProfileMaker<Task> maker{
        [&newUIDs, &loaded](const QString& uid) { return newUIDs.contains(uid) && !loaded.contains(uid); },
        [&](const QString& uid) -> Task& {
            loaded.insert(uid);
            Task& task = Task::Create(context, newUIDs.value(uid));
            made.push_back({uid, task.Profile()});
            return task;
        }};
    load(file, maker);
}

// What the import needs of each kind: how the file holds it, the checks and the loader.
struct TImportKind {
    const TProfileKindInfo& (*Info)();
    TRefusal (*Check)(const IniDocument& file, const QString& uid);
    void (*Load)(TAppContext& context, const IniDocument& file, const QHash<QString, QString>& newUIDs,
                 std::vector<TMadeProfile>& made);
};

const TImportKind kKinds[] = {
    {&SyncProfileKind, &CheckSyncProfile,
     [](TAppContext& c, const IniDocument& f, const QHash<QString, QString>& u, std::vector<TMadeProfile>& m) {
         LoadRenamed<TLumo_Sync>(&LoadSync, c, f, u, m);
     }},
    {&ZipProfileKind, &CheckZipProfile,
     [](TAppContext& c, const IniDocument& f, const QHash<QString, QString>& u, std::vector<TMadeProfile>& m) {
         LoadRenamed<TLumo_Zip>(&LoadZip, c, f, u, m);
     }},
    {&FolderZipProfileKind, &CheckFolderZipProfile,
     [](TAppContext& c, const IniDocument& f, const QHash<QString, QString>& u, std::vector<TMadeProfile>& m) {
         LoadRenamed<TLumo_FolderZip>(&LoadFolderZip, c, f, u, m);
     }},
};

struct TFoundProfile {
    const TImportKind* Kind;
    QString FileUID;
};

// The profiles the file's list sections name, kind after kind, each once.
std::vector<TFoundProfile> FindProfiles(const IniDocument& file) {
    std::vector<TFoundProfile> found;
    for (const TImportKind& kind : kKinds) {
        QSet<QString> seen;
        for (const QString& uid : file.Keys(kind.Info().ListSection)) {
            // A fixed section's name is never a profile, as at loading.
            if (uid.trimmed().isEmpty() || IsFixedSectionName(uid) || seen.contains(uid.toLower()))
                continue;
            seen.insert(uid.toLower());
            found.push_back({&kind, uid});
        }
    }
    return found;
}

TRefusal CheckAll(const std::vector<TFoundProfile>& found, const IniDocument& file) {
    for (const TFoundProfile& profile : found) {
        try {
            if (TRefusal refusal = profile.Kind->Check(file, profile.FileUID))
                return refusal;
        } catch (const std::exception& e) {
            // A time stamp that names no date: the loader would stop there.
            return TImportRefusal{profile.FileUID, QStringLiteral("a time stamp"),
                                  LngText(Lng::lib_lng_Dlg_Text_InvalidValue) + QStringLiteral(" ") +
                                      QString::fromUtf8(e.what())};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<TImportRefusal> CheckImportFile(const IniDocument& file) {
    const std::vector<TFoundProfile> found = FindProfiles(file);
    if (found.empty())
        return TImportRefusal{{}, {}, QStringLiteral("the file holds no profile")};
    return CheckAll(found, file);
}

TImportResult ImportProfiles(TAppContext& context, const IniDocument& file) {
    TImportResult result;
    if ((result.Refusal = CheckImportFile(file)))
        return result;
    const std::vector<TFoundProfile> found = FindProfiles(file);

    // Each kind's file UIDs and the UIDs they get.
    TImportUIDs uids(context);
    QHash<const TImportKind*, QHash<QString, QString>> newUIDs;
    for (const TFoundProfile& profile : found) {
        const QString& prefix = profile.Kind->Info().UIDPrefix;
        QString uid = profile.FileUID;
        if (!IsStampUID(uid, prefix) || !uids.IsUIDUnique(uid))
            uid = MakeProfileUID(uids, prefix);
        uids.Give(uid);
        newUIDs[profile.Kind].insert(profile.FileUID, uid);
    }

    std::vector<TMadeProfile> made;
    for (const TImportKind& kind : kKinds)
        if (newUIDs.contains(&kind))
            kind.Load(context, file, newUIDs.value(&kind), made);
    if (made.size() != found.size()) {
        // The checks read the file as the loaders do, so this is not expected;
        // should a loader stop all the same, nothing of the file stays.
        for (const TMadeProfile& profile : made)
            context.TakeProfile(*profile.Profile);
        result.Refusal = TImportRefusal{{}, {}, QStringLiteral("the file could not be read as a whole")};
        return result;
    }

    for (const TMadeProfile& profile : made) {
        TLumo_ScriptList before, after;
        try {
            ReadProfileScripts(file, profile.FileUID, before, after);
        } catch (const std::exception&) {
            // Script lists that cannot be read are left empty, as at loading.
            before.clear();
            after.clear();
        }
        profile.Profile->SetScriptLists(before, after, false);
        context.Saver().AddNewTask(TSaveSetType::stFullProfile, profile.Profile->UID());
        profile.Profile->SetFullValues();
        profile.Profile->RepaintNode();
        result.Added.push_back({profile.FileUID, profile.Profile->UID()});
    }
    context.Saver().AddNewTask(TSaveSetType::stListPos);
    return result;
}
