/*
 * Checks for updates and fetches them over HTTPS. CheckVersion streams a size-capped descriptor,
 * and CheckDone parses it into the version items, compares versions and shows notices whose link
 * clicks start a download. StartDownload writes the installer into a ".part" file while counting
 * and hashing each chunk; DownloadDone checks it against the descriptor, renames it into place and
 * routes the result by type; InstallDownloaded hashes it again before opening it. FActive lets
 * only one fetch run at a time. FAbortAll stops every later step. fDownloadType, fTargetFile,
 * fPartFile, fReceived and fHash belong to the download in flight.
 */
#include "update/app_update.h"

#include "update/update_descriptor.h"
#include "util/shell_open.h"
#include "util/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSslSocket>
#include <QUrl>

#include <filesystem>
#include <system_error>

namespace {

// The descriptor is asked for with the agent the update server has always seen.
const QByteArray kCheckUserAgent = QByteArrayLiteral("Mozilla/6.0");

// Downloads identify themselves by the executable's file name, unlike the fixed agent used for the
// descriptor.
QByteArray DownloadUserAgent() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
}

// For example, "setup.exe" is written as "setup.exe.part" until it is verified and renamed.
QString PartFileOf(const QString& target) { return target + QStringLiteral(".part"); }

// An empty path is skipped, and a failed removal is ignored; callers check the result themselves
// when it matters.
void RemoveQuietly(const QString& path) {
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace

// An empty result means the installer matches. The checks run in order: a missing size, then the
// byte count, then the hash. The hash is checked only when the descriptor carries one. With FSize
// 1000 and 999 bytes received, the text reads "has 999 bytes instead of 1000".
QString InstallerProblem(const TLumo_UpdateVersion& item, qint64 size, const QByteArray& sha256) {
    if (item.FSize <= 0)
        return QStringLiteral("the descriptor names no size for the installer");
    if (size != item.FSize)
        return QStringLiteral("the installer has %1 bytes instead of %2").arg(size).arg(item.FSize);
    if (!item.FSha256.isEmpty() && sha256 != item.FSha256)
        return QStringLiteral("the installer's SHA-256 differs from the descriptor's");
    return {};
}

// Takes the last suffix of the URL's path, ignoring any query, and keeps it only when it is 1 to
// 10 ASCII letters or digits. ".../a.tar.gz?x=1" gives ".gz", and "a.b-c" gives no suffix.
QString InstallerSuffix(const QString& fileUrl) {
    static const QRegularExpression kPlain(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString suffix = QFileInfo(QUrl(fileUrl).path()).suffix();
    return kPlain.match(suffix).hasMatch() ? QLatin1Char('.') + suffix : QString();
}

// The database, beta and extra-file items start excluded from CompareVersions, so only the
// application item is compared unless FDontUse is cleared later. SslAvailable and OpenInstaller
// are replaceable function members.
TLumo_AppUpdate::TLumo_AppUpdate(IUpdateNotices& notices, QObject* parent)
    : QObject(parent), fNotices(notices), fNetwork(new QNetworkAccessManager(this)) {
    ResetAll();
    FDB.FDontUse = true;
    FBeta.FDontUse = true;
    FExtFile.FDontUse = true;
    CheckNet.StallTimeoutMs = 30000;
    CheckNet.DeadlineMs = 60000;
    DownloadNet.StallTimeoutMs = 60000;
    DownloadNet.DeadlineMs = 0;
    SslAvailable = [] { return QSslSocket::supportsSsl(); };
    OpenInstaller = [](const QString& file) { return OpenWithShell(file); };
}

// A running transfer is stopped and an unfinished ".part" file is deleted, so nothing half-written
// stays in the download folder.
TLumo_AppUpdate::~TLumo_AppUpdate() {
    if (fFetch)
        fFetch->Abort();
    DropPartFile();
}

// utNone gives nullptr, and every caller checks for it before use.
TLumo_UpdateVersion* TLumo_AppUpdate::Item(TLumo_UpdateType nType) {
    switch (nType) {
    case TLumo_UpdateType::utApplication: return &FApp;
    case TLumo_UpdateType::utBeta: return &FBeta;
    case TLumo_UpdateType::utDatabase: return &FDB;
    case TLumo_UpdateType::utExtFile: return &FExtFile;
    case TLumo_UpdateType::utNone: break;
    }
    return nullptr;
}

// For example, FDownloadTo "cache/setup" with a URL ending in "/a.exe" gives "cache/setup.exe".
// With no FDownloadTo the result is empty.
QString TLumo_AppUpdate::DownloadedFile(const TLumo_UpdateVersion& item) {
    if (item.FDownloadTo.isEmpty())
        return {};
    return item.FDownloadTo + InstallerSuffix(item.FFileUrl);
}

std::function<void()> TLumo_AppUpdate::Guarded(std::function<void(TLumo_AppUpdate&)> action) {
    // A notice may outlive the checker (it stays open until clicked).
    return [self = QPointer<TLumo_AppUpdate>(this), action = std::move(action)] {
        // The QPointer turns null once the checker is destroyed, so a late click does nothing.
        if (self)
            action(*self);
    };
}

void TLumo_AppUpdate::Notify(TUpdateNotice notice, std::function<void()> linkClick) {
    notice.LinkClick = std::move(linkClick);
    fNotices.ShowUpdateNotice(notice);
}

void TLumo_AppUpdate::ResetAll() {
    for (TLumo_UpdateVersion* item : {&FApp, &FDB, &FBeta, &FExtFile})
        item->ResetState();
}

// Once FAbortAll is set, CheckVersion, StartDownload and InstallDownloaded return at once, and
// DownloadDone sends no notice.
void TLumo_AppUpdate::AbortAll() {
    FAbortAll = true;
    if (fFetch)
        fFetch->Abort();
    fFetch = nullptr;
    DropPartFile();
    FActive = false;
}

// ---------------------------------------------------------------- check

void TLumo_AppUpdate::CheckVersion(bool nSilence) {
    // The checks run in order: aborted, no SSL, busy, no address. Only the SSL and address
    // failures show a notice, and only when the check is not silent.
    if (FAbortAll)
        return;
    if (!SslAvailable()) {
        if (!nSilence)
            Notify(NoSslNotice());
        return;
    }
    if (FActive)
        return;
    if (FCheckURL.isEmpty()) {
        if (!nSilence)
            Notify(NoAddressNotice());
        return;
    }
    FActive = true;
    ResetAll();
    FCheckVersionError = false;
    fSilent = nSilence;
    fDescriptor.clear();
    fLastError.clear();

    THttpsFetch::TRequest request;
    request.Url = QUrl(FCheckURL);
    request.UserAgent = kCheckUserAgent;
    request.Net = CheckNet;
    // The announced length is rejected early. The sink repeats the limit over the bytes actually
    // received, because a server may announce no length or a wrong one.
    request.CheckLength = [](qint64 length, QString& reason) {
        if (length <= kMaxDescriptorBytes)
            return true;
        reason = QStringLiteral("the descriptor is larger than %1 bytes").arg(kMaxDescriptorBytes);
        return false;
    };
    request.Sink = [this](const QByteArray& chunk, QString& reason) {
        if (fDescriptor.size() + chunk.size() > kMaxDescriptorBytes) {
            reason = QStringLiteral("the descriptor is larger than %1 bytes").arg(kMaxDescriptorBytes);
            return false;
        }
        fDescriptor += chunk;
        return true;
    };
    request.Done = [this](const QString& error) { CheckDone(error); };
    fFetch = THttpsFetch::Start(*fNetwork, std::move(request));
}

// Only the application, beta and database items are filled from the descriptor; the extra file is
// not.
bool TLumo_AppUpdate::TakeDescriptor(QString& error) {
    const TDescriptorTargets targets{&FApp, &FBeta, &FDB};
    if (ParseDescriptor(fDescriptor, targets, error))
        return true;
    // Nothing of a damaged descriptor may be offered for download.
    ResetAll();
    return false;
}

// Items that are unused or excluded keep the FAvalible value that ResetAll gave them.
void TLumo_AppUpdate::CompareVersions() {
    for (TLumo_UpdateVersion* item : {&FApp, &FDB, &FExtFile, &FBeta})
        if (item->FUsed && !item->FDontUse)
            item->FAvalible = IsVersionNewer(item->FVersion, item->FCurrentVersion);
}

void TLumo_AppUpdate::CheckDone(const QString& fetchError) {
    fFetch = nullptr;
    QString error = fetchError;
    if (error.isEmpty())
        TakeDescriptor(error);
    fDescriptor.clear();
    if (!error.isEmpty()) {
        fLastError = error;
        FCheckVersionError = true;
        FActive = false;
        if (!fSilent)
            Notify(CheckErrorNotice(), Guarded([](TLumo_AppUpdate& self) {
                       if (!self.FActive)
                           self.CheckVersion(false);
                   }));
        Finished();
        return;
    }
    CompareVersions();
    FActive = false;
    // One update found is enough to skip the "up to date" notice.
    const bool any = FApp.FAvalible || FBeta.FAvalible || FDB.FAvalible || FExtFile.FAvalible;
    if (any)
        AnnounceUpdates();
    else if (!fSilent)
        Notify(ActualNotice(fShowTime));
    Finished();
}

void TLumo_AppUpdate::Finished() {
    FActive = false;
    if (FOnFinished)
        FOnFinished();
}

// Application, beta and database updates wait for a click. The extra file is downloaded at once,
// and while it runs FActive makes those clicks return without effect.
void TLumo_AppUpdate::AnnounceUpdates() {
    using enum TLumo_UpdateType;
    for (const TLumo_UpdateType type : {utApplication, utBeta, utDatabase}) {
        const TLumo_UpdateVersion& item = *Item(type);
        if (item.FAvalible)
            Notify(NewVersionNotice(type, item),
                   Guarded([type](TLumo_AppUpdate& self) { self.StartDownload(type); }));
    }
    if (FExtFile.FAvalible)
        StartDownload(utExtFile);
}

// ---------------------------------------------------------------- download

void TLumo_AppUpdate::StartDownload(TLumo_UpdateType nType) {
    TLumo_UpdateVersion* item = Item(nType);
    // Each condition here means there is nothing to download, or something else is running, so the
    // call does nothing.
    if (!item || FAbortAll || item->FFileUrl.isEmpty() || item->FDownloadTo.isEmpty() || FActive ||
        !SslAvailable())
        return;
    FActive = true;
    FCheckVersionError = false;
    // The item counts as failed from the start, so an interrupted download never looks successful;
    // only DownloadDone clears the flag.
    item->FDownloadError = true;
    fDownloadType = nType;
    fLastError.clear();

    QString error;
    if (!BeginDownloadFile(*item, error)) {
        // Reported from the event loop, as a failed transfer would be.
        QMetaObject::invokeMethod(this, [this, error] { DownloadDone(error); }, Qt::QueuedConnection);
        return;
    }
    THttpsFetch::TRequest request;
    request.Url = QUrl(item->FFileUrl);
    request.UserAgent = DownloadUserAgent();
    request.Net = DownloadNet;
    const qint64 expected = item->FSize;
    // The announced length must equal the descriptor's size exactly, so a wrong file is refused
    // before its body arrives.
    request.CheckLength = [expected](qint64 length, QString& reason) {
        if (length == expected)
            return true;
        reason = QStringLiteral("the server announces %1 bytes instead of %2").arg(length).arg(expected);
        return false;
    };
    request.Sink = [this](const QByteArray& chunk, QString& reason) { return WriteChunk(chunk, reason); };
    request.Done = [this](const QString& fetchError) { DownloadDone(fetchError); };
    fFetch = THttpsFetch::Start(*fNetwork, std::move(request));
}

bool TLumo_AppUpdate::BeginDownloadFile(TLumo_UpdateVersion& item, QString& error) {
    fTargetFile = DownloadedFile(item);
    fReceived = 0;
    fHash.reset();
    // Nothing could vouch for the file: no need to fetch it.
    if (item.FSize <= 0) {
        error = InstallerProblem(item, 0, {});
        return false;
    }
    const QString folder = QFileInfo(fTargetFile).absolutePath();
    QDir().mkpath(folder);
    RemoveQuietly(fTargetFile);
    RemoveQuietly(PartFileOf(fTargetFile));
    // mkpath's result is not trusted; the folder must exist as a directory afterwards.
    if (!QFileInfo(folder).isDir()) {
        error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    // isSymLink also catches a dangling link, which exists() reports as absent.
    if (QFileInfo(fTargetFile).exists() || QFileInfo(fTargetFile).isSymLink()) {
        error = QStringLiteral("cannot delete the old %1").arg(fTargetFile);
        return false;
    }
    // NewOnly: a name that appeared meanwhile (or a link put there) is never written through.
    fPartFile = std::make_unique<QFile>(PartFileOf(fTargetFile));
    if (!fPartFile->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = QStringLiteral("cannot create %1: %2").arg(fPartFile->fileName(), fPartFile->errorString());
        fPartFile.reset();
        return false;
    }
    return true;
}

bool TLumo_AppUpdate::WriteChunk(const QByteArray& chunk, QString& reason) {
    const TLumo_UpdateVersion* item = Item(fDownloadType);
    if (!fPartFile || !item) {
        reason = QStringLiteral("the download was stopped");
        return false;
    }
    // With FSize 1000 and 900 bytes received, a 200-byte chunk gives 1100, so the transfer is
    // stopped without writing that chunk.
    if (fReceived + chunk.size() > item->FSize) {
        reason = QStringLiteral("the server sends more than the announced %1 bytes").arg(item->FSize);
        return false;
    }
    if (fPartFile->write(chunk) != chunk.size()) {
        reason = QStringLiteral("cannot write %1: %2").arg(fPartFile->fileName(), fPartFile->errorString());
        return false;
    }
    fReceived += chunk.size();
    fHash.addData(chunk);
    return true;
}

// Reads the whole file again and hashes it, unlike DownloadDone, which relies on the running count
// and hash.
bool TLumo_AppUpdate::Verified(const TLumo_UpdateVersion& item, const QString& file, QString& reason) const {
    QFile installer(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!installer.open(QIODevice::ReadOnly) || !hash.addData(&installer)) {
        reason = QStringLiteral("cannot read %1: %2").arg(file, installer.errorString());
        return false;
    }
    reason = InstallerProblem(item, installer.size(), hash.result());
    return reason.isEmpty();
}

void TLumo_AppUpdate::DownloadDone(QString error) {
    fFetch = nullptr;
    TLumo_UpdateVersion* item = Item(fDownloadType);
    const QString part = PartFileOf(fTargetFile);
    if (fPartFile) {
        // Flushing is checked only when the transfer itself succeeded, so the first error found is
        // the one kept.
        if (error.isEmpty() && !fPartFile->flush())
            error = QStringLiteral("cannot write %1: %2").arg(part, fPartFile->errorString());
        fPartFile->close();
        fPartFile.reset();
    }
    // Counted and hashed as it came in: the file is not read again here.
    if (error.isEmpty())
        error = InstallerProblem(*item, fReceived, fHash.result());
    if (error.isEmpty()) {
        std::error_code failed;
        // The rename uses the platform's encoding of both names. On failure, both the part and the
        // target file are removed below.
        std::filesystem::rename(QFile::encodeName(part).toStdString(), QFile::encodeName(fTargetFile).toStdString(),
                                failed);
        if (failed)
            error = QStringLiteral("cannot rename %1: %2").arg(part, QString::fromStdString(failed.message()));
    }
    if (error.isEmpty()) {
        item->FDownloadError = false;
    } else {
        fLastError = error;
        item->FDownloadError = true;
        RemoveQuietly(part);
        RemoveQuietly(fTargetFile);
    }
    FActive = false;
    // FActive is cleared even after an abort, but no notice or callback follows.
    if (FAbortAll)
        return;
    DownloadFinished(fDownloadType);
    Finished();
}

// Called when a download is abandoned; nothing happens when no part file is open.
void TLumo_AppUpdate::DropPartFile() {
    if (!fPartFile)
        return;
    const QString part = fPartFile->fileName();
    fPartFile->close();
    fPartFile.reset();
    RemoveQuietly(part);
}

// The application and beta items offer installation or a retry. The database item offers a retry
// or calls FOnDBDownload. The extra file only calls its callbacks and shows no notice.
void TLumo_AppUpdate::DownloadFinished(TLumo_UpdateType nType) {
    using enum TLumo_UpdateType;
    const TLumo_UpdateVersion* item = Item(nType);
    if (!item)
        return;
    const auto retry = Guarded([nType](TLumo_AppUpdate& self) { self.StartDownload(nType); });
    switch (nType) {
    case utApplication:
    case utBeta:
        if (item->FDownloadError)
            Notify(DownloadErrorNotice(), retry);
        else
            Notify(ReadyToInstallNotice(), Guarded([nType](TLumo_AppUpdate& self) { self.InstallDownloaded(nType); }));
        break;
    case utDatabase:
        if (item->FDownloadError)
            Notify(DownloadErrorNotice(), retry);
        else if (FOnDBDownload)
            FOnDBDownload();
        break;
    case utExtFile:
        if (item->FDownloadError) {
            if (FOnExtFileDownloadErr)
                FOnExtFileDownloadErr();
        } else if (FOnExtFileDownload) {
            FOnExtFileDownload();
        }
        break;
    case utNone: break;
    }
}

void TLumo_AppUpdate::InstallDownloaded(TLumo_UpdateType nType) {
    TLumo_UpdateVersion* item = Item(nType);
    if (!item || FAbortAll)
        return;
    const QString file = DownloadedFile(*item);
    // A file that is missing or has no name ends here silently, without a notice.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    // The file waited in the user's cache since the download: it is opened
    // only while it still is what the descriptor describes.
    QString reason;
    // A file that no longer matches is deleted, and a retry of the download is offered instead of
    // opening it.
    if (!Verified(*item, file, reason)) {
        fLastError = reason;
        item->FDownloadError = true;
        RemoveQuietly(file);
        Notify(DownloadErrorNotice(), Guarded([nType](TLumo_AppUpdate& self) { self.StartDownload(nType); }));
        return;
    }
    // FOnInstallStarted is called only when OpenInstaller reports success.
    if (OpenInstaller && OpenInstaller(file) && FOnInstallStarted)
        FOnInstallStarted();
}
