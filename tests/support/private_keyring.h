#pragma once

// A session bus of the test's own (a private dbus-daemon) and, when asked,
// gnome-keyring-daemon serving org.freedesktop.secrets on it, with an
// unlocked login keyring in a temporary folder. Programs find them through
// the ordinary environment (DBUS_SESSION_BUS_ADDRESS). Both are stopped at
// the end.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

class TPrivateKeyring {
public:
    TPrivateKeyring() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        // A session bus that starts no services of its own: with the
        // system's service files it would start a keyring daemon whenever a
        // program asks for the Secret Service, and no test could do without one.
        const QString config = fSocketFolder.path() + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=" +
                   QFile::encodeName(fSocketFolder.path()) +
                   "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        fBus.start(QStringLiteral("dbus-daemon"), {"--config-file=" + config, "--nofork", "--print-address=1"});
        if (!fBus.waitForStarted(5000) || !fBus.waitForReadyRead(5000))
            return;
        fAddress = QString::fromUtf8(fBus.readLine()).trimmed();
    }
    ~TPrivateKeyring() {
        StopKeyring();
        fBus.kill();
        fBus.waitForFinished(5000);
    }
    TPrivateKeyring(const TPrivateKeyring&) = delete;
    TPrivateKeyring& operator=(const TPrivateKeyring&) = delete;

    static bool HaveKeyringDaemon() {
        return !QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty();
    }
    bool BusStarted() const { return !fAddress.isEmpty(); }
    const QString& Address() const { return fAddress; }

    // The environment of a program that uses this bus (and its keyring once started).
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), fAddress);
        env.insert(QStringLiteral("XDG_DATA_HOME"), fHome.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), fHome.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("HOME"), fHome.path());
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }

    // Starts the keyring daemon and waits until it serves its collections.
    bool StartKeyring(QString& error) {
        if (!BusStarted()) {
            error = QStringLiteral("no private bus");
            return false;
        }
        QDir().mkpath(fHome.path() + QStringLiteral("/data"));
        QDir().mkpath(fHome.path() + QStringLiteral("/run"));
        QFile::setPermissions(fHome.path() + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        fKeyring.setProcessEnvironment(Environment());
        fKeyring.setProcessChannelMode(QProcess::MergedChannels);
        fKeyring.start(QStringLiteral("gnome-keyring-daemon"),
                       {"--foreground", "--unlock", "--components=secrets"});
        if (!fKeyring.waitForStarted(5000)) {
            error = fKeyring.errorString();
            return false;
        }
        // The login keyring's password on standard input, then its end.
        fKeyring.write("test");
        fKeyring.waitForBytesWritten(5000); // nothing is written without an event loop otherwise
        fKeyring.closeWriteChannel();
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            QProcess ask;
            ask.setProcessEnvironment(Environment());
            ask.start(QStringLiteral("dbus-send"),
                      {"--session", "--print-reply", "--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
                       "org.freedesktop.DBus.Properties.Get", "string:org.freedesktop.Secret.Service",
                       "string:Collections"});
            if (ask.waitForFinished(5000) && ask.exitCode() == 0 && ask.readAll().contains("collection/login"))
                return true;
            QThread::msleep(50);
        }
        error = QStringLiteral("gnome-keyring-daemon did not serve its keyring (%1, exit status %2): %3")
                    .arg(fKeyring.state() == QProcess::Running ? QStringLiteral("running") : QStringLiteral("ended"))
                    .arg(fKeyring.exitCode())
                    .arg(QString::fromLocal8Bit(fKeyring.readAll()));
        return false;
    }

    void StopKeyring() {
        if (fKeyring.state() == QProcess::NotRunning)
            return;
        fKeyring.terminate();
        if (!fKeyring.waitForFinished(5000)) {
            fKeyring.kill();
            fKeyring.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir fSocketFolder; // made before the daemon starts, removed after it has gone
    QTemporaryDir fHome;
    QProcess fBus;
    QString fAddress;
    QProcess fKeyring;
};

// Points this process's session bus at the private one for the scope's length.
class TScopedSessionBus {
public:
    explicit TScopedSessionBus(const QString& address)
        : fOld(qgetenv("DBUS_SESSION_BUS_ADDRESS")), fHad(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    ~TScopedSessionBus() {
        if (fHad)
            qputenv("DBUS_SESSION_BUS_ADDRESS", fOld);
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

private:
    QByteArray fOld;
    bool fHad;
};
