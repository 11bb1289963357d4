#pragma once

// A session bus of the test's own (a private dbus-daemon) and a file manager
// on it that records what it is asked to show, as a desktop's file manager
// would receive it over org.freedesktop.FileManager1.

#include "gui/util/file_manager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Records ShowItems and ShowFolders calls (their URIs) and answers them.
class TRecordingFileManager : public QDBusVirtualObject {
public:
    QStringList Items;
    QStringList Folders;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QStringList uris = message.arguments().value(0).toStringList();
        if (message.member() == QLatin1String("ShowItems"))
            Items << uris;
        else if (message.member() == QLatin1String("ShowFolders"))
            Folders << uris;
        else
            return false;
        connection.send(message.createReply());
        return true;
    }
};

class TPrivateBus {
public:
    TPrivateBus() {
        // Its socket in a folder of its own: the session setting would leave
        // one in /tmp for every bus, which a killed daemon never removes.
        fDaemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1",
                                                      "--address=unix:dir=" + fSocketFolder.path()});
        if (!fDaemon.waitForStarted(5000) || !fDaemon.waitForReadyRead(5000))
            return;
        fAddress = QString::fromUtf8(fDaemon.readLine()).trimmed();
    }
    ~TPrivateBus() {
        fScope.reset();
        for (const QString& name : fNames)
            QDBusConnection::disconnectFromBus(name);
        fDaemon.kill();
        fDaemon.waitForFinished(5000);
    }
    TPrivateBus(const TPrivateBus&) = delete;
    TPrivateBus& operator=(const TPrivateBus&) = delete;

    bool Started() const { return !fAddress.isEmpty(); }
    QDBusConnection Connect(const QString& name) {
        fNames << name;
        return QDBusConnection::connectToBus(fAddress, name);
    }
    // A file manager on this bus; the program's calls go to this bus until the end.
    bool ServeFileManager(TRecordingFileManager& manager) {
        QDBusConnection service = Connect(QStringLiteral("file-manager-service"));
        if (!service.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager) ||
            !service.registerService(QStringLiteral("org.freedesktop.FileManager1")))
            return false;
        UseForFileManager();
        return true;
    }
    // The program's calls go to this bus (with no file manager unless served).
    void UseForFileManager() {
        fScope = std::make_unique<TScopedFileManagerBus>(Connect(QStringLiteral("file-manager-client")));
    }

private:
    QTemporaryDir fSocketFolder; // made before the daemon starts, removed after it has gone
    QProcess fDaemon;
    QString fAddress;
    QStringList fNames;
    std::unique_ptr<TScopedFileManagerBus> fScope;
};
