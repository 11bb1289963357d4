#pragma once

// A system bus of the test's own (a private dbus-daemon, its address put in
// DBUS_SYSTEM_BUS_ADDRESS while the object lives) with the desktop services
// the program asks there, played by the test: logind (sleep and wake-up
// signals, "sleep" inhibitor locks handed out as pipes whose other end tells
// when the program let go), UPower (OnBattery) and UDisks2 (file systems
// appearing mounted and changing their mount points).

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

#include "private_session_bus.h"

#include <poll.h>
#include <unistd.h>

#include <optional>
#include <vector>

// logind's manager: records the locks asked for and keeps the read end of
// each lock's pipe, which reads end-of-file once every holder has closed it.
class TTestLogind : public QDBusVirtualObject {
public:
    struct TLock {
        QString what, who, why, mode;
        int readEnd = -1;
    };
    std::vector<TLock> Locks;

    ~TTestLogind() override {
        for (const TLock& lock : Locks)
            ::close(lock.readEnd);
    }
    // True when the lock was let go (its descriptor closed by every holder).
    bool Released(std::size_t index) const {
        pollfd fd{Locks[index].readEnd, POLLIN, 0};
        return ::poll(&fd, 1, 0) == 1 && (fd.revents & (POLLHUP | POLLIN)) != 0;
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("Inhibit"))
            return false;
        const QList<QVariant> args = message.arguments();
        int ends[2];
        if (args.size() != 4 || ::pipe(ends) != 0) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("bad call")));
            return true;
        }
        Locks.push_back({args[0].toString(), args[1].toString(), args[2].toString(), args[3].toString(), ends[0]});
        {
            const QDBusUnixFileDescriptor writeEnd(ends[1]); // a copy of its own
            ::close(ends[1]);
            connection.send(message.createReply(QVariant::fromValue(writeEnd)));
        }
        return true;
    }
};

// UPower's OnBattery property.
class TTestUPower : public QDBusVirtualObject {
public:
    bool OnBattery = false;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("Get") ||
            message.arguments().value(1).toString() != QLatin1String("OnBattery"))
            return false;
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(OnBattery))));
        return true;
    }
};

class TTestSystemBus {
public:
    TTestSystemBus() {
        fAddress = fDaemon.Address();
        if (fAddress.isEmpty())
            return;
        const QByteArray old = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        if (qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS"))
            fOldAddress = old;
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", fAddress.toUtf8());
        qDBusRegisterMetaType<QList<QByteArray>>();
        qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    }
    ~TTestSystemBus() {
        if (fServing)
            QDBusConnection::disconnectFromBus(kServiceConnection);
        if (fOldAddress)
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", *fOldAddress);
        else
            qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    TTestSystemBus(const TTestSystemBus&) = delete;
    TTestSystemBus& operator=(const TTestSystemBus&) = delete;

    bool Started() const { return !fAddress.isEmpty(); }
    const QString& Address() const { return fAddress; }

    // Puts logind, UPower and UDisks2 on the bus.
    bool Serve() {
        fServing = true;
        QDBusConnection bus = Service();
        return bus.isConnected() &&
               bus.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &Logind) &&
               bus.registerService(QStringLiteral("org.freedesktop.login1")) &&
               bus.registerVirtualObject(QStringLiteral("/org/freedesktop/UPower"), &UPower) &&
               bus.registerService(QStringLiteral("org.freedesktop.UPower")) &&
               bus.registerService(QStringLiteral("org.freedesktop.UDisks2"));
    }

    // logind's PrepareForSleep: true before sleeping, false after waking.
    void PrepareForSleep(bool start) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << start;
        Service().send(signal);
    }

    // UDisks2 announces a new block device object with a file system mounted at points.
    void FilesystemAdded(const QString& object, const QStringList& points) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/UDisks2"),
                                                         QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                         QStringLiteral("InterfacesAdded"));
        QMap<QString, QVariantMap> interfaces;
        interfaces.insert(QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                          {{QStringLiteral("MountPoints"), QVariant::fromValue(MountPointBytes(points))}});
        interfaces.insert(QStringLiteral("org.freedesktop.UDisks2.Block"),
                          {{QStringLiteral("Size"), QVariant::fromValue<qulonglong>(1 << 20)}});
        signal << QVariant::fromValue(QDBusObjectPath(object)) << QVariant::fromValue(interfaces);
        Service().send(signal);
    }

    // UDisks2 says the file system object's mount points are now points.
    void MountPointsChanged(const QString& object, const QStringList& points) {
        QDBusMessage signal = QDBusMessage::createSignal(object, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal << QStringLiteral("org.freedesktop.UDisks2.Filesystem")
               << QVariantMap{{QStringLiteral("MountPoints"), QVariant::fromValue(MountPointBytes(points))}}
               << QStringList();
        Service().send(signal);
    }

    TTestLogind Logind;
    TTestUPower UPower;

private:
    static constexpr const char* kServiceConnection = "norvane-test-system-services";
    QDBusConnection Service() { return QDBusConnection::connectToBus(fAddress, QLatin1String(kServiceConnection)); }
    static QList<QByteArray> MountPointBytes(const QStringList& points) {
        QList<QByteArray> bytes;
        for (const QString& point : points)
            bytes << point.toUtf8() + '\0';
        return bytes;
    }

    TPrivateSessionBus fDaemon;
    QString fAddress;
    std::optional<QByteArray> fOldAddress;
    bool fServing = false;
};
