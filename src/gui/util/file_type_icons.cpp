/*
 * Looks up theme icons for list entries from their names. The folder icon is cached once and file
 * icons per lower-cased extension. When the theme gives nothing, the program's own pictures are
 * used.
 */
#include "gui/util/file_type_icons.h"

#include "gui/images/result_images.h"

#include <QMimeType>

namespace {

QIcon ThemeIcon(const QMimeType& type) {
    if (!type.isValid())
        return {};
    QIcon icon = QIcon::fromTheme(type.iconName());
    // The type's specific icon comes first, then its generic group icon.
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    return icon;
}

} // namespace

QIcon TFileTypeIcons::ForEntry(const QString& name, bool isFolder) {
    if (isFolder) {
        // A null result is cached too; the flag keeps it from being looked up again.
        if (!fFolderLooked) {
            fFolderLooked = true;
            fFolder = ThemeIcon(fMime.mimeTypeForName(QStringLiteral("inode/directory")));
        }
        return fFolder;
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot or no dot means no extension: ".bashrc" and "README" both map to the empty
    // key, while "a.TXT" maps to "txt".
    const QString extension = dot <= 0 ? QString() : name.mid(dot + 1).toLower();
    if (const auto found = fByExtension.constFind(extension); found != fByExtension.constEnd())
        return *found;
    // One name with the extension stands for all of them.
    const QString sample = extension.isEmpty() ? QStringLiteral("file") : QStringLiteral("file.") + extension;
    const QIcon icon = ThemeIcon(fMime.mimeTypeForFile(sample, QMimeDatabase::MatchExtension));
    // Null icons are stored as well, so a type with no theme icon is asked about only once.
    fByExtension.insert(extension, icon);
    return icon;
}

QPixmap TFileTypeIcons::EntryPixmap(const QString& name, bool isFolder, bool systemIcons, qreal devicePixelRatio) {
    constexpr int kSize = 16;
    if (systemIcons) {
        const QIcon icon = ForEntry(name, isFolder);
        if (!icon.isNull())
            return icon.pixmap(QSize(kSize, kSize), devicePixelRatio);
    }
    return ResultPixmap(isFolder ? EResultImage::Folder : EResultImage::File, kSize, devicePixelRatio);
}
