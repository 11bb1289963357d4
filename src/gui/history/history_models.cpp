/*
 * Turns the stored records of past runs into the texts, icons and tab-separated lines that the
 * History window shows and copies. Two flat table models hold the data. THistoryRunModel keeps one
 * row per run and builds each cell only when it is asked for, through CellText and the free text
 * functions above it. THistoryEntryModel keeps one row per changed entry and converts each path
 * once, when the entries are set. All texts come from LngText each time they are asked for, so
 * after a change of language RefreshTexts only has to signal that everything changed.
 */
#include "gui/history/history_models.h"

#include "gui/images/program_images.h"
#include "gui/images/result_images.h"
#include "lang/language.h"
#include "profiles/task_texts.h"
#include "util/native_path.h"
#include "util/text_format.h"

#include <QApplication>

QString ResultText(const TRunRecord& run) {
    static constexpr Lng kTexts[] = {Lng::lng_History_ResSuccess,  Lng::lng_History_ResErrors,
                                     Lng::lng_History_ResStopped,  Lng::lng_History_ResHeldBack,
                                     Lng::lng_History_ResDriveMissing, Lng::lng_History_ResRefused};
    // The table's order must match the order of TRunResult, because the enum value is used as the
    // index. An analysis-only run puts the result text into the %s of the analysis text.
    const QString text = LngText(kTexts[static_cast<int>(run.Result)]);
    return run.AnalysisOnly ? FillPlaceholder(LngText(Lng::lng_History_ResAnalysis), QLatin1StringView("%s"), text)
                            : text;
}

QString StarterText(TRunStarter starter) {
    static constexpr Lng kTexts[] = {Lng::lng_History_ByUser, Lng::lng_History_BySchedule,
                                     Lng::lng_History_ByCommandLine, Lng::lng_History_ByServe,
                                     Lng::lng_History_ByInstance};
    return LngText(kTexts[static_cast<int>(starter)]);
}

QString ChangeKindText(TChangeKind kind) {
    static constexpr Lng kTexts[] = {Lng::lng_History_EntNew, Lng::lng_History_EntModified,
                                     Lng::lng_History_EntDelete};
    return LngText(kTexts[static_cast<int>(kind)]);
}

QString ChangeOutcomeText(TChangeOutcome outcome) {
    static constexpr Lng kTexts[] = {Lng::lng_History_OutPlanned, Lng::lng_History_OutDone,
                                     Lng::lng_History_OutFailed};
    return LngText(kTexts[static_cast<int>(outcome)]);
}

QString DurationText(const TRunRecord& run) {
    // A negative span, where Ended comes before Started, is shown as zero. Hours are neither
    // padded nor wrapped at 24. For example, 3725 s gives "1:02:05" and 90000 s gives "25:00:00".
    const qint64 seconds = std::max<qint64>(0, run.Started.secsTo(run.Ended));
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString StartedText(const TRunRecord& run) {
    return run.Started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QIcon ResultIcon(TRunResult result) {
    // Without a QApplication the icons are drawn at ratio 1.0.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Held-back and drive-missing runs share the warning icon. Errors, refusals and any value
    // outside the switch fall through to the error icon below.
    switch (result) {
    case TRunResult::rrSuccess: return QIcon(ResultPixmap(EResultImage::StatusOk, 16, ratio));
    case TRunResult::rrStopped: return QIcon(ProgramPixmap(EProgramImage::ActionStop, 16, ratio));
    case TRunResult::rrHeldBack:
    case TRunResult::rrDriveMissing: return QIcon(ProgramPixmap(EProgramImage::NotificationWarning, 16, ratio));
    case TRunResult::rrErrors:
    case TRunResult::rrRefused: break;
    }
    return QIcon(ProgramPixmap(EProgramImage::NotificationError, 16, ratio));
}

namespace {

QString CountAndSize(qint64 files, qint64 bytes) {
    // The file count and the size text fill the %s placeholders of the language text, in turn.
    return FillPlaceholders(LngText(Lng::lng_History_FilesAndSize), QLatin1StringView("%s"),
                            {QString::number(files), SizeToText(bytes)});
}

// Tabs and line breaks of a cell would break its line in a copy.
QString OneLine(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

void THistoryRunModel::SetRuns(std::vector<TRunRecord> runs) {
    beginResetModel();
    fRuns = std::move(runs);
    // Six icons, one for each result from 0 to 5. They are made once, on the first call, and
    // reused by data().
    for (int i = 0; i < 6; ++i)
        if (fIcons[i].isNull())
            fIcons[i] = ResultIcon(static_cast<TRunResult>(i));
    endResetModel();
}

const TRunRecord* THistoryRunModel::RunAt(int row) const {
    // Returns null for any row out of range, including the -1 of an invalid index. The window
    // relies on this when no run is selected.
    return row >= 0 && row < static_cast<int>(fRuns.size()) ? &fRuns[static_cast<std::size_t>(row)] : nullptr;
}

int THistoryRunModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(fRuns.size());
}

int THistoryRunModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QString THistoryRunModel::CellText(const TRunRecord& run, int column) const {
    switch (column) {
    case colResult: return ResultText(run);
    case colProfile: return run.Title;
    case colStarted: return StartedText(run);
    case colDuration: return DurationText(run);
    case colCopied: return CountAndSize(run.Tally.CopiedFiles, run.Tally.CopiedBytes);
    case colDeleted: return CountAndSize(run.Tally.DeletedFiles, run.Tally.DeletedBytes);
    case colLeftOut: return QString::number(run.Tally.LeftOutFiles);
    case colStarter: return StarterText(run.Starter);
    case colError: return run.ErrorText;
    default: return {};
    }
}

QVariant THistoryRunModel::data(const QModelIndex& index, int role) const {
    const TRunRecord* run = RunAt(index.row());
    if (!run)
        return {};
    if (role == Qt::DisplayRole)
        return OneLine(CellText(*run, index.column()));
    // The tooltip keeps the full error text, with its line breaks, which the cell cannot show.
    if (role == Qt::ToolTipRole && index.column() == colError && !run->ErrorText.isEmpty())
        return run->ErrorText;
    if (role == Qt::DecorationRole && index.column() == colResult)
        return fIcons[static_cast<int>(run->Result)];
    // The test relies on colDuration through colLeftOut being neighbours in Column. Duration and
    // the three counts are right-aligned.
    if (role == Qt::TextAlignmentRole && index.column() >= colDuration && index.column() <= colLeftOut)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant THistoryRunModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order must match the Column enum, because the section number is used as the index.
    static constexpr Lng kHeaders[] = {Lng::lng_History_colResult,   Lng::lng_History_colProfile,
                                       Lng::lng_History_colStarted,  Lng::lng_History_colDuration,
                                       Lng::lng_History_colCopied,   Lng::lng_History_colDeleted,
                                       Lng::lng_History_colLeftOut,  Lng::lng_History_colStarter,
                                       Lng::lng_History_colError};
    return section >= 0 && section < kColumnCount ? LngText(kHeaders[section]) : QString();
}

QString THistoryRunModel::RowText(int row) const {
    const TRunRecord* run = RunAt(row);
    if (!run)
        return {};
    QStringList cells;
    // Every column, including the error text, is put on one line. Each run then pastes as exactly
    // one line with tab-separated columns.
    for (int column = 0; column < kColumnCount; ++column)
        cells << OneLine(CellText(*run, column));
    return cells.join(QLatin1Char('\t'));
}

void THistoryRunModel::RefreshTexts() {
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
    // With no rows, index(0, 0) would be invalid, so no dataChanged is sent.
    if (!fRuns.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}

void THistoryEntryModel::SetEntries(std::vector<TRunChange> entries) {
    beginResetModel();
    fEntries = std::move(entries);
    fPaths.clear();
    // fPaths stays parallel to fEntries: entry i's shown path is fPaths[i].
    fPaths.reserve(fEntries.size());
    for (const TRunChange& entry : fEntries)
        fPaths.push_back(
            OneLine(PathFromNative(std::string_view(entry.Path.constData(), static_cast<std::size_t>(entry.Path.size())))));
    endResetModel();
}

int THistoryEntryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fEntries.size());
}

int THistoryEntryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant THistoryEntryModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= rowCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case colStatus: return ChangeKindText(fEntries[row].Kind);
        case colOutcome: return ChangeOutcomeText(fEntries[row].Outcome);
        case colPath: return fPaths[row];
        default: return {};
        }
    }
    // Only a failed outcome gets a mark. The icon is drawn anew on each call.
    if (role == Qt::DecorationRole && index.column() == colOutcome && fEntries[row].Outcome == TChangeOutcome::coFailed) {
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        return QIcon(ResultPixmap(EResultImage::ErrorMark, 16, ratio));
    }
    return {};
}

QVariant THistoryEntryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static constexpr Lng kHeaders[] = {Lng::lng_History_colStatus, Lng::lng_History_colOutcome,
                                       Lng::lng_History_colPath};
    return section >= 0 && section < kColumnCount ? LngText(kHeaders[section]) : QString();
}

QString THistoryEntryModel::RowText(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    const auto i = static_cast<std::size_t>(row);
    // Three cells separated by tabs. The path is the already one-lined form, so each entry stays
    // one line.
    return ChangeKindText(fEntries[i].Kind) + QLatin1Char('\t') + ChangeOutcomeText(fEntries[i].Outcome) +
           QLatin1Char('\t') + fPaths[i];
}

void THistoryEntryModel::RefreshTexts() {
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
    if (!fEntries.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}
