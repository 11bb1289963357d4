#pragma once

#include "profiles/engine_events.h"
#include "profiles/folder_result_row.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The rows of one folder archiving profile's result window, a row per
// subfolder element, each a copy of the values the engine's events last gave
// it. It holds no engine object and names its profile by UID only.
class TFolderZipResultModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Starts from rows (the elements as they stand) and follows the events for uid.
    TFolderZipResultModel(TEngineEvents& events, QString uid, const QList<TFolderZipRow>& rows,
                          QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const TFolderZipRow& Row(int row) const { return fRows.at(row); }
    int RowOfId(quint32 id) const;

private:
    void Added(const QString& uid, const QList<TFolderZipRow>& rows);
    void Changed(const QString& uid, const QList<TFolderZipRow>& rows);
    void Removed(const QString& uid, const QList<quint32>& ids);

    QString fUID;
    QList<TFolderZipRow> fRows;
};
