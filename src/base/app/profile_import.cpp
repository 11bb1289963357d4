#include "app/profile_import.h"

#include "app/app_context.h"
#include "app/profile_checks.h"
#include "app/profile_settings_commands.h"
#include "folderzip/folderzip_persistence.h"
#include "ini/ini_values.h"
#include "lang/language.h"
#include "profiles/backup_profile.h"
#include "scripts/script_persistence.h"
#include "settings/save_settings.h"
#include "sync/sync_persistence.h"
#include "util/stamp_uid.h"
#include "zip/zip_persistence.h"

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
    case TProfileField::S3Endpoint: return InSection(QStringLiteral("S3Endpoint"), settings);
    case TProfileField::S3AccessKey: return InSection(QStringLiteral("S3AccessKey"), settings);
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

// What the import needs of each kind: how the file holds it, the checks and
// the reader of its settings record.
struct TImportKind {
    const TProfileKindInfo& (*Info)();
    TRefusal (*Check)(const IniDocument& file, const QString& uid);
    TProfileSettings (*Read)(const IniDocument& file, const QString& uid);
};

const TImportKind kKinds[] = {
    {&SyncProfileKind, &CheckSyncProfile,
     [](const IniDocument& f, const QString& uid) -> TProfileSettings { return ReadSyncSettings(f, uid); }},
    {&ZipProfileKind, &CheckZipProfile,
     [](const IniDocument& f, const QString& uid) -> TProfileSettings { return ReadZipSettings(f, uid); }},
    {&FolderZipProfileKind, &CheckFolderZipProfile,
     [](const IniDocument& f, const QString& uid) -> TProfileSettings { return ReadFolderZipSettings(f, uid); }},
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

    // Each profile's settings record, under the UID it gets; the records are
    // read as loading reads them, last run and stored versions included.
    TImportUIDs uids(context);
    std::vector<TProfileApply> requests;
    try {
        for (const TFoundProfile& profile : found) {
            const QString& prefix = profile.Kind->Info().UIDPrefix;
            QString uid = profile.FileUID;
            if (!IsStampUID(uid, prefix) || !uids.IsUIDUnique(uid))
                uid = MakeProfileUID(uids, prefix);
            uids.Give(uid);
            requests.push_back({uid, true, profile.Kind->Read(file, profile.FileUID)});
        }
    } catch (const std::exception&) {
        // The checks read the file as this does, so this is not expected.
        result.Refusal = TImportRefusal{{}, {}, QStringLiteral("the file could not be read as a whole")};
        return result;
    }
    const TApplyOutcome outcome = ApplyProfileSettings(context, requests);
    if (!outcome.Applied()) {
        // The checks above are the same, so this is not expected either;
        // should the apply stop all the same, nothing of the file stays, not
        // even a password already moved into the keyring.
        for (const QString& uid : outcome.UIDs)
            if (TLumo_BackupProfile* made = context.FindProfileByUID(uid)) {
                ForgetProfileSecrets(context.Keyring(), uid);
                context.TakeProfile(*made);
            }
        const TFoundProfile& profile = found.at(outcome.Index);
        result.Refusal = TImportRefusal{profile.FileUID, {}, QStringLiteral("the profile could not be added")};
        return result;
    }

    std::vector<TMadeProfile> made;
    for (std::size_t i = 0; i < found.size(); ++i)
        made.push_back({found[i].FileUID, context.FindProfileByUID(outcome.UIDs.at(static_cast<qsizetype>(i)))});
    for (const TMadeProfile& profile : made) {
        TLumo_ScriptList before, after;
        try {
            ReadProfileScripts(file, profile.FileUID, before, after);
        } catch (const std::exception&) {
            // Script lists that cannot be read are left empty, as at loading.
            before.clear();
            after.clear();
        }
        // The full save the apply posted has not run yet; it writes these too.
        profile.Profile->SetScriptLists(before, after, false);
        profile.Profile->SetFullValues();
        profile.Profile->RepaintNode();
        result.Added.push_back({profile.FileUID, profile.Profile->UID()});
    }
    return result;
}
