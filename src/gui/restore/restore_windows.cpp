/*
 * Keeps at most one Restore window per profile uid in a map that owns them. Show creates a window
 * when none exists, or reloads an idle one, and then brings it to the front. A profile that is
 * about to be removed loses its window. InstallRestoreWindows parents the manager to the main
 * window and wires its hook to Show.
 */
#include "gui/restore/restore_windows.h"

#include "app/app_context.h"
#include "gui/app/main_window.h"
#include "gui/restore/restore_window.h"
#include "gui/util/window_helpers.h"
#include "profiles/engine_events.h"

TRestoreWindows::TRestoreWindows(TAppContext& context, QObject* parent) : QObject(parent), fContext(context) {
    connect(&context.Events(), &TEngineEvents::profileAboutToBeRemoved, this, [this](const QString& uid) {
        const auto found = fWindows.find(uid);
        if (found == fWindows.end())
            return;
        // The window is released and deleted later, so it is not destroyed while the removal
        // signal is still being delivered.
        found->second.release()->deleteLater();
        fWindows.erase(found);
    });
}

TRestoreWindows::~TRestoreWindows() = default;

void TRestoreWindows::Show(const QString& uid) {
    auto found = fWindows.find(uid);
    if (found == fWindows.end())
        found = fWindows.emplace(uid, std::make_unique<TfrmRestore>(fContext, uid)).first;
    else if (!found->second->Running())
        found->second->Reload();
    ShowInFront(found->second.get());
}

TfrmRestore* TRestoreWindows::WindowOf(const QString& uid) const {
    const auto found = fWindows.find(uid);
    return found == fWindows.end() ? nullptr : found->second.get();
}

void InstallRestoreWindows(TfrmMain& window, TAppContext& context) {
    auto* windows = new TRestoreWindows(context, &window);
    windows->setObjectName(QStringLiteral("restoreWindows"));
    // The hook captures a raw pointer, which stays valid because the manager is a child of the
    // main window.
    window.Hooks().ShowRestore = [windows](const QString& uid) { windows->Show(uid); };
}
