#pragma once

// A file system of its own for one test: a tmpfs mounted on a folder (made
// when missing) for the object's lifetime. Mounting needs root; where the
// system refuses, mounted() is false and why() says what it answered, so the
// test can skip with that reason.

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

class TmpfsMount {
public:
    explicit TmpfsMount(const QString& folder, const char* size = "size=64m") : fFolder(folder) {
        QDir().mkpath(folder);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, size) == 0)
            fMounted = true;
        else
            fWhy = QStringLiteral("mounting a tmpfs on %1 failed: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~TmpfsMount() {
        if (fMounted)
            ::umount2(QFile::encodeName(fFolder).constData(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return fMounted; }
    const QString& why() const { return fWhy; }

private:
    QString fFolder;
    bool fMounted = false;
    QString fWhy;
};
