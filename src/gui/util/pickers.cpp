/*
 * Opens file, folder and volume pickers, and converts filter lines of the form "Name|mask;mask"
 * into Qt name filters. Each picker first consults the answer function set by a live
 * TScopedPickerAnswers. When that function returns a list, the picker uses it instead of showing a
 * dialog. Paths from the dialogs come back with native separators, and chosen folders and mount
 * points end with a delimiter.
 */
#include "gui/util/pickers.h"

#include "gui/util/executable_filter.h"
#include "lang/language.h"
#include "os/volumes.h"
#include "util/path_delim.h"
#include "util/string_lists.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace {

TScopedPickerAnswers::TAnswer& PickerAnswer() {
    static TScopedPickerAnswers::TAnswer answer;
    return answer;
}

std::optional<QStringList> Answered(TPickerKind kind, const QString& startPath, const QStringList& filterLines) {
    // With no answer function set, the caller shows a real dialog; a set function may still return
    // nullopt to let the dialog show.
    if (!PickerAnswer())
        return std::nullopt;
    return PickerAnswer()(TPickerRequest{kind, startPath, filterLines});
}

QStringList MasksOf(const QString& line) {
    const QString masks = line.section(QLatin1Char('|'), 1);
    QStringList result;
    // Masks come after the first '|'. They are split on ';' and trimmed, and empty ones are
    // dropped.
    for (QString mask : masks.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        mask = mask.trimmed();
        // "*.*" means every file, also those without an extension.
        if (mask == QLatin1String("*.*"))
            mask = QStringLiteral("*");
        if (!mask.isEmpty())
            result << mask;
    }
    return result;
}

QString StartFolderOf(const QString& startPath) {
    const QFileInfo info(startPath);
    // A folder is used as it is; anything else, even a missing path, gives its parent folder.
    if (info.isDir())
        return startPath;
    return info.absolutePath();
}

} // namespace

// Takes over the current answer so that nested scopes restore in reverse order.
TScopedPickerAnswers::TScopedPickerAnswers(TAnswer answer) : fPrevious(std::move(PickerAnswer())) {
    PickerAnswer() = std::move(answer);
}

TScopedPickerAnswers::~TScopedPickerAnswers() { PickerAnswer() = std::move(fPrevious); }

QString QtFileFilter(const QStringList& filterLines) {
    QStringList filters;
    for (const QString& line : filterLines) {
        const QStringList masks = MasksOf(line);
        if (masks.isEmpty())
            continue;
        // E.g. "Text files|*.txt; *.*" becomes "Text files (*.txt *)"; lines without masks are
        // dropped and the rest joined with ";;", as QFileDialog expects.
        filters << line.section(QLatin1Char('|'), 0, 0).trimmed() + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString DefaultSuffixOf(const QStringList& filterLines) {
    if (filterLines.isEmpty())
        return {};
    // The suffix of the first mask of the first line: "*.txt" gives "txt". A mask with no dot, or
    // "*.*" (already turned into "*"), gives none.
    const QStringList masks = MasksOf(filterLines.front());
    if (masks.isEmpty())
        return {};
    const QString& mask = masks.front();
    const qsizetype dot = mask.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString suffix = mask.mid(dot + 1);
    return suffix == QLatin1String("*") ? QString() : suffix;
}

QString ChooseFolder(const QString& startFolder, QWidget* parent) {
    QString folder;
    // An answer's first entry is the folder; an empty list gives an empty string.
    if (const auto answer = Answered(TPickerKind::Folder, startFolder, {}))
        folder = answer->value(0);
    else
        folder = QFileDialog::getExistingDirectory(parent, LngText(Lng::lib_lng_Dlg_Title_ChooseFolder),
                                                   QFileInfo::exists(startFolder) ? startFolder : QString());
    // Cancel returns an empty string; otherwise a trailing delimiter is ensured.
    return folder.isEmpty() ? QString() : IncludeBackslash(QDir::toNativeSeparators(folder));
}

QString ChooseFile(const QString& startPath, const QStringList& filterLines, bool save, QWidget* parent) {
    if (const auto answer = Answered(save ? TPickerKind::SaveFile : TPickerKind::OpenFile, startPath, filterLines))
        return answer->value(0);
    // A line of program masks offers the executable files: every name passes
    // the dialog's own filter and a proxy keeps the executables. Only Qt's
    // own dialog takes a proxy.
    QStringList lines = filterLines;
    QString programFilter;
    for (QString& line : lines) {
        // Only the first program line, and only in an open dialog, is rewritten to let every name
        // pass. programFilter is its Qt form and is used to tell when the user selects it.
        if (!save && programFilter.isEmpty() && IsProgramFilterLine(line)) {
            line = line.section(QLatin1Char('|'), 0, 0) + QStringLiteral("|*");
            programFilter = QtFileFilter({line});
        }
    }
    QFileDialog dialog(parent, LngText(Lng::lib_lng_Dlg_Title_ChooseFile), StartFolderOf(startPath),
                       QtFileFilter(lines));
    if (!programFilter.isEmpty()) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* executables = new TExecutableFilterProxy(&dialog);
        dialog.setProxyModel(executables);
        // The proxy has to be on from the start if the dialog opens with that filter selected.
        executables->SetActive(dialog.selectedNameFilter() == programFilter);
        QObject::connect(&dialog, &QFileDialog::filterSelected, executables,
                         [executables, programFilter](const QString& filter) {
                             executables->SetActive(filter == programFilter);
                         });
    }
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Taken from the original lines: a first line "Application|*.exe" still gives "exe", where its
    // rewritten form would give none.
    dialog.setDefaultSuffix(DefaultSuffixOf(filterLines));
    // A start file preselects its name inside the start folder.
    if (!startPath.isEmpty() && !QFileInfo(startPath).isDir())
        dialog.selectFile(QFileInfo(startPath).fileName());
    // Cancel or an empty selection gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().front());
}

void ChooseFiles(const QString& startPath, const QStringList& filterLines,
                 const std::function<void(const QString&)>& receiver, QWidget* parent) {
    QStringList files;
    if (const auto answer = Answered(TPickerKind::OpenFiles, startPath, filterLines))
        files = *answer;
    else
        files = QFileDialog::getOpenFileNames(parent, LngText(Lng::lib_lng_Dlg_Title_ChooseFile),
                                              StartFolderOf(startPath), QtFileFilter(filterLines));
    // Each chosen file goes to receiver in turn; receiver is not called when nothing is chosen.
    for (const QString& file : files)
        receiver(QDir::toNativeSeparators(file));
}

std::vector<TVolumeChoice> VolumesWithIDs() {
    std::vector<TVolumeChoice> result;
    for (const os::MountedVolume& volume : os::MountedVolumes()) {
        // Volumes without an ID are not offered.
        if (volume.id.empty())
            continue;
        TVolumeChoice choice;
        choice.MountPoint = IncludeBackslash(QString::fromStdString(volume.mountPoint));
        choice.ID = QString::fromStdString(volume.id);
        // The label is the file system's volume name, and is empty when the volume has none.
        choice.Label = QStorageInfo(choice.MountPoint).name();
        result.push_back(std::move(choice));
    }
    return result;
}

TVolumeChoice ChooseVolume(QWidget* parent) {
    // The volumes are listed before the answer is checked, so an answered mount point can be
    // matched against the mounted volumes.
    const std::vector<TVolumeChoice> volumes = VolumesWithIDs();
    if (const auto answer = Answered(TPickerKind::Volume, {}, {})) {
        const QString mountPoint = IncludeBackslash(answer->value(0));
        // An answer with more than one entry builds the choice directly from its entries, without
        // consulting the mounted volumes.
        if (answer->size() > 1)
            return TVolumeChoice{mountPoint, answer->value(2), answer->value(1)};
        // A bare mount point takes its ID and label from the matching mounted volume, or is
        // returned without them when none matches.
        for (const TVolumeChoice& volume : volumes)
            if (volume.MountPoint == mountPoint)
                return volume;
        return TVolumeChoice{mountPoint, {}, {}};
    }

    QDialog dialog(parent);
    dialog.setWindowTitle(LngText(Lng::lib_lng_Dlg_Title_ChooseDisk));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    for (const TVolumeChoice& volume : volumes) {
        const QString label = volume.Label.isEmpty() ? QString() : QStringLiteral(" [") + volume.Label + QLatin1Char(']');
        list->addItem(volume.MountPoint + label + QStringLiteral("  -  ") + volume.ID);
    }
    // With no volumes, a single disabled row says so and Select is disabled.
    if (volumes.empty()) {
        auto* none = new QListWidgetItem(LngText(Lng::lib_lng_Global_NoDisk), list);
        none->setFlags(Qt::NoItemFlags);
    } else {
        list->setCurrentRow(0);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* choose = buttons->addButton(LngText(Lng::lib_lng_btn_Select), QDialogButtonBox::AcceptRole);
    buttons->addButton(LngText(Lng::lib_lng_btn_Cancel), QDialogButtonBox::RejectRole);
    choose->setEnabled(!volumes.empty());
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(420, 260);
    // Rows match volumes by index, and the range check keeps the placeholder row or a missing
    // selection from indexing volumes; an empty TVolumeChoice means nothing was chosen.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0 ||
        list->currentRow() >= static_cast<int>(volumes.size()))
        return {};
    return volumes[static_cast<size_t>(list->currentRow())];
}
