#include "app/profile_checks.h"

#include "folderzip/folderzip_persistence.h"
#include "ini/ini_values.h"
#include "remote/remote_store.h"
#include "sync/sync_persistence.h"
#include "util/path_compare.h"
#include "util/path_rule.h"
#include "zip/zip_names.h"
#include "zip/zip_persistence.h"

#include <vector>

namespace {

// The text a check shows for a path that breaks the path rule. A control
// character counts wherever it stands (a run would take the path as written);
// blanks around the path aside, it must be absolute.
std::optional<Lng> PathRefusal(const QString& path, Lng otherwise) {
    if (PathFault(path, false) == TPathFault::pfControl)
        return Lng::lng_Global_PathControlCharacter;
    if (PathFault(path.trimmed()) != TPathFault::pfNone)
        return otherwise;
    return std::nullopt;
}

std::optional<TCheckFailure> FolderFailure(const QString& folder, TProfileField field, int row = -1) {
    if (const std::optional<Lng> text = PathRefusal(folder, Lng::lib_lng_Dlg_Text_InvalidFolder))
        return TCheckFailure{*text, field, row};
    return std::nullopt;
}

// Where archives go: a local folder, or an off-site place that reads whole.
std::optional<TCheckFailure> ArchiveFolderFailure(const QString& folder, TProfileField field) {
    if (IsRemotePlaceText(folder)) {
        if (!ParseRemotePlace(folder))
            return TCheckFailure{Lng::lng_Global_InvalidRemotePlace, field};
        return std::nullopt;
    }
    return FolderFailure(folder, field);
}

// The access to an s3:// place, for the folder that names it.
std::optional<TCheckFailure> S3Failure(const QString& folder, const TS3Settings& s) {
    switch (S3SettingsFault(folder, s)) {
    case TS3Fault::sfNone: return std::nullopt;
    case TS3Fault::sfEndpoint: return TCheckFailure{Lng::lng_SetF_txtInvalidS3Endpoint, TProfileField::S3Endpoint};
    case TS3Fault::sfAccessKey: return TCheckFailure{Lng::lng_SetF_txtNoS3AccessKey, TProfileField::S3AccessKey};
    }
    return std::nullopt;
}

// A number of a settings section and its range, as the kind's reader keeps it.
template <typename Settings>
struct TNumberKey {
    QString Key;
    int Settings::*Member;
};

// The first key whose text is no number, a number past int, or one outside
// its range: the loader would quietly put the default in its place.
template <typename Settings>
std::optional<QString> NumberOutOfRange(const IniDocument& file, const QString& uid, const Settings& settings,
                                        int (*clamped)(int Settings::*, int),
                                        std::initializer_list<TNumberKey<Settings>> numbers) {
    const QString section = ProfileSettingsSection(uid);
    for (const TNumberKey<Settings>& number : numbers) {
        const int value = settings.*number.Member;
        qint64 written = 0;
        const bool read = !file.HasKey(section, number.Key) ||
                          (ParseIniInteger(file.Value(section, number.Key), written) && written == value);
        if (!read || clamped(number.Member, value) != value)
            return number.Key;
    }
    return std::nullopt;
}

// The encryption method key, when present, must name one of the two
// methods: the loader would quietly take anything else as the traditional one.
std::optional<QString> EncryptionOutOfRange(const IniDocument& file, const QString& uid) {
    const QString key = QStringLiteral("EncryptionMethod");
    const QString section = ProfileSettingsSection(uid);
    if (!file.HasKey(section, key))
        return std::nullopt;
    qint64 written = -1;
    if (!ParseIniInteger(file.Value(section, key), written) || (written != 0 && written != 1))
        return key;
    return std::nullopt;
}

} // namespace

bool IsUsableFolder(const QString& path) { return !PathRefusal(path, Lng::lib_lng_Dlg_Text_InvalidFolder); }

std::optional<TCheckFailure> CheckSyncSettings(const TSyncSettings& s) {
    if (s.nTitle.trimmed().isEmpty())
        return TCheckFailure{Lng::lng_Dialog_InvalidTaskTitle, TProfileField::Title};
    const qsizetype pairs = s.nValueList.size() / 2;
    if (pairs == 0)
        return TCheckFailure{Lng::lng_Dialog_SyncNoElements, TProfileField::SyncPairs};
    for (qsizetype i = 0; i < pairs; ++i)
        for (qsizetype k = 0; k < 2; ++k)
            if (auto failure = FolderFailure(s.nValueList.at(2 * i + k), TProfileField::SyncPairs, static_cast<int>(i)))
                return failure;
    // Every source against every storage folder, its own pair included; each
    // folder's place is made once.
    std::vector<TFolderPlace> sources, storages;
    for (qsizetype i = 0; i < pairs; ++i) {
        sources.emplace_back(s.nValueList.at(2 * i).trimmed());
        storages.emplace_back(s.nValueList.at(2 * i + 1).trimmed());
    }
    for (qsizetype i = 0; i < pairs; ++i)
        for (qsizetype j = 0; j < pairs; ++j)
            if (PlacesOverlap(sources[i], storages[j]))
                return TCheckFailure{Lng::lng_Dialog_FolderExistsOrNested, TProfileField::SyncPairs,
                                     static_cast<int>(j)};
    return std::nullopt;
}

std::optional<TCheckFailure> CheckZipSettings(const TZip_Settings& s) {
    if (s.nTitle.trimmed().isEmpty())
        return TCheckFailure{Lng::lng_Dialog_InvalidTaskTitle, TProfileField::Title};
    if (auto failure = ArchiveFolderFailure(s.nFolder, TProfileField::ZipFolder))
        return failure;
    if (auto failure = S3Failure(s.nFolder, s))
        return failure;
    // A template made only of characters a name cannot hold (or of separators)
    // would give an archive without a name.
    if (s.nFilename.trimmed().isEmpty() || ExpandNameTemplate(s.nFilename, QString()).trimmed().isEmpty())
        return TCheckFailure{Lng::lib_lng_Dlg_Text_InvalidFilename, TProfileField::ZipFilename};
    if (PathFault(s.nFilename.trimmed(), false) == TPathFault::pfControl)
        return TCheckFailure{Lng::lng_Global_PathControlCharacter, TProfileField::ZipFilename};
    if (s.nValueList.size() < 2)
        return TCheckFailure{Lng::lng_Dialog_ZipNoElements, TProfileField::ZipElements};
    // Each item: "1" or "0", then its full path.
    for (qsizetype i = 1; i < s.nValueList.size(); i += 2)
        if (const std::optional<Lng> text = PathRefusal(s.nValueList.at(i), Lng::lib_lng_Dlg_Text_InvalidFilename))
            return TCheckFailure{*text, TProfileField::ZipElements, static_cast<int>(i / 2)};
    return std::nullopt;
}

std::optional<TCheckFailure> CheckFolderZipSettings(const TFolderZip_Settings& s) {
    if (s.nTitle.trimmed().isEmpty())
        return TCheckFailure{Lng::lng_Dialog_InvalidTaskTitle, TProfileField::Title};
    if (auto failure = FolderFailure(s.nSourceFolder, TProfileField::FolderZipSource))
        return failure;
    if (auto failure = ArchiveFolderFailure(s.nSaveToFolder, TProfileField::FolderZipStorage))
        return failure;
    if (auto failure = S3Failure(s.nSaveToFolder, s))
        return failure;
    // The same folder on both sides passes: the run itself refuses it.
    if (FolderInside(s.nSaveToFolder.trimmed(), s.nSourceFolder.trimmed()))
        return TCheckFailure{Lng::lng_Dialog_ZipFolderErrorFolder, TProfileField::FolderZipStorage};
    return std::nullopt;
}

std::optional<QString> SyncNumberOutOfRange(const IniDocument& file, const QString& uid, const TSyncSettings& s) {
    using S = TSyncSettings;
    return NumberOutOfRange<S>(file, uid, s, &ClampedSyncSetting,
                               {{QStringLiteral("BigFileSize"), &S::nBigFileSize},
                                {QStringLiteral("MassDeletePercent"), &S::nMassDeleteShare},
                                {QStringLiteral("MassDeleteMinimum"), &S::nMassDeleteMinimum},
                                {QStringLiteral("MassReplacePercent"), &S::nMassReplaceShare}});
}

std::optional<QString> ZipNumberOutOfRange(const IniDocument& file, const QString& uid, const TZip_Settings& s) {
    using S = TZip_Settings;
    const std::optional<QString> key =
        NumberOutOfRange<S>(file, uid, s, &ClampedZipSetting,
                            {{QStringLiteral("Compression"), &S::nCompression},
                             {QStringLiteral("SpanningSizeValue"), &S::nSpanValue},
                             {QStringLiteral("FVValue"), &S::nVersionsValue},
                             {QStringLiteral("FVLastIndex"), &S::nFVLastIndex}});
    return key ? key : EncryptionOutOfRange(file, uid);
}

std::optional<QString> FolderZipNumberOutOfRange(const IniDocument& file, const QString& uid,
                                                 const TFolderZip_Settings& s) {
    using S = TFolderZip_Settings;
    const std::optional<QString> key =
        NumberOutOfRange<S>(file, uid, s, &ClampedFolderZipSetting,
                            {{QStringLiteral("Compression"), &S::nCompression},
                             {QStringLiteral("SpanningSizeValue"), &S::nSpanningSizeValue}});
    return key ? key : EncryptionOutOfRange(file, uid);
}
