/*
 * A list model that holds copies of one profile's rows and keeps them current from three engine
 * signals, each filtered by the profile's UID. Added appends rows, Changed replaces rows matched
 * by Id, and Removed deletes rows by Id. Each step tells the views through the begin/end or
 * dataChanged calls.
 */
#include "gui/folderzip/folderzip_result_model.h"

TFolderZipResultModel::TFolderZipResultModel(TEngineEvents& events, QString uid, const QList<TFolderZipRow>& rows,
                                             QObject* parent)
    : QAbstractListModel(parent), fUID(std::move(uid)), fRows(rows) {
    connect(&events, &TEngineEvents::folderZipRowsAdded, this, &TFolderZipResultModel::Added);
    connect(&events, &TEngineEvents::folderZipRowsChanged, this, &TFolderZipResultModel::Changed);
    connect(&events, &TEngineEvents::resultRowsRemoved, this, &TFolderZipResultModel::Removed);
}

int TFolderZipResultModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(fRows.size());
}

QVariant TFolderZipResultModel::data(const QModelIndex& index, int role) const {
    // Only the display role carries data, the folder name; the delegate reads whole rows through
    // Row.
    if (!index.isValid() || index.row() >= fRows.size())
        return {};
    if (role == Qt::DisplayRole)
        return fRows.at(index.row()).Folder;
    return {};
}

// A linear search by Id that returns -1 when no row has it.
int TFolderZipResultModel::RowOfId(quint32 id) const {
    for (qsizetype i = 0; i < fRows.size(); ++i)
        if (fRows.at(i).Id == id)
            return static_cast<int>(i);
    return -1;
}

void TFolderZipResultModel::Added(const QString& uid, const QList<TFolderZipRow>& rows) {
    // An empty batch is skipped as well, since beginInsertRows with a last row before its first is
    // invalid.
    if (uid != fUID || rows.isEmpty())
        return;
    const int first = static_cast<int>(fRows.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    fRows << rows;
    endInsertRows();
}

void TFolderZipResultModel::Changed(const QString& uid, const QList<TFolderZipRow>& rows) {
    if (uid != fUID)
        return;
    for (const TFolderZipRow& row : rows) {
        const int at = RowOfId(row.Id);
        // Ids not in the list are ignored, and an identical row sends no dataChanged, which avoids
        // a repaint.
        if (at < 0 || fRows.at(at) == row)
            continue;
        fRows[at] = row;
        emit dataChanged(index(at), index(at));
    }
}

void TFolderZipResultModel::Removed(const QString& uid, const QList<quint32>& ids) {
    if (uid != fUID)
        return;
    // Each id is looked up anew, because every removal shifts the rows after it; a repeated id
    // finds nothing the second time.
    for (quint32 id : ids) {
        const int at = RowOfId(id);
        if (at < 0)
            continue;
        beginRemoveRows({}, at, at);
        fRows.removeAt(at);
        endRemoveRows();
    }
}
