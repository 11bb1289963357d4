/*
 * Mirrors one profile's engine result list. The constructor copies the current rows, and every
 * event handler then ignores events whose UID differs from fUID. fRows may hold more rows than the
 * view knows: fShown marks the boundary. Rows appended during an update stay hidden until the
 * single-shot timer, UpdateEnded or another handler calls TakeInPending, which announces them in
 * one insertion. Root folders are interned in fRoots, so each row keeps only an index. fActive
 * holds the ids of rows in the active state, so a progress change repaints only those rows.
 */
#include "gui/sync/sync_result_model.h"

#include <algorithm>

namespace {

// How often rows that arrive during an update are shown.
constexpr int kTakeInIntervalMs = 250;

} // namespace

TSyncResultModel::TSyncResultModel(TEngineEvents& events, QString uid, const QList<TResultRow>& rows,
                                   QObject* parent)
    : QAbstractListModel(parent), fUID(std::move(uid)) {
    // The initial rows count as shown at once; the model has no view yet, so no insert signals are
    // needed.
    Append(rows);
    fShown = fRows.size();
    // Single-shot: Added starts the timer only when it is idle, so every batch arriving within 250
    // ms joins one insertion.
    fTakeIn.setSingleShot(true);
    fTakeIn.setInterval(kTakeInIntervalMs);
    connect(&fTakeIn, &QTimer::timeout, this, &TSyncResultModel::TakeInPending);
    connect(&events, &TEngineEvents::resultUpdateBegun, this, &TSyncResultModel::UpdateBegun);
    connect(&events, &TEngineEvents::resultUpdateEnded, this, &TSyncResultModel::UpdateEnded);
    connect(&events, &TEngineEvents::resultRowsCleared, this, &TSyncResultModel::Cleared);
    connect(&events, &TEngineEvents::resultRowsAdded, this, &TSyncResultModel::Added);
    connect(&events, &TEngineEvents::resultRowsChanged, this, &TSyncResultModel::Changed);
    connect(&events, &TEngineEvents::resultRowsRemoved, this, &TSyncResultModel::Removed);
    connect(&events, &TEngineEvents::profileChanged, this, &TSyncResultModel::ProfileChanged);
}

int TSyncResultModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(fShown);
}

QVariant TSyncResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= fShown)
        return {};
    if (role == Qt::DisplayRole)
        return fRows.at(index.row()).Path;
    return {};
}

// Binary search over the shown rows by id, then a linear scan if the ids turn out not to be
// ascending. Held-back rows are never searched, so they yield -1 like unknown ids.
int TSyncResultModel::RowOfId(quint32 id) const {
    const auto shownEnd = fRows.begin() + fShown;
    const auto found =
        std::lower_bound(fRows.begin(), shownEnd, id, [](const TRow& row, quint32 wanted) { return row.Id < wanted; });
    if (found != shownEnd && found->Id == id)
        return static_cast<int>(found - fRows.begin());
    // Not in order after all: look at every row.
    for (qsizetype i = 0; i < fShown; ++i)
        if (fRows.at(i).Id == id)
            return static_cast<int>(i);
    return -1;
}

// Example: rows with roots A, A, B. The first A goes through the hash, the second hits the cache,
// and B goes through the hash again. With fRoots empty the bounds test fails, so a stale fLastRoot
// is harmless.
quint32 TSyncResultModel::RootIndex(const QString& root) {
    // Rows come folder pair by folder pair: most have the root of the row before.
    if (fLastRoot < static_cast<quint32>(fRoots.size()) && fRoots.at(fLastRoot) == root)
        return fLastRoot;
    fLastRoot = FindOrAddRoot(root);
    return fLastRoot;
}

// A new root gets the next index. Indices stay stable until Cleared empties both containers.
quint32 TSyncResultModel::FindOrAddRoot(const QString& root) {
    const auto found = fRootIndex.constFind(root);
    if (found != fRootIndex.constEnd())
        return *found;
    const auto index = static_cast<quint32>(fRoots.size());
    fRoots << root;
    fRootIndex.insert(root, index);
    return index;
}

// Keeps fActive equal to the set of rows whose status is active; a row leaving that state is
// dropped.
void TSyncResultModel::NoteActive(const TRow& row) {
    if (row.Status == TLumo_FileStatus::flsActive)
        fActive.insert(row.Id);
    else
        fActive.remove(row.Id);
}

void TSyncResultModel::Append(const QList<TResultRow>& rows) {
    // Grown as the list grows itself: a batch at a time would copy all rows each time.
    for (const TResultRow& r : rows) {
        // Disabled starts false, because the exclusion mark belongs to the window and the engine
        // does not send it.
        TRow row{r.Id, RootIndex(r.Root), r.Path, r.Size, r.Status, r.IsFolder, r.Error, false};
        NoteActive(row);
        fRows.append(std::move(row));
    }
}

void TSyncResultModel::UpdateBegun(const QString& uid) {
    if (uid == fUID)
        fUpdating = true;
}

void TSyncResultModel::UpdateEnded(const QString& uid) {
    if (uid != fUID)
        return;
    fUpdating = false;
    // Rows held back are shown as soon as the update ends instead of waiting for the timer.
    TakeInPending();
}

void TSyncResultModel::TakeInPending() {
    // Also called directly, so a pending timeout is cancelled; otherwise it would fire later with
    // nothing to do.
    fTakeIn.stop();
    if (fShown == fRows.size())
        return;
    // Example: fShown 10 and 25 rows held announces rows 10 to 24.
    beginInsertRows({}, static_cast<int>(fShown), static_cast<int>(fRows.size()) - 1);
    fShown = fRows.size();
    endInsertRows();
}

void TSyncResultModel::Cleared(const QString& uid) {
    if (uid != fUID)
        return;
    fTakeIn.stop();
    beginResetModel();
    fRows = QList<TRow>();
    fShown = 0;
    // fLastRoot is left as it was; RootIndex bound-checks it against the emptied fRoots.
    fRoots.clear();
    fRootIndex.clear();
    fActive.clear();
    endResetModel();
}

void TSyncResultModel::Added(const QString& uid, const QList<TResultRow>& rows) {
    if (uid != fUID || rows.isEmpty())
        return;
    Append(rows);
    // Outside an update rows appear at once; during one they wait for the timer or for
    // UpdateEnded.
    if (!fUpdating)
        TakeInPending();
    else if (!fTakeIn.isActive())
        fTakeIn.start();
}

void TSyncResultModel::Changed(const QString& uid, const QList<TResultRow>& rows) {
    if (uid != fUID)
        return;
    // Shown first, so that RowOfId, which searches only shown rows, finds rows that were just
    // appended.
    TakeInPending();
    for (const TResultRow& r : rows) {
        const int at = RowOfId(r.Id);
        if (at < 0)
            continue;
        // Only status, error and size change; the path, root and folder flag stay as they were
        // first sent.
        TRow& row = fRows[at];
        row.Status = r.Status;
        row.Error = r.Error;
        row.Size = r.Size;
        NoteActive(row);
        emit dataChanged(index(at), index(at));
    }
}

void TSyncResultModel::Removed(const QString& uid, const QList<quint32>& ids) {
    if (uid != fUID)
        return;
    TakeInPending();
    QList<int> rows;
    rows.reserve(ids.size());
    for (quint32 id : ids) {
        fActive.remove(id);
        if (const int at = RowOfId(id); at >= 0)
            rows << at;
    }
    // Ids may come in any order or repeat; sorting and removing duplicates leaves ascending,
    // distinct row numbers.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Each run of neighbouring rows goes at once, the last run first, so
    // that the earlier row numbers stay valid.
    for (qsizetype end = rows.size(); end > 0;) {
        // Example: rows 2, 3, 4, 7, 9 are removed as 9, then 7, then 2 to 4, in three removals.
        qsizetype begin = end - 1;
        while (begin > 0 && rows.at(begin - 1) == rows.at(begin) - 1)
            --begin;
        const int first = rows.at(begin);
        const int last = rows.at(end - 1);
        beginRemoveRows({}, first, last);
        fRows.remove(first, last - first + 1);
        // After TakeInPending every row is shown, so the count drops by exactly the number of rows
        // removed.
        fShown -= last - first + 1;
        endRemoveRows();
        end = begin;
    }
}

void TSyncResultModel::ProfileChanged(const QString& uid, const TGL_Profile& row) {
    // An unchanged progress value repaints nothing. Otherwise every active row is repainted,
    // because the delegate reads Progress() for its bar.
    if (uid != fUID || row.iProgress == fProgress)
        return;
    fProgress = row.iProgress;
    for (quint32 id : std::as_const(fActive))
        if (const int at = RowOfId(id); at >= 0)
            emit dataChanged(index(at), index(at));
}

void TSyncResultModel::SetDisabled(int row, bool disabled) {
    // Out-of-range rows and unchanged marks are ignored, with no repaint.
    if (row < 0 || row >= fShown || fRows.at(row).Disabled == disabled)
        return;
    fRows[row].Disabled = disabled;
    emit dataChanged(index(row), index(row));
}

void TSyncResultModel::RecheckDisabled(const std::function<bool(const TRow& row)>& excluded) {
    TakeInPending();
    // After TakeInPending fShown equals fRows.size(), so every index passed to dataChanged is
    // known to the view.
    for (qsizetype i = 0; i < fRows.size(); ++i) {
        const bool disabled = excluded(fRows.at(i));
        if (disabled != fRows.at(i).Disabled) {
            fRows[i].Disabled = disabled;
            emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
        }
    }
}
