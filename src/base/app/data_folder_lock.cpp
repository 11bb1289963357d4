/*
 * Takes a lock file in the data folder through os::FileLock and maps its three results to Taken,
 * Held or Unavailable, putting the reason for Unavailable in fError. TryTake records fPath, which
 * StillHeld rechecks before each write, and TakeWithin repeats TryTake while another holder has
 * the lock.
 */
#include "app/data_folder_lock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

TDataFolderLock::State TDataFolderLock::TryTake(const QString& dataFolder) {
    fError.clear();
    if (!QDir().mkpath(dataFolder)) {
        fError = dataFolder + QStringLiteral(": the folder cannot be made");
        return State::Unavailable;
    }
    std::string error;
    // fPath is kept even when the lock is not taken, so a later StillHeld rechecks the same file.
    fPath = QDir(dataFolder).filePath(LockFileName());
    switch (fLock.TryLock(fPath.toStdString(), error)) {
    case os::FileLock::Result::Taken: return State::Taken;
    case os::FileLock::Result::Held: return State::Held;
    case os::FileLock::Result::Failed: break;
    }
    fError = QString::fromStdString(error);
    return State::Unavailable;
}

TDataFolderLock::State TDataFolderLock::TakeWithin(const QString& dataFolder, int waitMs) {
    // The deadline is fixed once and checked only after a try, so waitMs 0 still makes exactly one
    // try, and waitMs 1000 makes about ten tries.
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const State state = TryTake(dataFolder);
        if (state != State::Held || deadline.hasExpired())
            return state;
        QThread::msleep(100);
    }
}

QString TDataFolderLock::StillHeld() {
    // Before any TryTake there is no file to recheck, so nothing stands in the way.
    if (fPath.isEmpty())
        return {};
    std::string error;
    switch (fLock.Recheck(fPath.toStdString(), error)) {
    case os::FileLock::Result::Taken: return {};
    case os::FileLock::Result::Held:
        return QDir::toNativeSeparators(fPath) +
               QStringLiteral(": the lock file was replaced and another program holds it now; this one writes no more");
    case os::FileLock::Result::Failed: break;
    }
    return QStringLiteral("the lock of the data folder cannot be checked: ") + QString::fromStdString(error);
}
