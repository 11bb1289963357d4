#pragma once

#include "restore/restore_run.h"
#include "restore/restore_version.h"
#include "restore/version_tree.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;
class TAppContext;
class TRestoreCommand;

// The Restore window of one profile: its versions (date, size, entries), the
// chosen version's tree with a search field that finds a name or mask across
// all versions and shows each match's versions, and a restore of what is
// chosen to the original places or into a folder. The existing-item question
// is asked here with "For all"; progress comes with Stop (a stopped restore
// leaves each item whole in one place), and the result with "Show in the file
// manager". The restore itself runs on a worker of its own; the window only
// watches and asks.
class TfrmRestore : public QWidget {
    Q_OBJECT
public:
    TfrmRestore(TAppContext& context, const QString& uid, QWidget* parent = nullptr);
    ~TfrmRestore() override;

    void SetLanguageToForm();
    // Reads the versions again.
    void Reload();
    bool Running() const { return fCommand != nullptr; }
    const std::vector<TRestoreVersion>& Versions() const { return fVersions; }
    // The folder picker; tests put their own answer here.
    std::function<QString()> PickFolder;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ShowVersion();
    void Search();
    void StartRestore();
    void Finished(const TRestoreReport& report);
    void Warn(const QString& text);
    // The version rows and paths chosen in the tree (search results count by their path).
    std::vector<std::string> ChosenPaths() const;
    int CurrentVersion() const;
    TExistingRule AskExisting(const QString& target, bool& forAll);

    TAppContext& fContext;
    QString fUid;
    TVersionTreeCache fCache;
    std::vector<TRestoreVersion> fVersions;
    std::unique_ptr<TRestoreCommand> fCommand;
    QString fLastFolder;
    bool fCloseWhenDone = false;

    QLabel* lbVersions = nullptr;
    QTreeWidget* tvVersions = nullptr;
    QLineEdit* edSearch = nullptr;
    QTreeWidget* tvTree = nullptr;
    QRadioButton* rbOriginal = nullptr;
    QRadioButton* rbFolder = nullptr;
    QLineEdit* edFolder = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnStop = nullptr;
    QProgressBar* pbProgress = nullptr;
    QLabel* lbResult = nullptr;
    QPlainTextEdit* edProblems = nullptr;
    QPushButton* btnShow = nullptr;
    QTimer* fSearchTimer = nullptr;
    QTimer* fProgressTimer = nullptr;
};
