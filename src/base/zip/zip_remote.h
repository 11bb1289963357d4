#pragma once

#include "profiles/enums.h"
#include "remote/remote_store.h"
#include "zip/zip_settings.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class TSaveSettings;

// Where off-site runs stage their archives: a folder of the data folder.
QString RemoteStagingRoot(const TSaveSettings& saver);

// The literal start of a file-name template, which every archive it names
// begins with (empty when the template begins with a placeholder or names a
// subfolder): leftovers of killed uploads are looked for under it.
QString TemplateLiteralPrefix(const QString& nameTemplate);

// The off-site side of an archive run whose folder is an s3:// or sftp://
// place: the archive is written and read back in a staging folder under the
// data folder as on a local disk, then uploaded whole; the server's own
// listing says which names are taken and which versions exist.
class TRemoteArchivePlace {
public:
    // stagingRoot: the folder below which each profile gets its staging folder;
    // s3: the profile's credentials for an s3:// place.
    TRemoteArchivePlace(const QString& folderText, const QString& stagingRoot, const QString& uid,
                        const TS3Access& s3, const TRemoteOptions& options, const std::atomic<bool>& stop);
    // Removes the staging folder with whatever is left in it.
    ~TRemoteArchivePlace();
    TRemoteArchivePlace(const TRemoteArchivePlace&) = delete;
    TRemoteArchivePlace& operator=(const TRemoteArchivePlace&) = delete;

    // Reads the place, reaches the server, lists the place, removes what
    // killed uploads of names beginning with leftoverPrefix left behind (none
    // without a prefix; every one for an empty prefix, where the place is the
    // profile's alone) and makes an empty staging folder. On failure sets
    // error and adds the reason to details.
    bool Prepare(const std::optional<QString>& leftoverPrefix, TLumo_Error& error, QStringList& details);

    // Ends with the path separator.
    const QString& StagingFolder() const { return fStaging; }
    const QList<TRemoteObject>& Listing() const { return fListing; }
    bool Listed(const QString& name) const { return fNames.contains(name); }
    // The place as the profile names it, canonical; version records hold it + name.
    QString PlaceText() const { return fPlace.Text(); }

    // Checks that the staging folder's volume holds `bytes` more.
    bool RoomForStaging(qint64 bytes, TLumo_Error& error, QStringList& details) const;
    // Uploads a finished, read-back archive under name; the previous object
    // of that name stays until the new one is complete.
    bool Upload(const QString& localFile, const QString& name, const TRemoteProgress& progress, TLumo_Error& error,
                QStringList& details);
    // Removes one object; a missing one counts as removed.
    bool Remove(const QString& name, QStringList& details);

private:
    // Removes the staging folder with what it holds, links inside removed and
    // never followed; refuses a staging folder or root that is a link. The
    // reason when it failed.
    QString ClearStaging() const;
    bool Failed(const TRemoteResult& result, TLumo_Error& error, QStringList& details) const;

    QString fFolderText;
    QString fStaging;
    TS3Access fS3;
    TRemoteOptions fOptions;
    const std::atomic<bool>& fStop;
    TRemotePlace fPlace;
    std::unique_ptr<TRemoteStore> fStore;
    QList<TRemoteObject> fListing;
    QSet<QString> fNames;
};

// The profile's recorded version files (full texts: place + name) that a
// run leaves the version list without, and the objects it removes from the
// server: recorded versions at this place that the listing no longer holds,
// and those beyond the count or older than the days the profile keeps,
// judged by the server's own times. Only names the profile recorded (and
// the one just stored, `added`) are ever counted or removed.
struct TRemoteRotation {
    QStringList RemoveObjects;  // names at the place
    QSet<QString> DropVersions; // version file texts
};
TRemoteRotation RotateRemoteVersions(const QStringList& recordedFiles, const QString& placeText, const QString& added,
                                     const QList<TRemoteObject>& listing, TZipVersion type, int value,
                                     const QDateTime& nowUtc);

// How many bytes an archive of these entries holding these bytes of files
// takes at most: stored entries add only their headers.
qint64 StagingSizeBound(std::uint64_t entries, std::uint64_t bytes);
