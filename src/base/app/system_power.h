#pragma once

// The computer's power as the system bus tells it: logind announces sleep
// and wake-up (PrepareForSleep) and hands out sleep inhibitor locks; UPower
// says whether the computer runs on battery. The bus is the one the
// environment names (DBUS_SYSTEM_BUS_ADDRESS, else the system's own); where
// a service is missing its part does nothing. No call waits for an answer:
// the main thread never stops for a system service.

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QDBusMessage;

// A held "sleep" inhibitor lock: released (its descriptor closed) when the
// object goes; the system releases it too when the program ends, however.
class TSleepLock {
public:
    explicit TSleepLock(QDBusUnixFileDescriptor fd) : fFd(std::move(fd)) {}

private:
    QDBusUnixFileDescriptor fFd;
};

class TSystemPower : public QObject {
    Q_OBJECT
public:
    explicit TSystemPower(QObject* parent = nullptr);
    ~TSystemPower() override;
    TSystemPower(const TSystemPower&) = delete;
    TSystemPower& operator=(const TSystemPower&) = delete;

    // Whether the system bus could be reached.
    bool Connected() const;
    // Asks logind for a "sleep" lock in "block" mode naming why; granted
    // receives it when logind answers (never when it is missing or refuses).
    void InhibitSleep(const QString& why, std::function<void(std::unique_ptr<TSleepLock>)> granted);
    // True when UPower last said the computer runs on battery; false when
    // it said not, or has not been heard.
    bool OnBattery() const { return fOnBattery; }

signals:
    // The computer is about to sleep.
    void sleeping();
    // The computer woke up.
    void resumed();
    // UPower's answer came or changed.
    void batteryChanged(bool onBattery);

private slots:
    void PrepareForSleep(bool start);
    void UPowerChanged(const QDBusMessage& message);

private:
    void SetOnBattery(bool onBattery);

    QString fConnectionName;
    bool fOnBattery = false;
};
