#pragma once

#include "profiles/engine_events.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// The rows of one sync profile's result window: a copy of each entry of its
// result list as the engine's events describe it, in list order, plus the
// window's own mark of entries shown as excluded. It holds no engine object
// and names its profile by UID only.
//
// A row costs a few dozen bytes beside its path, whose text it shares with
// the engine's copy, so a list of a hundred thousand entries stays small.
// Rows are found by their number (the events name them so) by halving the
// list, which the engine keeps in ascending order of numbers.
//
// While the engine fills the list in one update (an analysis), the rows that
// arrive are taken in together a few times a second: each insertion makes the
// view lay out all of its rows again, and a hundred thousand of them arrive
// in many small batches.
class TSyncResultModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct TRow {
        quint32 Id = 0;
        quint32 Root = 0; // index into the side folders
        QString Path;     // relative to Root
        qint64 Size = 0;
        TLumo_FileStatus Status = TLumo_FileStatus::flsNone;
        bool IsFolder = false;
        bool Error = false;
        bool Disabled = false; // shown as excluded
    };

    // Starts from rows (the list as it stands) and follows the events for uid.
    TSyncResultModel(TEngineEvents& events, QString uid, const QList<TResultRow>& rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const TRow& Row(int row) const { return fRows.at(row); }
    // Shows the rows held back during an update now (before a command looks at all rows).
    void ShowAllRows() { TakeInPending(); }
    // The full path of a row's entry (a folder's without its trailing separator).
    QString FullPath(const TRow& row) const { return RootOf(row) + row.Path; }
    // The folder of a row's side as its run resolved it, with its trailing separator.
    QString RootOf(const TRow& row) const { return fRoots.value(static_cast<qsizetype>(row.Root)); }
    // The row with this number, or -1.
    int RowOfId(quint32 id) const;
    // The file progress of the entry being copied now, 0 to 100.
    quint8 Progress() const { return fProgress; }

    // The window's own mark; not stored anywhere.
    void SetDisabled(int row, bool disabled);
    // Gives every row the mark that excluded tells and repaints the rows
    // whose mark changed.
    void RecheckDisabled(const std::function<bool(const TRow& row)>& excluded);

private:
    void Cleared(const QString& uid);
    void Added(const QString& uid, const QList<TResultRow>& rows);
    void Changed(const QString& uid, const QList<TResultRow>& rows);
    void Removed(const QString& uid, const QList<quint32>& ids);
    void ProfileChanged(const QString& uid, const TGL_Profile& row);
    void UpdateBegun(const QString& uid);
    void UpdateEnded(const QString& uid);
    // Shows the rows held back during an update.
    void TakeInPending();
    void Append(const QList<TResultRow>& rows);
    quint32 RootIndex(const QString& root);
    quint32 FindOrAddRoot(const QString& root);
    void NoteActive(const TRow& row);

    QString fUID;
    // The rows, those held back during an update at the end; the view knows
    // the first fShown of them.
    QList<TRow> fRows;
    qsizetype fShown = 0;
    QStringList fRoots;
    QHash<QString, quint32> fRootIndex;
    quint32 fLastRoot = 0; // the root given out last
    // Numbers of the rows being copied now: they show the file progress.
    QSet<quint32> fActive;
    quint8 fProgress = 0;
    bool fUpdating = false;
    QTimer fTakeIn;
};
