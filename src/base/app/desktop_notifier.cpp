#include "app/desktop_notifier.h"

#include "util/main_thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kAnswerTimeoutMs = 10000;

// A session bus is named by the environment or listens at its standard place;
// without either (a plain terminal, a service) nothing is tried, which spares
// the thread Qt starts for a connection.
bool SessionBusExpected() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

void TDesktopNotifier::Notify(const QString& title, const QString& text, bool critical) {
    if (!SessionBusExpected())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // urgency: 1 normal, 2 critical (the server keeps those until closed).
    const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue<uchar>(critical ? 2 : 1)},
                            {QStringLiteral("desktop-entry"), QStringLiteral("norvane-backup")}};
    call << QStringLiteral("Norvane Backup") << uint(0) << QStringLiteral("norvane-backup") << title << text
         << QStringList() << hints << int(-1);
    // Asked without waiting: a slow or missing server never holds up the program.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerTimeoutMs), QCoreApplication::instance());
    ++*fPending;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [pending = fPending](QDBusPendingCallWatcher* done) {
                         --*pending;
                         done->deleteLater();
                     });
}

void TDesktopNotifier::WaitForAnswers(int waitMs) {
    QDeadlineTimer deadline(waitMs);
    ServeMainThreadWhile([this, &deadline] { return *fPending > 0 && !deadline.hasExpired(); });
}
