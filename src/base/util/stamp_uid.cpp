/*
 * Builds and recognizes stamped UIDs: a prefix, a 14-digit time stamp and four random digits. The
 * clock and the digit source can be injected, and the two-argument form plugs in Now() and
 * QRandomGenerator.
 */
#include "util/stamp_uid.h"

#include <QRandomGenerator>
#include <QStringList>

QString MakeStampUID(const QString& prefix, const std::function<bool(const QString&)>& isUnique,
                     const std::function<TDateTime()>& clock, const std::function<int()>& randomDigit) {
    QString uid;
    // Each retry draws both the time and the digits again. The loop ends only when isUnique
    // accepts; it has no limit of its own.
    do {
        uid = prefix + DateTimeToStamp(clock());
        for (int i = 0; i < 4; ++i)
            uid += QChar(u'0' + randomDigit());
    } while (!isUnique(uid));
    return uid;
}

QString MakeStampUID(const QString& prefix, const std::function<bool(const QString&)>& isUnique) {
    return MakeStampUID(prefix, isUnique, [] { return Now(); },
                        [] { return static_cast<int>(QRandomGenerator::global()->bounded(10)); });
}

bool IsStampUID(const QString& uid, const QString& prefix) {
    // There are 14 stamp digits plus 4 random ones. With prefix "CRN", a UID is 21 characters, and
    // every character after the prefix must be 0 to 9.
    constexpr qsizetype kDigits = 14 + 4;
    if (uid.size() != prefix.size() + kDigits || !uid.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < uid.size(); ++i)
        if (uid.at(i) < u'0' || uid.at(i) > u'9')
            return false;
    return true;
}

bool IsFixedSectionName(const QString& name) {
    static const QStringList fixedSections{QStringLiteral("Main"), QStringLiteral("SyncList"),
                                           QStringLiteral("ZipList"), QStringLiteral("ZipFolderList"),
                                           QStringLiteral("CronList")};
    return fixedSections.contains(name, Qt::CaseInsensitive);
}
