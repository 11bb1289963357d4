/*
 * Talks to logind and UPower over a private system-bus connection without ever waiting on an
 * answer. The constructor opens the connection and subscribes to logind's PrepareForSleep and
 * UPower's PropertiesChanged signals. It also asks once, asynchronously, for OnBattery; later
 * changes arrive through UPowerChanged. InhibitSleep sends an asynchronous Inhibit call, and its
 * file-descriptor reply becomes a TSleepLock handed to the caller. Every bus use is skipped when
 * ConnectSystemBus returned no name, and the named connection is closed in the destructor.
 */
#include "app/system_power.h"

#include "app/system_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

namespace {

const QString kLogin1Service = QStringLiteral("org.freedesktop.login1");
const QString kLogin1Path = QStringLiteral("/org/freedesktop/login1");
const QString kLogin1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kUPowerService = QStringLiteral("org.freedesktop.UPower");
const QString kUPowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kOnBattery = QStringLiteral("OnBattery");

} // namespace

TSystemPower::TSystemPower(QObject* parent) : QObject(parent), fConnectionName(ConnectSystemBus()) {
    // An empty name means there is no bus. Returning before building a QDBusConnection keeps Qt's
    // bus thread from starting.
    if (fConnectionName.isEmpty())
        return;
    QDBusConnection bus(fConnectionName);
    if (!bus.isConnected())
        return;
    bus.connect(kLogin1Service, kLogin1Path, kLogin1Manager, QStringLiteral("PrepareForSleep"), this,
                SLOT(PrepareForSleep(bool)));
    bus.connect(kUPowerService, kUPowerPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                SLOT(UPowerChanged(QDBusMessage)));
    // Properties.Get takes the interface name and then the property; UPower's interface has the
    // same name as its service.
    QDBusMessage get = QDBusMessage::createMethodCall(kUPowerService, kUPowerPath, kProperties, QStringLiteral("Get"));
    get << kUPowerService << kOnBattery;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, kSystemBusCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // A failed or timed-out query leaves fOnBattery false and emits nothing.
        if (!reply.isError())
            SetOnBattery(reply.value().variant().toBool());
        call->deleteLater();
    });
}

TSystemPower::~TSystemPower() {
    if (!fConnectionName.isEmpty())
        QDBusConnection::disconnectFromBus(fConnectionName);
}

bool TSystemPower::Connected() const {
    // Without a name no QDBusConnection is built, for the same reason as in the constructor.
    return !fConnectionName.isEmpty() && QDBusConnection(fConnectionName).isConnected();
}

void TSystemPower::InhibitSleep(const QString& why, std::function<void(std::unique_ptr<TSleepLock>)> granted) {
    if (fConnectionName.isEmpty())
        return;
    QDBusConnection bus(fConnectionName);
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kLogin1Service, kLogin1Path, kLogin1Manager,
                                                       QStringLiteral("Inhibit"));
    // logind's Inhibit takes what, who, why and mode. The "block" mode holds sleep off for as long
    // as the returned descriptor stays open.
    call << QStringLiteral("sleep") << QStringLiteral("Norvane Backup") << why << QStringLiteral("block");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kSystemBusCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [granted = std::move(granted)](QDBusPendingCallWatcher* pending) {
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *pending;
                // An error or an invalid descriptor never calls granted, so the caller stays
                // without a lock.
                if (!reply.isError() && reply.value().isValid())
                    granted(std::make_unique<TSleepLock>(reply.value()));
                pending->deleteLater();
            });
}

void TSystemPower::PrepareForSleep(bool start) {
    if (start)
        emit sleeping();
    else
        emit resumed();
}

void TSystemPower::UPowerChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // PropertiesChanged carries the interface name, the changed map and the invalidated list;
    // changes for other interfaces on the same path are ignored.
    if (args.size() < 2 || args[0].toString() != kUPowerService)
        return;
    QVariantMap changed;
    // The map may arrive still marshalled as a QDBusArgument or already converted to a map, so
    // both forms are read.
    if (args[1].canConvert<QDBusArgument>())
        args[1].value<QDBusArgument>() >> changed;
    else
        changed = args[1].toMap();
    const auto value = changed.constFind(kOnBattery);
    // A change that does not include OnBattery leaves the value as it was and emits nothing.
    if (value != changed.cend())
        SetOnBattery(value->toBool());
}

void TSystemPower::SetOnBattery(bool onBattery) {
    fOnBattery = onBattery;
    // batteryChanged fires on every report, even when the value is the same as before.
    emit batteryChanged(onBattery);
}
