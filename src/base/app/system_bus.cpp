#include "app/system_bus.h"

#include <QDBusConnection>

#include <atomic>

QString ConnectSystemBus() {
    // One connection per watcher, so each reads the environment when it is made.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("norvane-system-%1").arg(++counter);
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (!address.isEmpty())
        QDBusConnection::connectToBus(QString::fromUtf8(address), name);
    else
        QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
    return name;
}
