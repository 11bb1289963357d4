#include "gui/profiles/profile_commands.h"

#include "app/app_context.h"
#include "gui/profiles/profile_editor.h"

#include <QFileInfo>

#include <memory>

namespace {

// The one editor window of a parent window, made at its first use and reused
// afterwards, so that what it remembers (the last version count of a new
// archive backup) lasts as long as the program; without a parent, a window
// for this one use.
class TEditorWindow {
public:
    TEditorWindow(TAppContext& context, QWidget* parent, const TGeneralSettingsHooks& hooks) {
        fWindow = parent ? parent->findChild<TfrmProfile*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (!fWindow || &fWindow->Context() != &context) {
            fOwned = std::make_unique<TfrmProfile>(context, parent);
            fWindow = fOwned.get();
            if (parent)
                fOwned.release(); // the parent keeps it
        }
        fWindow->SetHooks(hooks);
        if (fWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != context.Options.StayOnTop)
            fWindow->setWindowFlag(Qt::WindowStaysOnTopHint, context.Options.StayOnTop);
    }
    TfrmProfile* operator->() const { return fWindow; }

private:
    TfrmProfile* fWindow = nullptr;
    std::unique_ptr<TfrmProfile> fOwned;
};

} // namespace

bool EditProfile(TAppContext& context, const QString& uid, QWidget* parent, const TGeneralSettingsHooks& hooks) {
    TEditorWindow window(context, parent, hooks);
    if (!window->SetProfile(uid, TBackupClass::bcNone))
        return false;
    return window->exec() == QDialog::Accepted;
}

QString CreateProfile(TAppContext& context, TBackupClass kind, QWidget* parent, const TGeneralSettingsHooks& hooks) {
    if (kind == TBackupClass::bcNone)
        return {};
    TEditorWindow window(context, parent, hooks);
    window->SetProfile(QString(), kind);
    window->exec();
    return window->CreatedUID();
}

bool EditGeneralSettings(TAppContext& context, QWidget* parent, const TGeneralSettingsHooks& hooks) {
    TEditorWindow window(context, parent, hooks);
    window->SetMainAppSettings(hooks);
    return window->exec() == QDialog::Accepted;
}

bool IsFirstStart(const TAppContext& context) { return !QFileInfo::exists(context.Paths().SettingsFile()); }
