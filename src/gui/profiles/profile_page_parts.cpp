/*
 * Helpers shared by the profile editor's pages: they build an items page, bold headers and named
 * edits, read multi-line boxes and typed folders as stored, count volumes, find the field Enter
 * moves to, and connect every field's edit signal to one callback. TPasswordField and TDiskFields
 * hold state behind their controls. The first tracks whether the user typed over the placeholder
 * shown for a stored password. The second holds the two volume identifiers apart from the
 * read-only text that shows them, changes them from its buttons, then calls the page's callback.
 */
#include "gui/profiles/profile_page_parts.h"

#include "gui/util/folder_edit.h"
#include "gui/util/pickers.h"
#include "lang/language.h"
#include "remote/remote_store.h"
#include "util/drives.h"
#include "util/path_delim.h"
#include "util/string_lists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Replaces only the first "%s" of the language text with value; a text without "%s" comes back
// unchanged.
QString Fmt(Lng key, const QString& value) {
    QString text = LngText(key);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    return at < 0 ? text : text.replace(at, 2, value);
}

// eventFilter compares against this exact text to tell the untouched placeholder from typed input.
QString Placeholder() { return QString(TPasswordField::kPlaceholderLength, QLatin1Char('*')); }

// A control of the page that takes input and counts for Enter: not the
// buttons (Enter presses a focused button) and not the multi-line boxes
// (Enter starts a new line there), and, of radio buttons that exclude each
// other, only the chosen one, as Tab does.
bool IsEnterField(const QWidget* w) {
    // Widgets that hand their focus to a proxy are skipped, so only the control that actually
    // receives focus is listed.
    if (!w->isEnabled() || !w->isVisible() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
        return false;
    if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w))
        return false;
    // The text part of a number field or a drop-down list is the field itself.
    if (qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<const QComboBox*>(w->parentWidget()))
        return false;
    // A radio of an auto-exclusive set counts only while checked; a non-exclusive one always
    // counts.
    if (const auto* radio = qobject_cast<const QRadioButton*>(w))
        return radio->isChecked() || !radio->autoExclusive();
    return true;
}

} // namespace

QWidget* NextFieldOnEnter(QWidget* page, QWidget* focus) {
    // The page's fields in the order Tab visits them.
    QList<QWidget*> fields;
    // The step cap ends the walk after 1000 widgets even if the focus chain never leads back to
    // page.
    int steps = 0;
    for (QWidget* w = page->nextInFocusChain(); w && w != page && ++steps < 1000; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && (w == focus || IsEnterField(w)) && !fields.contains(w))
            fields << w;
    // A focus that is not in the list, or is its last field, gives null. Example: fields A, B, C
    // with focus on B give C; focus on C gives null.
    const qsizetype at = fields.indexOf(focus);
    return at >= 0 && at + 1 < fields.size() ? fields[at + 1] : nullptr;
}

// Only the children that exist at call time are connected. A field added to the page later is not
// watched.
void WatchFieldChanges(QWidget* page, QObject* receiver, const std::function<void()>& changed) {
    // textEdited fires on typing only, not on setText, so filling the edits from a record does not
    // count as a change.
    for (QLineEdit* edit : page->findChildren<QLineEdit*>())
        QObject::connect(edit, &QLineEdit::textEdited, receiver, changed);
    // Only check boxes and radio buttons are watched; push and tool buttons are left out.
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
            QObject::connect(button, &QAbstractButton::toggled, receiver, changed);
    // textChanged, toggled and currentIndexChanged also fire when code sets the value, unlike the
    // line edits' textEdited.
    for (QSpinBox* spin : page->findChildren<QSpinBox*>())
        QObject::connect(spin, &QSpinBox::textChanged, receiver, changed);
    for (QPlainTextEdit* edit : page->findChildren<QPlainTextEdit*>())
        QObject::connect(edit, &QPlainTextEdit::textChanged, receiver, changed);
    for (QComboBox* box : page->findChildren<QComboBox*>())
        QObject::connect(box, qOverload<int>(&QComboBox::currentIndexChanged), receiver, changed);
}

// Callers pick the buttons out of Buttons by position, which follows the order of buttonNames.
TListPage NewListPage(QWidget* window, const char* pageName, const char* listName,
                      std::initializer_list<const char*> buttonNames) {
    TListPage made{new QWidget(window), nullptr, {}};
    made.Page->setObjectName(QString::fromLatin1(pageName));
    auto* box = new QVBoxLayout(made.Page);
    made.List = new QListWidget(made.Page);
    made.List->setObjectName(QString::fromLatin1(listName));
    made.List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Stretch 1 lets the list take all the height the buttons do not need.
    box->addWidget(made.List, 1);
    auto* buttons = new QHBoxLayout;
    for (const char* name : buttonNames) {
        auto* button = new QPushButton(made.Page);
        button->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(button);
        made.Buttons << button;
    }
    buttons->addStretch();
    box->addLayout(buttons);
    return made;
}

QLabel* NewHeader(QWidget* page) {
    auto* label = new QLabel(page);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLineEdit* NewEdit(const char* name, QWidget* page) {
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Kept lines are not trimmed; only empty or whitespace-only lines are dropped.
QStringList NonBlankLines(const QPlainTextEdit* edit) {
    QStringList lines;
    for (const QString& line : edit->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

QString TypedFolder(const QString& path) {
    const QString trimmed = path.trimmed();
    // An off-site place is kept in its one written form; one that does not
    // read is kept as typed for the check to name.
    if (IsRemotePlaceText(trimmed)) {
        const auto place = ParseRemotePlace(trimmed);
        return place ? place->Text() : trimmed;
    }
    // A local folder gets its closing separator from IncludeBackslash; blank input stays empty
    // rather than becoming a lone separator.
    return trimmed.isEmpty() ? QString() : IncludeBackslash(trimmed);
}

int VolumeCount(const QStringList& paths) {
    // The set counts each mount point once. Example: two paths on one volume plus one path of
    // unknown volume give 1.
    QSet<QString> volumes;
    for (const QString& path : paths) {
        const QString mountPoint = MountPointOf(path);
        if (!mountPoint.isEmpty())
            volumes.insert(mountPoint);
    }
    return static_cast<int>(volumes.size());
}

// ---- password --------------------------------------------------------------

TPasswordField::TPasswordField(const char* name, QWidget* page) : fEdit(NewEdit(name, page)) {
    // The edit becomes the parent, so this object is deleted together with its edit.
    setParent(fEdit);
    fEdit->setEchoMode(QLineEdit::Password);
    fEdit->installEventFilter(this);
    // Both typing and the paste button mark the field modified; a programmatic setText does not.
    connect(fEdit, &QLineEdit::textEdited, this, [this] { fModified = true; });
    AddPasteButton(fEdit, 50, [this] { fModified = true; });
}

// Entering the field while it shows the placeholder selects it, so that
// typing replaces it as a whole.
bool TPasswordField::eventFilter(QObject* watched, QEvent* event) {
    // Queued, so the selection is made after the focus-in event has been fully handled.
    if (watched == fEdit && event->type() == QEvent::FocusIn && !fModified && fEdit->text() == Placeholder())
        QMetaObject::invokeMethod(fEdit, &QLineEdit::selectAll, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

// Resets fModified, so Typed returns empty until the user types again.
void TPasswordField::Show(bool stored) {
    fEdit->setText(stored ? Placeholder() : QString());
    fModified = false;
}

QString TPasswordField::Typed() const { return fModified ? fEdit->text() : QString(); }

void TPasswordField::Clear() {
    fEdit->clear();
    fModified = false;
}

// ---- volume identifiers ----------------------------------------------------

TDiskFields::TDiskFields(const char* source, const char* storage, QWidget* page, std::function<void()> changed)
    : QObject(page), fChanged(std::move(changed)), fSource(NewField(source, page, &TDiskFields::fSourceID)),
      fStorage(NewField(storage, page, &TDiskFields::fStorageID)) {}

// id picks which of fSourceID or fStorageID this field's buttons change, so one builder serves
// both fields.
QLineEdit* TDiskFields::NewField(const char* name, QWidget* page, QString TDiskFields::*id) {
    QLineEdit* edit = NewEdit(name, page);
    edit->setReadOnly(true);
    AddFieldButton(edit, true, QStringLiteral("clear"), [this, edit, id] {
        this->*id = QString();
        Show(edit, QString());
        fChanged();
    });
    AddFieldButton(edit, false, QStringLiteral("drive"), [this, edit, id, page] {
        const TVolumeChoice volume = ChooseVolume(page->window());
        // An empty mount point means the chooser was left without a volume: nothing changes and
        // fChanged is not called.
        if (volume.MountPoint.isEmpty())
            return;
        // A volume whose identifier cannot be read gives no identifier.
        this->*id = volume.ID;
        Show(edit, volume.ID);
        fChanged();
    });
    return edit;
}

// Does not call fChanged, so filling a page does not report a user change.
void TDiskFields::Set(const QString& sourceID, const QString& storageID) {
    fSourceID = sourceID;
    fStorageID = storageID;
    ShowTexts();
}

void TDiskFields::ShowTexts() {
    Show(fSource, fSourceID);
    Show(fStorage, fStorageID);
}

// An empty identifier shows the language's "disabled" text; any other is shown inside the "value
// is set" text.
void TDiskFields::Show(QLineEdit* field, const QString& id) {
    field->setText(id.isEmpty() ? LngText(Lng::lib_lng_Global_Disabled) : Fmt(Lng::lib_lng_Global_ValueIsSet, id));
}
