// The off-site steps of an archive backup run: the place opened before
// anything is written, the read-back archive uploaded from the staging folder,
// and the versions at the place rotated from the server's listing.

#include "lang/language.h"
#include "remote/remote_store.h"
#include "settings/save_settings.h"
#include "util/text_format.h"
#include "zip/zip_remote.h"
#include "zip/zip_task.h"
#include "zip/zip_thread.h"

#include <QFileInfo>

#include <algorithm>

std::unique_ptr<TRemoteArchivePlace> TZipThread::OpenRemotePlace(TRunOutcome& outcome)
{
    auto remote = std::make_unique<TRemoteArchivePlace>(fSettings.Folder, fSettings.StagingRoot, fSettings.UID,
                                                        fSettings.S3, fSettings.RemoteOptions, fZipThread.fAbortZip);
    // An empty literal prefix is passed as no prefix, so Prepare removes no leftovers at all; an
    // empty prefix would instead make it remove every leftover, as if the place were the profile's
    // alone.
    const QString prefix = TemplateLiteralPrefix(fSettings.Filename);
    // With no staging root the short-circuit skips Prepare, so the server is never reached and the
    // run fails as a remote-store error.
    if (fSettings.StagingRoot.isEmpty() ||
        !remote->Prepare(prefix.isEmpty() ? std::nullopt : std::optional<QString>(prefix), outcome.Error,
                         outcome.Details)) {
        // Prepare may fail without choosing an error; a remote-store error is filled in then, and
        // an error it did set is kept.
        if (outcome.Error == TLumo_Error::feNone)
            outcome.Error = TLumo_Error::feRemoteStore;
        return nullptr;
    }
    // Marks the run as off-site, so CommitSuccess rotates versions with DropVersions and
    // RemoteDropped instead of FVUpdate.
    outcome.Remote = true;
    return remote;
}

void TZipThread::UploadArchive(TRemoteArchivePlace& remote, TRunOutcome& outcome)
{
    // The staged path is the staging folder plus the object name, so cutting off the folder's
    // length leaves the name: "/data/stage/" and "/data/stage/b1.zip" give "b1.zip".
    const QString name = outcome.Target.mid(remote.StagingFolder().size());
    const QString staged = outcome.Target;
    // PlaceArchive set Placed for the staged copy; it turns true again only after the upload, so a
    // failed upload skips CommitSuccess.
    outcome.Placed = false;
    ShowOperation(TLumo_Operation::fsUpload, true);
    fProgressPacer.Reset();
    const bool sent = remote.Upload(
        staged, name,
        [this](qint64 done, qint64 total) {
            Meter().SetPart({0, 1, done, total});
            bool cancel = false;
            // The cancel flag is dropped here, and a total of 0 shows as 100%.
            OnProgress(total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total) : 100.0, cancel);
        },
        outcome.Error, outcome.Details);
    // The staged copy is removed whether or not the upload worked.
    QFile::remove(staged);
    if (!sent)
        return;
    outcome.Placed = true;
    // From here the target names the object at the place, which is the text the version list
    // records.
    outcome.Target = remote.PlaceText() + name;
    if (fSettings.FVType == TZipVersion::zvNone)
        return;
    const TRemoteRotation rotation =
        RotateRemoteVersions(fSettings.VersionFiles, remote.PlaceText(), name, remote.Listing(), fSettings.FVType,
                             fSettings.FVValue, QDateTime::currentDateTimeUtc());
    // Full version texts (place plus name) of objects the server kept, so their versions are not
    // dropped below.
    QStringList kept;
    for (const QString& object : rotation.RemoveObjects)
        if (!remote.Remove(object, outcome.Details))
            kept << remote.PlaceText() + object;
    // A version the server would not let go stays recorded, to be tried again.
    for (const QString& file : rotation.DropVersions)
        if (!kept.contains(file))
            outcome.RemoteDropped << file;
}

void TLumo_Zip::DropVersions(const QStringList& files, TSaveSettings* saver)
{
    std::erase_if(fFileVersionList, [&](const TFileVersion& version) { return files.contains(version.Filename); });
    if (saver)
        saver->AddNewTask(TSaveSetType::stZipFileversion, fUID);
}
