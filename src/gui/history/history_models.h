#pragma once

#include "history/run_record.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>

#include <vector>

// The texts the History window and its copy show for the history's values,
// in the current language.
QString ResultText(const TRunRecord& run);
QString StarterText(TRunStarter starter);
QString ChangeKindText(TChangeKind kind);
QString ChangeOutcomeText(TChangeOutcome outcome);
QString DurationText(const TRunRecord& run);
QString StartedText(const TRunRecord& run);
QIcon ResultIcon(TRunResult result);

// The runs of the history, newest first, a row each; the values are read
// when a row is shown, so that a long history opens at once.
class THistoryRunModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { colResult, colProfile, colStarted, colDuration, colCopied, colDeleted, colLeftOut, colStarter,
                  colError, kColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void SetRuns(std::vector<TRunRecord> runs);
    const TRunRecord* RunAt(int row) const;
    // The row's cells as a line of text, tab-separated.
    QString RowText(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // After a change of language.
    void RefreshTexts();

private:
    QString CellText(const TRunRecord& run, int column) const;
    std::vector<TRunRecord> fRuns;
    QIcon fIcons[6];
};

// The changed entries of one run: status, outcome and path.
class THistoryEntryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { colStatus, colOutcome, colPath, kColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void SetEntries(std::vector<TRunChange> entries);
    QString RowText(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void RefreshTexts();

private:
    std::vector<TRunChange> fEntries;
    std::vector<QString> fPaths; // shown paths, made once per entry
};
