#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

// Shows files and folders in the desktop's file manager through its
// freedesktop.org interface (org.freedesktop.FileManager1 on the session
// bus). When no file manager answers, the folder is opened with the
// desktop's default handler instead. Paths go as file URIs made from their
// bytes (FileUri), so names that are not UTF-8 arrive unchanged. Neither call
// waits for the file manager.

// The item (a file or a folder) selected in the folder that holds it.
void ShowItemInFileManager(const QString& path);
// The folder itself, opened.
void OpenFolderInFileManager(const QString& folder);

// While one lives, the calls go to this bus instead of the session bus (a
// test's own bus with its own file manager, or none).
class TScopedFileManagerBus {
public:
    explicit TScopedFileManagerBus(const QDBusConnection& bus);
    ~TScopedFileManagerBus();
    TScopedFileManagerBus(const TScopedFileManagerBus&) = delete;
    TScopedFileManagerBus& operator=(const TScopedFileManagerBus&) = delete;

private:
    std::optional<QDBusConnection> fPrevious;
};
