/*
 * Clears and derives the per-item state of an update check. ResetState wipes what a descriptor
 * set, but leaves FDownloadTo, FUsed, FCurrentVersion and FDontUse as they are; SetDownloadTo ties
 * FUsed to a non-empty path.
 */
#include "update/update_version.h"

void TLumo_UpdateVersion::ResetState() {
    FAvalible = false;
    FDate = 0;
    FSize = -1;
    FFileUrl.clear();
    FDownloadError = false;
    FVersion = QStringLiteral("0.0.0.0");
    FVersionMini = QStringLiteral("0");
    FSha256.clear();
}

void TLumo_UpdateVersion::MakeVersionMini() { FVersionMini = MiniVersion(FVersion); }

void TLumo_UpdateVersion::SetDownloadTo(const QString& nFilename) {
    FDownloadTo = nFilename;
    FUsed = !nFilename.isEmpty();
}

QString MiniVersion(const QString& version) {
    if (version == QLatin1String("0.0.0.0"))
        return QStringLiteral("0");
    QString mini = version;
    while (mini.endsWith(QLatin1String(".0")))
        mini.chop(2);
    return mini;
}
