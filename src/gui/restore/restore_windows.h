#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>

class TAppContext;
class TfrmMain;
class TfrmRestore;

// The open Restore windows, one per profile, shown again when asked for
// again and closed when their profile goes.
class TRestoreWindows : public QObject {
public:
    TRestoreWindows(TAppContext& context, QObject* parent);
    ~TRestoreWindows() override;

    void Show(const QString& uid);
    TfrmRestore* WindowOf(const QString& uid) const;

private:
    TAppContext& fContext;
    std::map<QString, std::unique_ptr<TfrmRestore>> fWindows;
};

// Sets the main window's ShowRestore hook.
void InstallRestoreWindows(TfrmMain& window, TAppContext& context);
