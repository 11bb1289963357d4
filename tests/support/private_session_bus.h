#pragma once

// A session bus of the test's own: a private dbus-daemon started for the
// test and stopped with it. Programs under test find it through
// DBUS_SESSION_BUS_ADDRESS; test-side services connect to it by name.

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class TPrivateSessionBus {
public:
    TPrivateSessionBus() {
        // Its socket in a folder of its own: the session setting would leave
        // one in /tmp for every bus, which a killed daemon never removes.
        fDaemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1",
                                                      "--address=unix:dir=" + fSocketFolder.path()});
        if (!fDaemon.waitForStarted(5000) || !fDaemon.waitForReadyRead(5000))
            return;
        fAddress = QString::fromUtf8(fDaemon.readLine()).trimmed();
    }
    ~TPrivateSessionBus() {
        for (const QString& name : fNames)
            QDBusConnection::disconnectFromBus(name);
        fDaemon.kill();
        fDaemon.waitForFinished(5000);
    }
    TPrivateSessionBus(const TPrivateSessionBus&) = delete;
    TPrivateSessionBus& operator=(const TPrivateSessionBus&) = delete;

    bool Started() const { return !fAddress.isEmpty(); }
    const QString& Address() const { return fAddress; }
    QDBusConnection Connect(const QString& name) {
        fNames << name;
        return QDBusConnection::connectToBus(fAddress, name);
    }

private:
    QTemporaryDir fSocketFolder; // made before the daemon starts, removed after it has gone
    QProcess fDaemon;
    QString fAddress;
    QStringList fNames;
};
