#pragma once

#include "os/file_lock.h"

#include <QString>

// One writer per data folder: whoever loads settings that it will write holds
// "Backup.lock" in the data folder for as long as it runs.
class TDataFolderLock {
public:
    enum class State { Taken, Held, Unavailable };

    // Makes the data folder when missing and tries to take the lock without
    // waiting. Unavailable: the folder or the lock file cannot be made; error
    // says why. No one else can write the settings there either, then.
    State TryTake(const QString& dataFolder);
    // TryTake again and again (every 100 ms) while the folder is Held, for at
    // most waitMs: for an instance that is ending (a restart, a service that
    // was asked to stop).
    State TakeWithin(const QString& dataFolder, int waitMs);
    bool IsTaken() const { return fLock.IsLocked(); }
    // Lets go of the folder (a start that cannot become the running instance).
    void Release() { fLock.Unlock(); }
    // Before writing: the lock file can be deleted or replaced while the lock
    // is held, and another program could then lock the new file. Empty when
    // this program still holds the lock on the file there (taking the new
    // file when no one has it); otherwise why it may not write.
    QString StillHeld();
    const QString& ErrorText() const { return fError; }

    static QString LockFileName() { return QStringLiteral("Backup.lock"); }

private:
    os::FileLock fLock;
    QString fPath;
    QString fError;
};
