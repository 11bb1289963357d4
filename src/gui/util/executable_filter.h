#pragma once

#include <QSortFilterProxyModel>
#include <QString>

// Windows names its programs by their extension ("Application|*.exe; *.com");
// here a program is any file with an execute bit. The file picker offers, for
// such a filter line, the executable files instead of those masks.

// True for a filter line whose masks are all Windows program extensions; never
// on Windows, where the masks mean what they say.
bool IsProgramFilterLine(const QString& line);

// Over a file dialog's file system model: while active, only folders and
// executable files pass.
class TExecutableFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetActive(bool active);
    bool Active() const { return fActive; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool fActive = false;
};
