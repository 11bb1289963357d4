#pragma once

#include <QObject>
#include <QString>

#include <memory>

class TAppContext;
class TSleepLock;
class TSystemPower;

// Keeps the computer awake while a run is under way: a logind "sleep" lock
// whose reason is the running profile's title, asked for when a run starts,
// and released when that run is over (ended or stopped) or the next one has
// its own. The system drops it if the program dies.
class TRunWakeLock : public QObject {
    Q_OBJECT
public:
    TRunWakeLock(TAppContext& context, TSystemPower& power);
    ~TRunWakeLock() override;

    // The UID of the profile whose lock is held; empty while none is.
    QString HeldFor() const { return fLock ? fRunUID : QString(); }

private:
    void Update();

    TAppContext& fContext;
    TSystemPower& fPower;
    // The run the lock is for (empty: no run), whether logind granted it or not.
    QString fRunUID;
    std::unique_ptr<TSleepLock> fLock;
};
