/*
 * Holds an exclusive, non-waiting lock on a file at a path, for Windows. TryLock opens or creates
 * the file, locks its first byte and keeps the handle in fHandle. Recheck confirms that the path
 * still names the held file, and otherwise locks the file now there. Unlock and the destructor
 * close the handle, which frees the lock.
 */
#include "os/file_lock.h"

#include "os/dir_listing.h"
#include "os/win/wide_text.h"

#include <windows.h>

namespace os {

using win::LongPath;

FileLock::~FileLock() { Unlock(); }

FileLock::Result FileLock::TryLock(const std::string& path, std::string& error) {
    // An earlier lock is dropped first, so a failed attempt leaves no lock held.
    Unlock();
    // Not inheritable: a program a script starts must not keep the lock.
    const HANDLE file = CreateFileW(LongPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = path + ": " + ListErrorText(static_cast<int>(GetLastError()));
        return Result::Failed;
    }
    OVERLAPPED at{};
    // Only one byte at offset 0 is locked; with FAIL_IMMEDIATELY a lock held elsewhere gives an
    // error instead of a wait.
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD err = GetLastError();
        CloseHandle(file);
        // Both codes mean another handle holds the byte, so error is left untouched.
        if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING)
            return Result::Held;
        error = path + ": " + ListErrorText(static_cast<int>(err));
        return Result::Failed;
    }
    fHandle = reinterpret_cast<long long>(file);
    return Result::Taken;
}

namespace {

// Equal volume serial and both file index halves mean one file; a failed query counts as
// different.
bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

} // namespace

FileLock::Result FileLock::Recheck(const std::string& path, std::string& error) {
    if (fHandle != kNoHandle) {
        // Access 0 asks only for metadata, so this open leaves the lock alone.
        const HANDLE there = CreateFileW(LongPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (there != INVALID_HANDLE_VALUE) {
            const bool same = SameFile(reinterpret_cast<HANDLE>(fHandle), there);
            CloseHandle(there);
            if (same)
                return Result::Taken;
        }
    }
    // The file held was deleted or replaced: only a lock on the file now at
    // path keeps writers apart.
    return TryLock(path, error);
}

void FileLock::Unlock() {
    if (fHandle == kNoHandle)
        return;
    // Closing the handle releases the lock.
    CloseHandle(reinterpret_cast<HANDLE>(fHandle));
    fHandle = kNoHandle;
}

} // namespace os
