#pragma once

#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QPixmap>
#include <QString>

// The desktop's icons for files by their type, found from the name alone
// (the file is never read) through the MIME database and the icon theme,
// and kept per name extension, so that a list of a hundred thousand files
// asks the theme once per extension. A null icon when the theme has none.
class TFileTypeIcons {
public:
    QIcon ForEntry(const QString& name, bool isFolder);
    // A 16 x 16 picture of the entry: the theme's when systemIcons and the
    // theme has one, otherwise the program's own folder or file picture.
    QPixmap EntryPixmap(const QString& name, bool isFolder, bool systemIcons, qreal devicePixelRatio);

private:
    QMimeDatabase fMime;
    QHash<QString, QIcon> fByExtension;
    QIcon fFolder;
    bool fFolderLooked = false;
};
