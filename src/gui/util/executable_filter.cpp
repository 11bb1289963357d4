/*
 * Detects filter lines that list only Windows program masks. It also supplies a proxy that, while
 * active, hides from the file dialog's model every file that is neither a folder nor has an
 * execute bit.
 */
#include "gui/util/executable_filter.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QStringList>

bool IsProgramFilterLine(const QString& line) {
#ifdef Q_OS_WIN
    Q_UNUSED(line);
    return false;
#else
    // Masks are the text after the first '|', split on ';'. E.g. "Application|*.exe; *.com" yields
    // two matching masks, so the result is true. A line with no masks returns false.
    const QStringList masks = line.section(QLatin1Char('|'), 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    bool any = false;
    for (const QString& raw : masks) {
        const QString mask = raw.trimmed();
        if (mask.isEmpty())
            continue;
        if (mask.compare(QLatin1String("*.exe"), Qt::CaseInsensitive) != 0 &&
            mask.compare(QLatin1String("*.com"), Qt::CaseInsensitive) != 0)
            return false;
        any = true;
    }
    return any;
#endif
}

void TExecutableFilterProxy::SetActive(bool active) {
    if (fActive == active)
        return;
    fActive = active;
    // Re-runs filterAcceptsRow over all rows, so the change shows at once.
    invalidateFilter();
}

bool TExecutableFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (!fActive)
        return true;
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Any other kind of source model passes every row through.
    if (!files)
        return true;
    const QFileInfo info = files->fileInfo(files->index(sourceRow, 0, sourceParent));
    return info.isDir() || info.isExecutable();
}
