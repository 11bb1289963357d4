#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class TAppContext;
class TfrmMain;

// The result windows of the sync and folder archiving profiles. A profile's
// window is made the first time it is asked for, centred on the main window,
// and then kept (closing only hides it) until its profile goes or the main
// window closes. Each is a window of its own with its own taskbar entry.
class TResultWindows : public QObject {
    Q_OBJECT
public:
    // Where a result window's "Run history..." and "Restore files..." go.
    struct TOtherWindows {
        std::function<void(const QString& uid)> ShowHistory;
        std::function<void(const QString& uid)> ShowRestore;
    };
    TResultWindows(TAppContext& context, QWidget* mainWindow, TOtherWindows others = {});
    ~TResultWindows() override;

    // Shows the profile's result window in front; nothing for a profile
    // without one (an archive backup) or an unknown UID.
    void Show(const QString& uid);
    // The profile's window when it was made, else null.
    QWidget* WindowOf(const QString& uid) const;

private:
    std::unique_ptr<QWidget> Make(const QString& uid) const;
    void ProfileGoes(const QString& uid);

    TAppContext& fContext;
    QPointer<QWidget> fMainWindow;
    TOtherWindows fOthers;
    std::map<QString, std::unique_ptr<QWidget>> fWindows;
};

// Points the main window's "Show result" at the result windows.
void InstallResultWindows(TfrmMain& window, TAppContext& context);
