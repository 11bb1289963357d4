/*
 * Runs the Restore window of one profile. Reload lists the versions, and choosing one makes
 * ShowVersion fill the tree with that version's entries. Typing in the search field waits on a
 * timer and then lets Search replace the tree with matches from every version. StartRestore hands
 * the chosen paths to a TRestoreCommand that runs on a worker, polls its progress on a second
 * timer, and routes each existing-item question back to this thread. Finished shows the counts and
 * failures, then drops the command. The row index of a version in tvVersions is always its index
 * in fVersions, and several steps rely on that.
 */
#include "gui/restore/restore_window.h"

#include "app/app_context.h"
#include "app/restore_commands.h"
#include "gui/restore/restore_question.h"
#include "gui/util/file_manager.h"
#include "lang/language.h"
#include "os/trash.h"
#include "profiles/backup_profile.h"
#include "restore/profile_versions.h"
#include "restore/restore_run.h"
#include "restore/version_find.h"
#include "util/native_path.h"
#include "util/text_format.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Tree rows keep the entry's stored name (bytes) and, for a search result's
// version row, the version's index.
constexpr int kNameRole = Qt::UserRole;
// Only the version child rows of a search result carry this role, so its presence tells them apart
// from path rows.
constexpr int kVersionRole = Qt::UserRole + 1;

QString DateText(const QDateTime& date) { return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Nanoseconds become milliseconds by integer division, so 1700000000123456789 ns gives
// 1700000000123 ms, and the part below one millisecond is dropped.
QString EntryTime(std::int64_t ns) {
    return DateText(QDateTime::fromMSecsSinceEpoch(ns / 1000000));
}

} // namespace

TfrmRestore::TfrmRestore(TAppContext& context, const QString& uid, QWidget* parent)
    : QWidget(parent, Qt::Window), fContext(context), fUid(uid) {
    setObjectName(QStringLiteral("frmRestore"));
    // Closing only hides the window, so the object survives with its versions and cache, and its
    // owner decides when it is destroyed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(900, 560);

    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    lbVersions = new QLabel(left);
    leftLayout->addWidget(lbVersions);
    tvVersions = new QTreeWidget(left);
    tvVersions->setObjectName(QStringLiteral("tvVersions"));
    tvVersions->setRootIsDecorated(false);
    tvVersions->setColumnCount(4);
    leftLayout->addWidget(tvVersions);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    edSearch = new QLineEdit(right);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setClearButtonEnabled(true);
    rightLayout->addWidget(edSearch);
    tvTree = new QTreeWidget(right);
    tvTree->setObjectName(QStringLiteral("tvTree"));
    tvTree->setColumnCount(3);
    tvTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvTree->setUniformRowHeights(true);
    rightLayout->addWidget(tvTree);
    // The right pane, which holds the search field and the tree, gets twice the share of extra
    // width that the version list gets.
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    auto* where = new QGridLayout;
    rbOriginal = new QRadioButton(this);
    rbOriginal->setObjectName(QStringLiteral("rbOriginal"));
    rbOriginal->setChecked(true);
    rbFolder = new QRadioButton(this);
    rbFolder->setObjectName(QStringLiteral("rbFolder"));
    edFolder = new QLineEdit(this);
    edFolder->setObjectName(QStringLiteral("edFolder"));
    btnBrowse = new QPushButton(this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    where->addWidget(rbOriginal, 0, 0, 1, 3);
    where->addWidget(rbFolder, 1, 0);
    where->addWidget(edFolder, 1, 1);
    where->addWidget(btnBrowse, 1, 2);
    layout->addLayout(where);

    auto* actions = new QHBoxLayout;
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setVisible(false);
    btnRestore = new QPushButton(this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnRestore->setDefault(true);
    btnStop = new QPushButton(this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setEnabled(false);
    actions->addWidget(pbProgress, 1);
    actions->addStretch();
    actions->addWidget(btnRestore);
    actions->addWidget(btnStop);
    layout->addLayout(actions);

    auto* result = new QHBoxLayout;
    lbResult = new QLabel(this);
    lbResult->setObjectName(QStringLiteral("lbResult"));
    lbResult->setWordWrap(true);
    btnShow = new QPushButton(this);
    btnShow->setObjectName(QStringLiteral("btnShowInFileManager"));
    btnShow->setVisible(false);
    result->addWidget(lbResult, 1);
    result->addWidget(btnShow);
    layout->addLayout(result);
    edProblems = new QPlainTextEdit(this);
    edProblems->setObjectName(QStringLiteral("edProblems"));
    edProblems->setReadOnly(true);
    edProblems->setVisible(false);
    edProblems->setMaximumHeight(120);
    layout->addWidget(edProblems);

    fSearchTimer = new QTimer(this);
    fSearchTimer->setSingleShot(true);
    // Every text change restarts this single-shot timer, so Search runs once, only after typing
    // has paused for 300 ms.
    fSearchTimer->setInterval(300);
    fProgressTimer = new QTimer(this);
    // Progress is polled at this rate only while a restore runs; StartRestore starts the timer and
    // Finished stops it.
    fProgressTimer->setInterval(200);

    connect(tvVersions, &QTreeWidget::currentItemChanged, this, [this] {
        // While a search is shown, the tree holds results across all versions, so changing the
        // version leaves them in place.
        if (edSearch->text().isEmpty())
            ShowVersion();
    });
    connect(edSearch, &QLineEdit::textChanged, fSearchTimer, qOverload<>(&QTimer::start));
    connect(fSearchTimer, &QTimer::timeout, this, &TfrmRestore::Search);
    connect(tvTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Choosing a version under a search result chooses that version.
        if (item && item->data(0, kVersionRole).isValid())
            tvVersions->setCurrentItem(tvVersions->topLevelItem(item->data(0, kVersionRole).toInt()));
    });
    // textEdited fires only on user edits and not on setText, so the Browse handler sets the radio
    // button itself.
    connect(edFolder, &QLineEdit::textEdited, this, [this] { rbFolder->setChecked(true); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        const QString folder =
            PickFolder ? PickFolder() : QFileDialog::getExistingDirectory(this, rbFolder->text(), edFolder->text());
        if (!folder.isEmpty()) {
            edFolder->setText(folder);
            rbFolder->setChecked(true);
        }
    });
    connect(btnRestore, &QPushButton::clicked, this, &TfrmRestore::StartRestore);
    connect(btnStop, &QPushButton::clicked, this, [this] {
        if (fCommand)
            fCommand->Stop();
    });
    connect(btnShow, &QPushButton::clicked, this, [this] { OpenFolderInFileManager(fLastFolder); });
    connect(fProgressTimer, &QTimer::timeout, this, [this] {
        if (!fCommand)
            return;
        const TRestoreProgress progress = fCommand->Progress();
        // A known total is shown in thousandths: 250 of 1000 bytes done gives 250 of 1000. A total
        // of zero sets both maximum and value to 0, which makes the bar a busy indicator.
        pbProgress->setMaximum(progress.BytesTotal > 0 ? 1000 : 0);
        pbProgress->setValue(progress.BytesTotal > 0 ? static_cast<int>(progress.BytesDone * 1000 / progress.BytesTotal)
                                                     : 0);
        // The label shows file counts while the bar shows byte progress, for example 3 / 10.
        pbProgress->setFormat(QStringLiteral("%1 / %2").arg(progress.FilesDone).arg(progress.FilesTotal));
    });

    SetLanguageToForm();
    // Reload runs last because selecting its first row fires currentItemChanged, which needs the
    // tree and the search field to exist already.
    Reload();
}

TfrmRestore::~TfrmRestore() {
    // Never waited for here: the worker may be waiting for this thread.
    if (fCommand) {
        fCommand->Stop();
        // release gives up ownership without deleting. The completion callback in StartRestore
        // finds that this window is gone and deletes the command through its started cell.
        fCommand.release();
    }
}

void TfrmRestore::SetLanguageToForm() {
    const TLumo_BackupProfile* profile = fContext.FindProfileByUID(fUid);
    // The profile's uid stands in for the title when the profile is no longer found.
    setWindowTitle(FillPlaceholders(LngText(Lng::lng_Restore_Title), QLatin1StringView("%s"), {profile ? profile->Title() : fUid}));
    lbVersions->setText(LngText(Lng::lng_Restore_Versions));
    tvVersions->setHeaderLabels({LngText(Lng::lng_Restore_ColDate), LngText(Lng::lng_Restore_ColSize),
                                 LngText(Lng::lng_Restore_ColEntries), LngText(Lng::lng_Restore_ColPlace)});
    tvTree->setHeaderLabels(
        {LngText(Lng::lng_Restore_ColName), LngText(Lng::lng_Restore_ColSize), LngText(Lng::lng_Restore_ColDate)});
    edSearch->setPlaceholderText(LngText(Lng::lng_Restore_Search));
    rbOriginal->setText(LngText(Lng::lng_Restore_ToOriginal));
    rbFolder->setText(LngText(Lng::lng_Restore_ToFolder));
    btnBrowse->setText(LngText(Lng::lng_Restore_Browse));
    btnRestore->setText(LngText(Lng::lng_Restore_Start));
    btnStop->setText(LngText(Lng::lng_Restore_Stop));
    btnShow->setText(LngText(Lng::lng_Restore_ShowInFileManager));
}

void TfrmRestore::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        SetLanguageToForm();
    QWidget::changeEvent(event);
}

// Clears both the list and the rows before refilling, so a profile that is not found leaves an
// empty window. ListProfileVersions also gets the trash folders and the shared tree cache.
void TfrmRestore::Reload() {
    fVersions.clear();
    tvVersions->clear();
    if (const TLumo_BackupProfile* profile = fContext.FindProfileByUID(fUid))
        fVersions = ListProfileVersions(*profile, fCache, os::TrashFolders());
    for (const TRestoreVersion& version : fVersions) {
        auto* row = new QTreeWidgetItem(tvVersions);
        row->setText(0, DateText(version.Date));
        row->setText(1, SizeToText(version.Size));
        // A version with a problem shows "-" in place of an entry count, and the problem text
        // becomes the date cell's tooltip.
        row->setText(2, version.Problem.isEmpty() ? QString::number(version.Entries) : QStringLiteral("-"));
        row->setText(3, version.Place);
        if (!version.Problem.isEmpty())
            row->setToolTip(0, version.Problem);
    }
    // Only the first three columns are sized to their contents; the place column is left as it is.
    for (int column = 0; column < 3; ++column)
        tvVersions->resizeColumnToContents(column);
    if (tvVersions->topLevelItemCount() > 0)
        tvVersions->setCurrentItem(tvVersions->topLevelItem(0));
}

int TfrmRestore::CurrentVersion() const {
    QTreeWidgetItem* item = tvVersions->currentItem();
    // Returns -1 when no row is current, and otherwise the row index, which is also the index into
    // fVersions.
    return item ? tvVersions->indexOfTopLevelItem(item) : -1;
}

void TfrmRestore::ShowVersion() {
    // The tree is cleared before the version is checked, so an unreadable version leaves it empty
    // and puts the problem in lbResult.
    tvTree->clear();
    const int index = CurrentVersion();
    if (index < 0)
        return;
    // The cache supplies the entry tree, so choosing a version again can reuse the tree it already
    // read.
    const TVersionTreePtr tree = fCache.Tree(fVersions[static_cast<std::size_t>(index)]);
    if (!tree->Ok) {
        lbResult->setText(FillPlaceholders(LngText(Lng::lng_Restore_Unreadable), QLatin1StringView("%s"), {tree->Problem}));
        return;
    }
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(tree->Entries.size()));
    for (std::size_t i = 0; i < tree->Entries.size(); ++i) {
        const TVersionEntry& entry = tree->Entries[i];
        auto* row = new QTreeWidgetItem;
        const bool folder = entry.Kind == TVersionEntry::Type::Folder;
        // A trailing "/" marks folders in the name column, and folders show no size.
        row->setText(0, ShownEntryName(entry.Name) + (folder ? QStringLiteral("/") : QString()));
        row->setText(1, folder ? QString() : SizeToText(entry.Size));
        row->setText(2, EntryTime(entry.ModifiedNs));
        // The entry's stored bytes are kept apart from the shown name, and ChosenPaths sends these
        // bytes back to the restore.
        row->setData(0, kNameRole, QByteArray::fromStdString(entry.Name));
        rows << row;
    }
    // The rows are built outside the widget and added in one call, then sorted by the shown name
    // text.
    tvTree->addTopLevelItems(rows);
    tvTree->sortItems(0, Qt::AscendingOrder);
    tvTree->resizeColumnToContents(0);
}

void TfrmRestore::Search() {
    const QString mask = edSearch->text().trimmed();
    // A mask that is empty after trimming returns the tree to the current version's view instead
    // of searching.
    if (mask.isEmpty()) {
        ShowVersion();
        return;
    }
    tvTree->clear();
    // Each found path becomes an expanded top row with one child row per version that holds it,
    // labelled with that version's date and whether it changed.
    const TFindResult found = FindInVersions(fVersions, mask, fCache);
    for (const TFoundPath& path : found.Paths) {
        auto* row = new QTreeWidgetItem(tvTree);
        row->setText(0, path.Shown);
        row->setData(0, kNameRole, QByteArray::fromStdString(path.Name));
        for (const TFoundIn& in : path.Versions) {
            auto* version = new QTreeWidgetItem(row);
            version->setText(0, DateText(fVersions[static_cast<std::size_t>(in.Version)].Date) + QStringLiteral(" — ") +
                                    LngText(in.Differs ? Lng::lng_Restore_Changed : Lng::lng_Restore_Same));
            version->setText(1, SizeToText(in.Size));
            version->setText(2, EntryTime(in.ModifiedNs));
            // Child rows carry the same name bytes as their path row, so selecting either one
            // chooses the same path.
            version->setData(0, kNameRole, QByteArray::fromStdString(path.Name));
            version->setData(0, kVersionRole, in.Version);
        }
        row->setExpanded(true);
    }
    tvTree->resizeColumnToContents(0);
}

std::vector<std::string> TfrmRestore::ChosenPaths() const {
    std::vector<std::string> paths;
    for (const QTreeWidgetItem* item : tvTree->selectedItems()) {
        const std::string name = item->data(0, kNameRole).toByteArray().toStdString();
        // A path row and its version rows share one name, so each name is kept once, in the order
        // it was first met in the selection.
        if (std::find(paths.begin(), paths.end(), name) == paths.end())
            paths.push_back(name);
    }
    return paths;
}

void TfrmRestore::Warn(const QString& text) {
    QMessageBox::warning(this, windowTitle(), text);
}

TExistingRule TfrmRestore::AskExisting(const QString& target, bool& forAll) {
    // The dialog is modal. If it is closed without a button, the answer is Skip together with the
    // state of the "For all" box.
    TfrmRestoreQuestion question(target, this);
    question.exec();
    forAll = question.ForAll();
    return question.Rule();
}

void TfrmRestore::StartRestore() {
    // Only one restore runs per window; clicks made while it runs are ignored.
    if (fCommand)
        return;
    const int index = CurrentVersion();
    // Warn returns void, so returning its call both warns and leaves the function.
    if (index < 0)
        return Warn(LngText(Lng::lng_Restore_NothingChosen));
    TRestoreRequest request;
    request.Version = fVersions[static_cast<std::size_t>(index)];
    request.Paths = ChosenPaths();
    if (rbFolder->isChecked()) {
        if (edFolder->text().trimmed().isEmpty())
            return Warn(LngText(Lng::lng_Restore_NoFolder));
        // The folder is trimmed and converted to a native path. Left empty, ToFolder selects the
        // original places.
        request.ToFolder = PathToNative(edFolder->text().trimmed());
    }
    request.Existing = TExistingRule::Ask;
    // The worker waits for the answer; the window never waits for the worker.
    // The application carries the call, so a window that went meanwhile is
    // noticed on the main thread (the answer is then Skip, and the restore
    // has been told to stop).
    const QPointer<TfrmRestore> self(this);
    // Runs on the worker. The blocking queued call holds the worker until the main thread has run
    // the lambda, so capturing target, forAll and rule by reference is valid for that whole time.
    request.Ask = [self](const QString& target, bool& forAll) {
        TExistingRule rule = TExistingRule::Skip;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, &target, &forAll, &rule] {
                if (self)
                    rule = self->AskExisting(target, forAll);
            },
            Qt::BlockingQueuedConnection);
        return rule;
    };
    // The folder that "Show in the file manager" later opens is the chosen folder, or else the
    // version's original root.
    fLastFolder = PathFromNative(request.ToFolder.empty() ? request.Version.OriginalRoot : request.ToFolder);
    QString refusal;
    // The callback may need the command after the window is gone, but the pointer exists only once
    // StartRequest returns, so it is shared through this cell and set right after.
    auto started = std::make_shared<TRestoreCommand*>(nullptr);
    fCommand = TRestoreCommand::StartRequest(
        fContext, fUid, std::move(request),
        [self, started](const TRestoreReport& report) {
            if (self)
                self->Finished(report);
            else if (*started) // the window went first and left the command to end alone
                (*started)->deleteLater();
        },
        refusal);
    *started = fCommand.get();
    // A null command means the start was refused; the warning names the profile as running.
    if (!fCommand) {
        const TLumo_BackupProfile* profile = fContext.FindProfileByUID(fUid);
        return Warn(FillPlaceholders(LngText(Lng::lng_Restore_ProfileRunning), QLatin1StringView("%s"),
                                    {profile ? profile->Title() : fUid}));
    }
    // The buttons and result area switch to their running state only once the command really
    // started.
    btnRestore->setEnabled(false);
    btnStop->setEnabled(true);
    btnShow->setVisible(false);
    edProblems->clear();
    edProblems->setVisible(false);
    lbResult->clear();
    pbProgress->setVisible(true);
    fProgressTimer->start();
}

void TfrmRestore::Finished(const TRestoreReport& report) {
    fProgressTimer->stop();
    pbProgress->setVisible(false);
    btnRestore->setEnabled(true);
    btnStop->setEnabled(false);
    // Only failed lines are listed, one per line as path: problem.
    QStringList problems;
    for (const TRestoreLine& line : report.Lines)
        if (line.Action == TRestoreAction::Failed)
            problems << line.Path + QStringLiteral(": ") + line.Problem;
    // A report-level problem replaces the counts. Otherwise the %d slots take created, replaced,
    // kept both, skipped and failed, in that order, with a "Stopped" prefix if the restore was
    // stopped.
    if (!report.Problem.isEmpty())
        lbResult->setText(FillPlaceholders(LngText(Lng::lng_Restore_Unreadable), QLatin1StringView("%s"), {report.Problem}));
    else
        lbResult->setText(
            (report.Stopped ? LngText(Lng::lng_Restore_Stopped) + QLatin1Char(' ') : QString()) +
            FillPlaceholders(LngText(Lng::lng_Restore_Done), QLatin1StringView("%d"),
                             {QString::number(report.Created), QString::number(report.Replaced),
                              QString::number(report.KeptBoth), QString::number(report.Skipped),
                              QString::number(report.Failed)}));
    edProblems->setPlainText(problems.join(QLatin1Char('\n')));
    edProblems->setVisible(!problems.isEmpty());
    // The file manager button appears only when the restore had no report-level problem.
    btnShow->setVisible(report.Problem.isEmpty());
    // Released once this call, made from inside it, has returned.
    fCommand.release()->deleteLater();
    // fCommand is null by now, so this close passes through closeEvent and the window actually
    // closes.
    if (fCloseWhenDone)
        close();
}

void TfrmRestore::closeEvent(QCloseEvent* event) {
    // A running restore is stopped first; the window closes when it has ended.
    if (fCommand) {
        // Finished sees this flag and calls close once the stopped command has ended.
        fCloseWhenDone = true;
        fCommand->Stop();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
