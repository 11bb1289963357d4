#pragma once

// A D-Bus daemon of the test's own, its socket in a folder of its own (the
// session setting would leave one in /tmp for every bus, which a killed
// daemon never removes); stopped when the object goes.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TPrivateBusDaemon {
public:
    TPrivateBusDaemon() {
        fDaemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1",
                                                      "--address=unix:dir=" + fSocketFolder.path()});
        if (!fDaemon.waitForStarted(5000) || !fDaemon.waitForReadyRead(5000))
            return;
        fAddress = QString::fromUtf8(fDaemon.readLine()).trimmed();
    }
    ~TPrivateBusDaemon() {
        fDaemon.kill();
        fDaemon.waitForFinished(5000);
    }
    TPrivateBusDaemon(const TPrivateBusDaemon&) = delete;
    TPrivateBusDaemon& operator=(const TPrivateBusDaemon&) = delete;

    bool Started() const { return !fAddress.isEmpty(); }
    // The bus's address; empty when the daemon did not start.
    const QString& Address() const { return fAddress; }

private:
    QTemporaryDir fSocketFolder; // made before the daemon starts, removed after it has gone
    QProcess fDaemon;
    QString fAddress;
};
