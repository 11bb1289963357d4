#pragma once

#include "update/https_fetch.h"
#include "update/update_notices.h"
#include "update/update_version.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;

// The update check: fetches the descriptor, tells the user what it offers,
// downloads an installer on request and starts it. At most one check or
// download runs at a time; requests while one runs are ignored. Everything
// happens on the main thread, the network work asynchronously.
//
// A download is written under a temporary name beside its target, checked
// against the descriptor's size (and SHA-256 when the descriptor names one)
// and only then given its final name; anything else is deleted.
class TLumo_AppUpdate : public QObject {
    Q_OBJECT
public:
    explicit TLumo_AppUpdate(IUpdateNotices& notices, QObject* parent = nullptr);
    ~TLumo_AppUpdate() override;

    // Starts a check. A silent one says nothing when the program is up to
    // date or the check fails; a manual one tells every outcome.
    void CheckVersion(bool nSilence);
    // Starts the download of an item that the last check offered.
    void StartDownload(TLumo_UpdateType nType);
    // Stops a running check or download for good, without any notice (exit).
    void AbortAll();

    // The notices of the available items, in the order application, beta, database.
    void AnnounceUpdates();
    // The notice (or event) after a download of the item ended.
    void DownloadFinished(TLumo_UpdateType nType);
    // Opens the downloaded installer of the item with the desktop's handler,
    // once more checked against the descriptor; when it opened,
    // FOnInstallStarted (the program closes).
    void InstallDownloaded(TLumo_UpdateType nType);

    TLumo_UpdateVersion* Item(TLumo_UpdateType nType);
    // The file a finished download of the item lies in: its download path
    // with the extension of the installer's address.
    static QString DownloadedFile(const TLumo_UpdateVersion& item);
    // Why the last check or download failed (empty when it did not).
    QString LastErrorText() const { return fLastError; }

    // Set at exit: stops downloads and suppresses their notices.
    bool FAbortAll = false;
    // A check or download runs.
    bool FActive = false;
    // The last check failed.
    bool FCheckVersionError = false;
    TLumo_UpdateVersion FApp;
    TLumo_UpdateVersion FDB;
    TLumo_UpdateVersion FBeta;
    TLumo_UpdateVersion FExtFile;
    // Seconds that informational notices stay.
    int fShowTime = 6;
    // The descriptor's https address; empty: no checks.
    QString FCheckURL;

    // After every check and every download that was not aborted.
    std::function<void()> FOnFinished;
    std::function<void()> FOnDBDownload;
    std::function<void()> FOnExtFileDownload;
    std::function<void()> FOnExtFileDownloadErr;
    // The installer was opened: the program should close.
    std::function<void()> FOnInstallStarted;

    // Certificates and time limits of the connections.
    TUpdateNetSettings CheckNet;
    TUpdateNetSettings DownloadNet;
    // Whether secure connections can be made; tests replace it.
    std::function<bool()> SslAvailable;
    // Opens a downloaded installer with the desktop's handler; tests replace it.
    std::function<bool(const QString& file)> OpenInstaller;

private:
    void Notify(TUpdateNotice notice, std::function<void()> linkClick = {});
    void ResetAll();
    void CheckDone(const QString& error);
    bool TakeDescriptor(QString& error);
    void CompareVersions();
    void Finished();

    bool BeginDownloadFile(TLumo_UpdateVersion& item, QString& error);
    bool WriteChunk(const QByteArray& chunk, QString& reason);
    void DownloadDone(QString error);
    void DropPartFile();
    bool Verified(const TLumo_UpdateVersion& item, const QString& file, QString& reason) const;
    std::function<void()> Guarded(std::function<void(TLumo_AppUpdate&)> action);

    IUpdateNotices& fNotices;
    QNetworkAccessManager* fNetwork;
    QPointer<THttpsFetch> fFetch;
    bool fSilent = false;
    QByteArray fDescriptor;
    QString fLastError;

    // The running download.
    TLumo_UpdateType fDownloadType = TLumo_UpdateType::utNone;
    std::unique_ptr<QFile> fPartFile;
    QString fTargetFile;
    qint64 fReceived = 0;
    QCryptographicHash fHash{QCryptographicHash::Sha256};
};

// Why a file of this size and SHA-256 is not the item's installer; empty
// when it is. A descriptor without a size vouches for no file.
QString InstallerProblem(const TLumo_UpdateVersion& item, qint64 size, const QByteArray& sha256);

// The extension of an installer's address (".deb"), when it is a plain one
// of letters and digits; empty otherwise.
QString InstallerSuffix(const QString& fileUrl);
