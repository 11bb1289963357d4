#pragma once

#include "update/update_version.h"

#include <QString>

#include <functional>

// What a notice of the update check says, for whoever shows it or checks it.
enum class TUpdateNoticeKind {
    unNoSsl,           // secure connections are not available
    unNoAddress,       // no descriptor address is configured
    unCheckError,      // the check failed; the link tries again
    unActual,          // the running version is the newest
    unNewVersion,      // a newer version; the link downloads it
    unNewBetaVersion,  // a newer beta version; the link downloads it
    unNewDatabase,     // a newer database; the link downloads it
    unDownloadError,   // the download failed; the link tries again
    unReadyToInstall,  // the installer is downloaded and verified; the link starts it
};

// The picture beside a notice's link.
enum class TUpdateLinkImage { ulNone, ulDownload, ulRetry, ulInstall };

// One notice as the user sees it: every notice shows the update image.
struct TUpdateNotice {
    TUpdateNoticeKind Kind = TUpdateNoticeKind::unActual;
    QString Title;
    QString Text;
    // Empty: a notice without link.
    QString LinkText;
    TUpdateLinkImage LinkImage = TUpdateLinkImage::ulNone;
    // Seconds until it closes by itself; 0 stays; -1 the notices' default.
    int Time = -1;
    // What the link does.
    std::function<void()> LinkClick;
};

// Whoever shows the update check's notices: the windows show popups, tests
// record them. Called on the main thread.
class IUpdateNotices {
public:
    virtual ~IUpdateNotices() = default;
    virtual void ShowUpdateNotice(const TUpdateNotice& notice) = 0;
};

// The notices in the current language, without their link actions.
TUpdateNotice NoSslNotice();
TUpdateNotice NoAddressNotice();
TUpdateNotice CheckErrorNotice();
TUpdateNotice ActualNotice(int showTime);
// An offered version with its publication date in the system's short date form.
TUpdateNotice NewVersionNotice(TLumo_UpdateType type, const TLumo_UpdateVersion& item);
TUpdateNotice DownloadErrorNotice();
TUpdateNotice ReadyToInstallNotice();
