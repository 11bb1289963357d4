/*
 * Makes sure a QCoreApplication exists and serves the main thread's events until a condition holds
 * or a deadline passes.
 */
#include "qt_app.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

void EnsureQtApp() {
    if (QCoreApplication::instance())
        return;
    // Static, because QCoreApplication needs argc and argv to stay valid for its whole life.
    static int argc = 1;
    static char name[] = "norvane-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents alone does not run deleteLater's deletions outside a running event loop,
        // so they are sent here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}
