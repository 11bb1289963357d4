/*
 * Shows the stored run history for one profile, or for all of them, in a window. The upper table
 * lists the runs and the lower one lists the changed entries of the current run, filtered by path.
 * FillProfiles fills the profile box with its signals blocked. Reload then reads up to kShownRuns
 * runs from the history store, keeps the same run selected by its Id, and calls
 * ShowEntriesOfSelected. That method reads the current run's changes and picks the note shown at
 * the bottom. Reload runs when the box changes and when a new run is stored. SelectionText builds
 * the copied text from both models.
 */
#include "gui/history/history_window.h"

#include "app/app_context.h"
#include "app/run_history.h"
#include "gui/history/history_models.h"
#include "gui/images/program_images.h"
#include "history/history_store.h"
#include "lang/language.h"
#include "profiles/task_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Both tables share this setup: read-only, whole-row single selection, no word wrap.
QTableView* MakeTable(QAbstractItemModel* model, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    // Rows of one height: a long history scrolls without measuring each row.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The fixed height is the font height plus 6 px of padding.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

} // namespace

THistoryWindow::THistoryWindow(TAppContext& context, const QString& profileUID, QWidget* parent)
    : QWidget(parent, Qt::Window), fContext(context) {
    setObjectName(QStringLiteral("frmHistory"));
    setWindowIcon(ProgramIcon(EProgramImage::ProgramIcon));
    resize(1180, 620);

    fProfileLabel = new QLabel(this);
    fProfiles = new QComboBox(this);
    fProfiles->setObjectName(QStringLiteral("cbProfile"));
    fProfiles->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fProfileLabel->setBuddy(fProfiles);

    fRunModel = new THistoryRunModel(this);
    fRunView = MakeTable(fRunModel, this);
    fRunView->setObjectName(QStringLiteral("tvRuns"));
    QHeaderView* header = fRunView->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The last column, the error text, takes whatever width is left.
    header->setStretchLastSection(true);

    fEntriesLabel = new QLabel(this);
    fFilter = new QLineEdit(this);
    fFilter->setObjectName(QStringLiteral("edFilter"));
    fFilter->setClearButtonEnabled(true);
    fEntryModel = new THistoryEntryModel(this);
    fEntryFilter = new QSortFilterProxyModel(this);
    fEntryFilter->setSourceModel(fEntryModel);
    // The filter matches only the path column, as a case-insensitive fixed string (set in
    // textChanged below).
    fEntryFilter->setFilterKeyColumn(THistoryEntryModel::colPath);
    fEntryFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    fEntryView = MakeTable(fEntryFilter, this);
    fEntryView->setObjectName(QStringLiteral("tvEntries"));
    fEntryView->horizontalHeader()->setStretchLastSection(true);
    fEntryView->horizontalHeader()->resizeSection(THistoryEntryModel::colStatus, 110);
    fEntryView->horizontalHeader()->resizeSection(THistoryEntryModel::colOutcome, 120);

    fNote = new QLabel(this);
    fNote->setObjectName(QStringLiteral("lblNote"));
    fNote->setWordWrap(true);
    fCopy = new QPushButton(this);
    fCopy->setObjectName(QStringLiteral("btnCopy"));
    fClose = new QPushButton(this);
    fClose->setObjectName(QStringLiteral("btnClose"));

    auto* top = new QHBoxLayout;
    top->addWidget(fProfileLabel);
    top->addWidget(fProfiles);
    top->addStretch(1);
    auto* entriesBar = new QHBoxLayout;
    entriesBar->addWidget(fEntriesLabel);
    entriesBar->addStretch(1);
    entriesBar->addWidget(fFilter, 1);
    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addLayout(entriesBar);
    lowerLayout->addWidget(fEntryView);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(fRunView);
    splitter->addWidget(lower);
    // The runs get three parts of the height and the entries two.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fNote, 1);
    buttons->addWidget(fCopy);
    buttons->addWidget(fClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // FillProfiles blocks this signal, so only a choice made by the user reloads through this
    // connection.
    connect(fProfiles, &QComboBox::currentIndexChanged, this, [this] { Reload(); });
    connect(fRunView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowEntriesOfSelected(); });
    connect(fFilter, &QLineEdit::textChanged, this,
            [this](const QString& text) { fEntryFilter->setFilterFixedString(text); });
    connect(fCopy, &QPushButton::clicked, this, [this] { CopySelection(); });
    connect(fClose, &QPushButton::clicked, this, &QWidget::close);
    if (TRunHistory* history = context.History())
        connect(history, &TRunHistory::RunStored, this, [this] { Reload(); });
    // Deferred to the event loop, so the list is rebuilt after this signal has been delivered
    // rather than during it. The shown profile is kept; if it was the one removed, FillProfiles
    // adds it back under its uid.
    connect(&context.Events(), &TEngineEvents::profileAboutToBeRemoved, this, [this] {
        // The profile's runs stay in the history; only the list of names changes.
        QMetaObject::invokeMethod(this, [this] { FillProfiles(ShownProfile()); }, Qt::QueuedConnection);
    });

    // Runs before FillProfiles, so the box is still empty and its first item is left alone.
    // FillProfiles gives that item its text itself.
    SetLanguageToForm();
    FillProfiles(profileUID);
    Reload();
}

THistoryWindow::~THistoryWindow() = default;

void THistoryWindow::FillProfiles(const QString& select) {
    // Without the blocker, each clear and add could fire currentIndexChanged and reload. Callers
    // reload once themselves.
    const QSignalBlocker quiet(fProfiles);
    fProfiles->clear();
    // The empty uid stands for all profiles. It is also what ShownProfile returns for this item.
    fProfiles->addItem(LngText(Lng::lng_History_AllProfiles), QString());
    for (const QString& uid : fContext.DisplayOrderUIDs())
        if (const TLumo_BackupProfile* profile = fContext.FindProfileByUID(uid))
            fProfiles->addItem(profile->Title(), uid);
    const int index = fProfiles->findData(select);
    // A profile no longer in the settings still has its runs.
    if (index < 0 && !select.isEmpty())
        fProfiles->addItem(select, select);
    // An empty select finds item 0. If no match is found, the box falls back to item 0.
    fProfiles->setCurrentIndex(std::max(0, fProfiles->findData(select)));
}

QString THistoryWindow::ShownProfile() const { return fProfiles->currentData().toString(); }

void THistoryWindow::ShowProfile(const QString& profileUID) {
    FillProfiles(profileUID);
    Reload();
}

void THistoryWindow::Reload() {
    // The Id of the current run, or 0 when none is selected, so that the same run can be selected
    // again after the reset.
    const qint64 selected = [this] {
        const TRunRecord* run = fRunModel->RunAt(fRunView->currentIndex().row());
        return run ? run->Id : 0;
    }();
    THistoryStore store(fContext.Paths().DataFolder + THistoryStore::FileName());
    fError.clear();
    std::vector<TRunRecord> runs;
    QString error;
    // A missing store file is just an empty history. Only a file that exists but cannot be opened
    // is reported.
    if (store.OpenForReading(error))
        runs = store.Runs(ShownProfile(), kShownRuns, fError);
    else if (QFileInfo::exists(store.Path()))
        fError = error;
    fRunModel->SetRuns(std::move(runs));
    int row = 0;
    // With no match, row 0 stays selected, which is the newest run.
    for (int i = 0; i < fRunModel->rowCount(); ++i)
        if (fRunModel->RunAt(i)->Id == selected)
            row = i;
    if (fRunModel->rowCount() > 0)
        fRunView->setCurrentIndex(fRunModel->index(row, 0));
    // Also called here so the entries and the note are refreshed when the list is empty and no
    // current row changes.
    ShowEntriesOfSelected();
}

void THistoryWindow::ShowEntriesOfSelected() {
    const TRunRecord* run = fRunModel->RunAt(fRunView->currentIndex().row());
    THistoryChanges changes;
    if (run) {
        THistoryStore store(fContext.Paths().DataFolder + THistoryStore::FileName());
        QString error;
        if (store.OpenForReading(error))
            changes = store.Changes(run->Id, error);
    }
    // Kept for the note and for SelectionText, which both report the count of changes that were
    // not kept.
    fEntriesNotKept = changes.NotKept;
    fEntryModel->SetEntries(std::move(changes.Changes));
    // Notes in order of precedence: a read error first, then an empty history, then changes not
    // kept, otherwise no note.
    if (!fError.isEmpty())
        fNote->setText(FillPlaceholder(LngText(Lng::lng_History_Unreadable), QLatin1StringView("%s"), fError));
    else if (fRunModel->rowCount() == 0)
        fNote->setText(LngText(Lng::lng_History_NoRuns));
    else if (fEntriesNotKept > 0)
        fNote->setText(FillPlaceholder(LngText(Lng::lng_History_NotKept), QLatin1StringView("%s"),
                                       QString::number(fEntriesNotKept)));
    else
        fNote->clear();
    fCopy->setEnabled(run != nullptr);
}

QString THistoryWindow::SelectionText() const {
    const int row = fRunView->currentIndex().row();
    if (!fRunModel->RunAt(row))
        return {};
    QString text = fRunModel->RowText(row) + QLatin1Char('\n');
    // Only the entries the filter lets through are copied, in the proxy's order. Each proxy row is
    // mapped back to its source row for RowText.
    for (int i = 0; i < fEntryFilter->rowCount(); ++i)
        text += fEntryModel->RowText(fEntryFilter->mapToSource(fEntryFilter->index(i, 0)).row()) + QLatin1Char('\n');
    if (fEntriesNotKept > 0)
        text += FillPlaceholder(LngText(Lng::lng_History_NotKept), QLatin1StringView("%s"),
                                QString::number(fEntriesNotKept)) +
                QLatin1Char('\n');
    return text;
}

void THistoryWindow::CopySelection() const {
    const QString text = SelectionText();
    // Nothing is copied while no run is selected.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void THistoryWindow::SetLanguageToForm() {
    setWindowTitle(LngText(Lng::lng_History_Title));
    fProfileLabel->setText(LngText(Lng::lng_History_lblProfile));
    if (fProfiles->count() > 0)
        fProfiles->setItemText(0, LngText(Lng::lng_History_AllProfiles));
    fEntriesLabel->setText(LngText(Lng::lng_History_lblEntries));
    fFilter->setPlaceholderText(LngText(Lng::lng_History_Filter));
    fCopy->setText(LngText(Lng::lng_History_btnCopy));
    fClose->setText(LngText(Lng::lib_lng_btn_Close));
    fRunModel->RefreshTexts();
    fEntryModel->RefreshTexts();
    // Each column at least as wide as its caption in this language.
    static constexpr int kWidths[] = {160, 170, 140, 70, 120, 110, 70, 130};
    QHeaderView* header = fRunView->horizontalHeader();
    for (int column = 0; column < THistoryRunModel::colError; ++column) {
        const QString caption = fRunModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        header->resizeSection(column, std::max(kWidths[column], header->fontMetrics().horizontalAdvance(caption) + 24));
    }
}
