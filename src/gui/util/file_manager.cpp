/*
 * Sends ShowItems or ShowFolders requests to the freedesktop file manager without waiting for the
 * reply. When the bus is disconnected or the call ends in an error or a timeout, it opens a folder
 * through QDesktopServices instead. The bus is the session bus unless a live TScopedFileManagerBus
 * has set an override. That override is restored when the scope object is destroyed.
 */
#include "gui/util/file_manager.h"

#include "gui/util/file_uri.h"
#include "util/path_delim.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
// A file manager started on demand may take a moment to answer.
constexpr int kAnswerTimeoutMs = 10000;

std::optional<QDBusConnection>& BusOverride() {
    // Empty means the session bus; otherwise it holds the override of the innermost live
    // TScopedFileManagerBus.
    static std::optional<QDBusConnection> bus;
    return bus;
}

QDBusConnection Bus() { return BusOverride() ? *BusOverride() : QDBusConnection::sessionBus(); }

QString WithoutTrailingDelim(QString path) {
    // Strips every trailing delimiter but never empties the path: a path made of a single
    // delimiter stays as it is.
    while (path.size() > 1 && path.endsWith(kPathDelim))
        path.chop(1);
    return path;
}

void OpenWithDesktop(const QString& folder) {
    QDesktopServices::openUrl(QUrl::fromEncoded(FileUri(folder), QUrl::StrictMode));
}

// Asks the file manager (method ShowItems or ShowFolders) for uri; when
// nobody answers, or the answer is an error, opens fallbackFolder instead.
void AskFileManager(const QString& method, const QByteArray& uri, const QString& fallbackFolder) {
    QDBusConnection bus = Bus();
    if (!bus.isConnected()) {
        OpenWithDesktop(fallbackFolder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, method);
    // The URI is plain ASCII after percent-encoding, so the Latin-1 conversion keeps it byte for
    // byte; an empty string is the second argument.
    call << QStringList{QString::fromLatin1(uri)} << QString();
    // Parented to the application so it outlives this call; the handler deletes it once the answer
    // or the timeout arrives.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerTimeoutMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallbackFolder](QDBusPendingCallWatcher* done) {
                         if (done->isError())
                             OpenWithDesktop(fallbackFolder);
                         done->deleteLater();
                     });
}

} // namespace

void ShowItemInFileManager(const QString& path) {
    const QString item = WithoutTrailingDelim(path);
    // The folder is everything up to and including the last delimiter. An item with no delimiter
    // gives an empty folder, and then the item itself is the fallback.
    const QString folder = item.left(item.lastIndexOf(kPathDelim) + 1);
    AskFileManager(QStringLiteral("ShowItems"), FileUri(item), folder.isEmpty() ? item : folder);
}

void OpenFolderInFileManager(const QString& folder) {
    const QString item = WithoutTrailingDelim(folder);
    AskFileManager(QStringLiteral("ShowFolders"), FileUri(item), item);
}

// Saves the current override, possibly empty, so that nested scopes restore in reverse order.
TScopedFileManagerBus::TScopedFileManagerBus(const QDBusConnection& bus) : fPrevious(BusOverride()) {
    BusOverride() = bus;
}

TScopedFileManagerBus::~TScopedFileManagerBus() { BusOverride() = fPrevious; }
