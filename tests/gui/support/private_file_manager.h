#pragma once

// A session bus of the test's own (a private dbus-daemon) and a file manager
// on it that records what it is asked to show, as a desktop's file manager
// would receive it over org.freedesktop.FileManager1.

#include "gui/util/file_manager.h"
#include "private_session_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>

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
    ~TPrivateBus() { fScope.reset(); }

    bool Started() const { return fBus.Started(); }
    QDBusConnection Connect(const QString& name) { return fBus.Connect(name); }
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
    TPrivateSessionBus fBus;
    std::unique_ptr<TScopedFileManagerBus> fScope;
};
