#pragma once

// A desktop's notification service as a test plays it: it takes
// org.freedesktop.Notifications on a private session bus, records every
// Notify call and answers it as a notification server would.

#include "private_session_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QVariantMap>

#include <vector>

struct TRecordedNotification {
    QString AppName;
    QString Summary;
    QString Body;
    QVariantMap Hints;
};

class TRecordingNotifications : public QDBusVirtualObject {
public:
    std::vector<TRecordedNotification> Received;

    // Takes the service name on the bus; false when that failed.
    bool Serve(TPrivateSessionBus& bus) {
        QDBusConnection service = bus.Connect(QStringLiteral("notification-service"));
        return service.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this) &&
               service.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QLatin1String("Notify")) {
            const QList<QVariant> args = message.arguments();
            if (args.size() != 8)
                return false;
            Received.push_back({args[0].toString(), args[3].toString(), args[4].toString(),
                                qdbus_cast<QVariantMap>(args[6])});
            connection.send(message.createReply(QVariant::fromValue(uint(Received.size()))));
            return true;
        }
        if (message.member() == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QStringList{QStringLiteral("body")}));
            return true;
        }
        return false;
    }
};
