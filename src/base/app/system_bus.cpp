#include "app/system_bus.h"

#include <QDBusConnection>
#include <QFileInfo>

#include <atomic>

QString ConnectSystemBus() {
    // One connection per watcher, so each reads the environment when it is made.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("norvane-system-%1").arg(++counter);
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (!address.isEmpty())
        QDBusConnection::connectToBus(QString::fromUtf8(address), name);
    else if (QFileInfo::exists(QStringLiteral("/run/dbus/system_bus_socket")) ||
             QFileInfo::exists(QStringLiteral("/var/run/dbus/system_bus_socket")))
        QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
    else
        return {}; // no system bus (a container, a minimal server)
    return name;
}
