/*
 * Watches UDisks2 on a system-bus connection of its own and turns mount announcements into mounted
 * signals. Two bus signals feed the private slots: InterfacesAdded carries a new object's
 * interfaces with their properties, and PropertiesChanged carries changed Filesystem properties.
 * Both decode MountPoints into trimmed paths and hand them to TakeMountPoints. fMountPoints keeps
 * each object's last list, so only points missing from that list are emitted, and an empty list
 * forgets the object.
 */
#include "app/drive_events.h"

#include "app/system_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QVariantMap>

namespace {

const QString kUDisksService = QStringLiteral("org.freedesktop.UDisks2");
const QString kUDisksPath = QStringLiteral("/org/freedesktop/UDisks2");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kMountPoints = QStringLiteral("MountPoints");

// MountPoints is an array of byte strings, each ending with a NUL.
QStringList MountPointsOf(const QVariant& value) {
    // The value comes either still marshalled, as a QDBusArgument to be read out, or already
    // converted to a list of byte arrays.
    QList<QByteArray> raw;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> raw;
    else
        raw = value.value<QList<QByteArray>>();
    QStringList points;
    for (QByteArray point : raw) {
        while (point.endsWith('\0'))
            point.chop(1);
        // The size check keeps a root whole: "/media/disk/" plus a NUL becomes "/media/disk",
        // while "/" plus a NUL stays "/".
        while (point.size() > 1 && point.endsWith('/'))
            point.chop(1);
        // An entry that was only NULs is dropped instead of being told as an empty mount point.
        if (!point.isEmpty())
            points << QString::fromUtf8(point);
    }
    return points;
}

QVariantMap PropertiesOf(const QVariant& value) {
    QVariantMap map;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> map;
    else
        map = value.toMap();
    return map;
}

} // namespace

TDriveEvents::TDriveEvents(QObject* parent) : QObject(parent), fConnectionName(ConnectSystemBus()) {
    // Without a connection name the object stays inert: nothing is subscribed, Connected() is
    // false and the destructor has nothing to disconnect.
    if (fConnectionName.isEmpty())
        return;
    // Registered so that arrays of byte strings can be demarshalled into QList<QByteArray>, as
    // MountPointsOf reads them.
    qDBusRegisterMetaType<QList<QByteArray>>();
    QDBusConnection bus(fConnectionName);
    if (!bus.isConnected())
        return;
    // The second subscription has an empty path, so it covers every object, and it matches the
    // signal's first argument against the Filesystem interface name; PropertiesChanged checks that
    // argument again.
    bus.connect(kUDisksService, kUDisksPath, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                QStringLiteral("InterfacesAdded"), this, SLOT(InterfacesAdded(QDBusMessage)));
    // Any object's file system interface: the path is not known beforehand.
    bus.connect(kUDisksService, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"), {kFilesystem}, QString(), this,
                SLOT(PropertiesChanged(QDBusMessage)));
}

TDriveEvents::~TDriveEvents() {
    if (!fConnectionName.isEmpty())
        QDBusConnection::disconnectFromBus(fConnectionName);
}

bool TDriveEvents::Connected() const {
    return !fConnectionName.isEmpty() && QDBusConnection(fConnectionName).isConnected();
}

void TDriveEvents::InterfacesAdded(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2)
        return;
    const QString object = qdbus_cast<QDBusObjectPath>(args[0]).path();
    QMap<QString, QVariantMap> interfaces;
    // Only the marshalled form is walked; any other form leaves interfaces empty, and nothing is
    // told.
    if (args[1].canConvert<QDBusArgument>()) {
        const QDBusArgument argument = args[1].value<QDBusArgument>();
        argument.beginMap();
        while (!argument.atEnd()) {
            QString name;
            QVariantMap properties;
            argument.beginMapEntry();
            argument >> name >> properties;
            argument.endMapEntry();
            interfaces.insert(name, properties);
        }
        argument.endMap();
    }
    const auto filesystem = interfaces.constFind(kFilesystem);
    if (filesystem != interfaces.cend() && filesystem->contains(kMountPoints))
        TakeMountPoints(object, MountPointsOf(filesystem->value(kMountPoints)));
}

void TDriveEvents::PropertiesChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || args[0].toString() != kFilesystem)
        return;
    const QVariantMap changed = PropertiesOf(args[1]);
    const auto points = changed.constFind(kMountPoints);
    if (points != changed.cend())
        TakeMountPoints(message.path(), MountPointsOf(*points));
}

void TDriveEvents::TakeMountPoints(const QString& object, const QStringList& points) {
    // The old list is read before the update so that a point already listed is not told twice:
    // before {"/a"}, now {"/a","/b"} emits only "/b".
    const QStringList before = fMountPoints.value(object);
    if (points.isEmpty())
        fMountPoints.remove(object);
    else
        fMountPoints.insert(object, points);
    // After an unmount the empty list removed the object, so before is empty at the next mount and
    // "/a" is told again.
    for (const QString& point : points)
        if (!before.contains(point))
            emit mounted(point);
}
