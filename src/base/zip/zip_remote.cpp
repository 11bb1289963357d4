/*
 * Stages archives in a local folder, stores them at a remote place, then picks the older remote
 * archives to delete. TRemoteArchivePlace::Prepare parses the place, opens the store, removes
 * leftovers, lists it and recreates an empty staging folder; RoomForStaging, Upload and Remove
 * rely on that. Upload keeps the listing current for RotateRemoteVersions, and StagingSizeBound
 * estimates the space staging needs.
 */
#include "zip/zip_remote.h"

#include "lang/language.h"
#include "os/file_ops.h"
#include "remote/remote_text.h"
#include "settings/save_settings.h"
#include "util/native_path.h"
#include "util/os_error_text.h"
#include "util/text_format.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

// Per entry: local header, central directory record, data descriptor and Zip64 extras.
constexpr qint64 kEntryOverhead = 256;
// Allowance for the end records; with kEntryOverhead it pads StagingSizeBound above the data size.
constexpr qint64 kArchiveOverhead = 64 * 1024;

std::filesystem::path PathOf(const QString& path)
{
    // Passed as a u8string so characters outside the local narrow encoding reach std::filesystem
    // intact.
    const QByteArray utf8 = path.toUtf8();
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()), static_cast<std::size_t>(utf8.size())));
}

} // namespace

QString RemoteStagingRoot(const TSaveSettings& saver)
{
    return saver.DataFolder() + QStringLiteral("staging");
}

QString TemplateLiteralPrefix(const QString& nameTemplate)
{
    // Example: "Backup %d" gives "Backup", a template with no % gives all of it trimmed, and
    // "dir/x %d" gives empty because the literal holds a slash.
    const qsizetype placeholder = nameTemplate.indexOf(u'%');
    const QString literal = (placeholder < 0 ? nameTemplate : nameTemplate.left(placeholder)).trimmed();
    return literal.contains(u'/') || literal.contains(u'\\') ? QString() : literal;
}

TRemoteArchivePlace::TRemoteArchivePlace(const QString& folderText, const QString& stagingRoot, const QString& uid,
                                         const TS3Access& s3, const TRemoteOptions& options,
                                         const std::atomic<bool>& stop)
    : fFolderText(folderText.trimmed()), fS3(s3), fOptions(options), fStop(stop)
{
    // Always ends in a slash so file names append directly; ClearStaging chops it off. Root R and
    // uid U give R/U/.
    fStaging = QDir::cleanPath(stagingRoot + u'/' + uid) + u'/';
}

TRemoteArchivePlace::~TRemoteArchivePlace()
{
    // Staging is emptied whenever the place goes away; a fault met then is dropped.
    ClearStaging();
}

QString TRemoteArchivePlace::ClearStaging() const
{
    // A link planted as the staging folder or its root is refused whole:
    // nothing it points to is emptied or written into.
    const QString folder = fStaging.chopped(1);
    // The staging root and the uid folder are both checked; a link at either stops removal.
    for (const QString& path : {QFileInfo(folder).path(), folder})
        if (QFileInfo(path).isSymLink())
            return QDir::toNativeSeparators(path) + QStringLiteral(": a symbolic link, not a folder");
    if (!QFileInfo::exists(folder))
        return {};
    const os::Status removed = os::RemoveTree(PathToNative(folder));
    return removed.ok() ? QString() : OsErrorText(removed.error());
}

bool TRemoteArchivePlace::Failed(const TRemoteResult& result, TLumo_Error& error, QStringList& details) const
{
    // Returns false in every case so callers can return it directly; a stop sets only the cancel
    // error and adds no detail.
    if (result.Status == TRemoteStatus::rsStopped) {
        error = TLumo_Error::feCanceledByUser;
        return false;
    }
    error = TLumo_Error::feRemoteStore;
    details << RemoteFailureText(result, fFolderText);
    return false;
}

bool TRemoteArchivePlace::Prepare(const std::optional<QString>& leftoverPrefix, TLumo_Error& error,
                                  QStringList& details)
{
    QString reason;
    const auto place = ParseRemotePlace(fFolderText, &reason);
    if (!place)
        return Failed(TRemoteResult::Failure(TRemoteStatus::rsBadPlace, reason), error, details);
    fPlace = *place;
    // An S3 place without its keyring secret fails before any connection is tried.
    if (fPlace.Kind == TRemoteKind::rkS3 && fS3.SecretUnread()) {
        error = TLumo_Error::feRemoteStore;
        details << LngText(Lng::lng_SetF_txtS3SecretKeyringUnread);
        return false;
    }
    // SFTP uses the user's SSH keys and takes nothing of these.
    fStore = MakeRemoteStore(fPlace, fS3.Credentials(), fOptions, fStop);
    TRemoteResult result = fStore->Open();
    // Each step runs only if the previous one succeeded; leftovers go before listing so the
    // listing omits them.
    if (result.Ok() && leftoverPrefix)
        result = fStore->RemoveLeftovers(*leftoverPrefix);
    if (result.Ok())
        result = fStore->List(fListing);
    if (!result.Ok())
        return Failed(result, error, details);
    for (const TRemoteObject& object : std::as_const(fListing))
        fNames.insert(object.Name);
    // A staging folder left by a killed run holds nothing worth keeping.
    if (const QString fault = ClearStaging(); !fault.isEmpty()) {
        error = TLumo_Error::feFolderCreate;
        details << fault;
        return false;
    }
    if (!QDir().mkpath(fStaging)) {
        error = TLumo_Error::feFolderCreate;
        details << fStaging;
        return false;
    }
    return true;
}

bool TRemoteArchivePlace::RoomForStaging(qint64 bytes, TLumo_Error& error, QStringList& details) const
{
    std::error_code failed;
    const std::filesystem::space_info space = std::filesystem::space(PathOf(fStaging), failed);
    if (failed)
        return true; // the writer reports a full disk itself
    // available is unsigned, so it is clamped to INT64_MAX before the signed compare with bytes.
    const auto free = static_cast<qint64>(std::min<std::uintmax_t>(space.available, INT64_MAX));
    if (free >= bytes)
        return true;
    error = TLumo_Error::feRemoteStore;
    details << FillPlaceholders(LngText(Lng::lng_Global_RemoteStagingSpace), QLatin1StringView("%s"),
                                {QDir::toNativeSeparators(fStaging), SizeToText(bytes), SizeToText(free)});
    return false;
}

bool TRemoteArchivePlace::Upload(const QString& localFile, const QString& name, const TRemoteProgress& progress,
                                 TLumo_Error& error, QStringList& details)
{
    const TRemoteResult result = fStore->Upload(localFile, name, progress);
    if (!result.Ok())
        return Failed(result, error, details);
    // A new name joins the listing with the local size and current UTC time, so rotation sees it
    // without listing again; a name already listed keeps its earlier entry.
    if (!fNames.contains(name)) {
        fNames.insert(name);
        fListing.append(TRemoteObject{name, QFileInfo(localFile).size(), QDateTime::currentDateTimeUtc()});
    }
    return true;
}

bool TRemoteArchivePlace::Remove(const QString& name, QStringList& details)
{
    const TRemoteResult result = fStore->Remove(name);
    // An object already gone counts as removed.
    if (result.Ok() || result.Status == TRemoteStatus::rsNotFound)
        return true;
    details << RemoteFailureText(result, fFolderText);
    return false;
}

TRemoteRotation RotateRemoteVersions(const QStringList& recordedFiles, const QString& placeText, const QString& added,
                                     const QList<TRemoteObject>& listing, TZipVersion type, int value,
                                     const QDateTime& nowUtc)
{
    TRemoteRotation rotation;
    std::map<QString, QDateTime> times;
    for (const TRemoteObject& object : listing)
        times[object.Name] = object.Modified;
    // The profile's own archives at this place that the server still holds,
    // the newest last; the one just stored is the newest whatever the clocks say.
    std::vector<std::pair<QDateTime, QString>> own;
    QSet<QString> seen;
    for (const QString& file : recordedFiles) {
        if (!file.startsWith(placeText))
            continue;
        const QString name = file.mid(placeText.size());
        // The archive just stored and any name recorded twice are skipped, so each name counts
        // once.
        if (name == added || seen.contains(name))
            continue;
        seen.insert(name);
        const auto found = times.find(name);
        // A recorded file the server no longer lists only loses its record; nothing is removed.
        if (found == times.end())
            rotation.DropVersions.insert(file);
        else
            own.emplace_back(found->second, name);
    }
    // Oldest first; stable, so equal times keep recorded order.
    std::stable_sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QString> dropped;
    if (type == TZipVersion::zvItems) {
        // The archive just stored counts as one of value, so value - 1 older ones stay. Example:
        // value 3 with four older archives gives surplus 2, dropping the two oldest; a negative
        // surplus drops none.
        const auto keepOld = static_cast<std::ptrdiff_t>(std::max(0, value - 1));
        const auto surplus = static_cast<std::ptrdiff_t>(own.size()) - keepOld;
        for (std::ptrdiff_t i = 0; i < surplus; ++i)
            dropped.push_back(own[static_cast<std::size_t>(i)].second);
    } else if (type == TZipVersion::zvDates) {
        // Example: value 7 drops archives modified more than seven days before nowUtc; any other
        // type drops only records whose files are gone.
        const QDateTime cutOff = nowUtc.addSecs(-static_cast<qint64>(value) * 24 * 3600);
        for (const auto& [time, name] : own)
            if (time < cutOff)
                dropped.push_back(name);
    }
    for (const QString& name : dropped) {
        // Removed from the server and dropped from the records under its full recorded name.
        rotation.RemoveObjects << name;
        rotation.DropVersions.insert(placeText + name);
    }
    return rotation;
}

qint64 StagingSizeBound(std::uint64_t entries, std::uint64_t bytes)
{
    // Summed in double so large counts cannot overflow, then clamped. Example: 10 entries and
    // 1,000,000 bytes give 1,000,000 + 2,560 + 65,536 = 1,068,096.
    const auto bound = static_cast<double>(bytes) + static_cast<double>(entries) * kEntryOverhead + kArchiveOverhead;
    return bound >= static_cast<double>(INT64_MAX) ? INT64_MAX : static_cast<qint64>(bound);
}
