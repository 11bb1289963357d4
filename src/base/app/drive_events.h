#pragma once

// Drives that get mounted, as UDisks2 announces them on the system bus: a
// new file system object that arrives mounted (InterfacesAdded) or a file
// system whose MountPoints gain a folder (PropertiesChanged). Each mount
// point is told once per mounting: after an unmount it is told again at the
// next mount. The bus is the one the environment names.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QDBusMessage;

class TDriveEvents : public QObject {
    Q_OBJECT
public:
    explicit TDriveEvents(QObject* parent = nullptr);
    ~TDriveEvents() override;
    TDriveEvents(const TDriveEvents&) = delete;
    TDriveEvents& operator=(const TDriveEvents&) = delete;

    bool Connected() const;

signals:
    // A file system was mounted at mountPoint (no trailing separator).
    void mounted(const QString& mountPoint);

private slots:
    void InterfacesAdded(const QDBusMessage& message);
    void PropertiesChanged(const QDBusMessage& message);

private:
    // The object's mount points are now points: tells the new ones.
    void TakeMountPoints(const QString& object, const QStringList& points);

    QString fConnectionName;
    QHash<QString, QStringList> fMountPoints; // by object path
};
