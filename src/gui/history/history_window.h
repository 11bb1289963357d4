#pragma once

#include "history/run_record.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TAppContext;
class THistoryEntryModel;
class THistoryRunModel;

// The History window: the runs the data folder's history holds, all of them
// or one profile's, newest first, with the result, start, duration, counts
// and sizes; below, the changed entries of the selected run with a filter;
// and a copy of the run and its shown entries as text. It only reads the
// file, and reads it again when a run has been stored.
class THistoryWindow : public QWidget {
    Q_OBJECT
public:
    // profileUID: the profile shown at first; empty for all.
    THistoryWindow(TAppContext& context, const QString& profileUID, QWidget* parent = nullptr);
    ~THistoryWindow() override;

    // Reads the runs of the profile chosen now (at most kShownRuns).
    void Reload();
    void ShowProfile(const QString& profileUID);
    QString ShownProfile() const;
    // The selected run and the entries the filter lets through, as text.
    QString SelectionText() const;
    void CopySelection() const;
    void SetLanguageToForm();

    QTableView* Runs() const { return fRunView; }
    QTableView* Entries() const { return fEntryView; }
    QLineEdit* Filter() const { return fFilter; }
    QComboBox* Profiles() const { return fProfiles; }
    QPushButton* CopyButton() const { return fCopy; }
    QLabel* Note() const { return fNote; }

    static constexpr int kShownRuns = 100000;

private:
    void FillProfiles(const QString& select);
    void ShowEntriesOfSelected();

    TAppContext& fContext;
    QComboBox* fProfiles = nullptr;
    QLabel* fProfileLabel = nullptr;
    QTableView* fRunView = nullptr;
    THistoryRunModel* fRunModel = nullptr;
    QLabel* fEntriesLabel = nullptr;
    QLineEdit* fFilter = nullptr;
    QTableView* fEntryView = nullptr;
    THistoryEntryModel* fEntryModel = nullptr;
    QSortFilterProxyModel* fEntryFilter = nullptr;
    QLabel* fNote = nullptr;
    QPushButton* fCopy = nullptr;
    QPushButton* fClose = nullptr;
    QString fError;
    qint64 fEntriesNotKept = 0;
};
