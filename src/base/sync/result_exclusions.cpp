#include "sync/result_exclusions.h"

#include "util/path_delim.h"

namespace {

QString NameOf(const QString& relativePath) { return relativePath.mid(relativePath.lastIndexOf(kPathDelim) + 1); }

} // namespace

QString EntryFolderPart(const QString& relativePath) {
    return relativePath.left(relativePath.lastIndexOf(kPathDelim) + 1);
}

QString EntryExtension(const QString& relativePath) {
    const QString name = NameOf(relativePath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString ThisEntryExclusion(const QString& relativePath) { return kPathDelim + relativePath; }

QString ExtensionExclusion(const QString& relativePath) {
    const QString extension = EntryExtension(relativePath);
    return extension.isEmpty() ? QString() : QLatin1Char('*') + extension;
}

QString SubfolderExclusion(const QString& relativePath) {
    const QString folder = EntryFolderPart(relativePath);
    return folder.isEmpty() ? QString() : kPathDelim + folder;
}

std::optional<TResultExclusionTest> TResultExclusionTest::FromLines(const QStringList& lines) {
    TResultExclusionTest test;
    for (const QString& line : lines) {
        const QString upper = line.toUpper().trimmed();
        if (upper.isEmpty())
            return std::nullopt;
        if (upper.startsWith(kPathDelim))
            test.fFragments << upper;
        else
            test.fMasks.emplace_back(upper);
    }
    return test;
}

bool TResultExclusionTest::Excludes(const QString& fullPath, const QString& relativePath) const {
    if (!fFragments.isEmpty()) {
        const QString upper = fullPath.toUpper();
        for (const QString& fragment : fFragments)
            if (upper.contains(fragment))
                return true;
    }
    for (const TFileMask& mask : fMasks)
        if (mask.Matches(relativePath))
            return true;
    return false;
}
