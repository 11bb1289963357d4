#pragma once

#include "util/date_time.h"

#include <QByteArray>
#include <QString>

// The things an update descriptor can offer, in their fixed order.
enum class TLumo_UpdateType { utNone, utApplication, utBeta, utDatabase, utExtFile };

// One updatable item: what the running program has, what the descriptor
// offers and where its download goes.
struct TLumo_UpdateVersion {
    // The descriptor's version is newer than FCurrentVersion.
    bool FAvalible = false;
    // Publication date from the descriptor; 0 = none.
    TDateTime FDate = 0;
    // Where the download goes, without the installer's extension (which the
    // address names); empty: the item cannot be downloaded.
    QString FDownloadTo;
    // The last download failed.
    bool FDownloadError = false;
    // The installer's size in bytes from the descriptor; -1 = none.
    qint64 FSize = -1;
    QString FFileUrl;
    QString FVersion = QStringLiteral("0.0.0.0");
    // FVersion without its trailing ".0" groups, for display.
    QString FVersionMini = QStringLiteral("0");
    // A download path is set.
    bool FUsed = false;
    // The running program's version, four numbers separated by points.
    QString FCurrentVersion;
    // Skipped when checking.
    bool FDontUse = false;
    // Nothing sets these; they stay false.
    bool FForceInstall = false;
    bool FForceInstallNoDialog = false;
    // The installer's SHA-256 from the descriptor (32 bytes); empty when the
    // descriptor names none, and then only the size vouches for the file.
    QByteArray FSha256;

    // Forgets what the last descriptor said (at creation and before every check).
    void ResetState();
    void MakeVersionMini();
    void SetDownloadTo(const QString& nFilename);
};

// A version without its trailing ".0" groups: 2.5.0.0 gives 2.5, 3.0.0.0
// gives 3; "0.0.0.0" gives "0".
QString MiniVersion(const QString& version);
