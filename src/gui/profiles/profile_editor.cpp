#include "gui/profiles/profile_editor.h"

#include "app/app_context.h"
#include "app/profile_checks.h"
#include "app/profile_settings_commands.h"
#include "app/window_commands.h"
#include "gui/notify/notifications.h"
#include "gui/profiles/exclude_page.h"
#include "gui/profiles/folderzip_page.h"
#include "gui/profiles/general_settings_page.h"
#include "gui/profiles/sync_page.h"
#include "gui/profiles/zip_page.h"
#include "gui/ui/standard_dialogs.h"
#include "gui/util/bounded_spin_box.h"
#include "gui/util/enter_key.h"
#include "lang/language.h"
#include "profiles/backup_profile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A page taller than the window (longer texts, another language, a larger
// scale) scrolls instead of squeezing its wrapped notes; it is never narrower
// than the page needs, so nothing is cut at the right.
class TPageScroller : public QScrollArea {
public:
    // The page resizes with the area but never gets a horizontal scroll bar, so its width has to
    // come from minimumSizeHint.
    TPageScroller(QWidget* page, QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(page);
    }
    QSize minimumSizeHint() const override {
        // The page's own minimum width plus room for the vertical bar. For example, a page needing
        // 500 pixels and a 17-pixel bar give 517; the height is taken from QScrollArea.
        const int width = widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width();
        return {width, QScrollArea::minimumSizeHint().height()};
    }
};

constexpr int kWarningImage = 1;

// Replaces only the first "%s" in the text, and returns the text unchanged when there is none. For
// example, "Edit %s" with "Docs" gives "Edit Docs".
QString Fmt(Lng key, const QString& value) {
    QString text = LngText(key);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    return at < 0 ? text : text.replace(at, 2, value);
}

// The exclusions every kind's record carries.
QStringList& Excludes(TProfileSettings& settings) {
    // std::visit needs every alternative to have nExcludeList. The result is a reference, so
    // assigning to it writes into the record itself.
    return std::visit([](auto& s) -> QStringList& { return s.nExcludeList; }, settings);
}

} // namespace

// SetLanguageToForm uses the widgets, so BuildWindow has to come first.
TfrmProfile::TfrmProfile(TAppContext& context, QWidget* parent) : QDialog(parent), fContext(context) {
    setObjectName(QStringLiteral("TfrmProfile"));
    setModal(true);
    BuildWindow();
    SetLanguageToForm();
}

TfrmProfile::~TfrmProfile() = default;

// ---- building and keys -----------------------------------------------------

void TfrmProfile::EnterInPage(QWidget* focus) {
    // When NextFieldOnEnter finds no next field, focus goes to Apply.
    QWidget* next = NextFieldOnEnter(pages->currentWidget(), focus);
    (next ? next : btnApply)->setFocus(Qt::TabFocusReason);
}

void TfrmProfile::keyPressEvent(QKeyEvent* event) {
    if (!IsEnterKey(event)) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter moves on through the fields of the page and finally to Apply;
    // only Apply itself (or another focused button) acts on it.
    QWidget* focus = focusWidget();
    // A focused button takes Enter only when it is enabled, but Enter is consumed either way.
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
        if (button->isEnabled())
            button->click();
        return;
    }
    // Enter with the focus outside the current page, for example in the list, does nothing. It is
    // never passed to QDialog, so no default button is triggered by it.
    if (focus && pages->currentWidget()->isAncestorOf(focus))
        EnterInPage(focus);
}

// Fill sets many widget values. fFilling stops those changes from counting as edits by the user.
void TfrmProfile::WatchChanges(QWidget* page) {
    WatchFieldChanges(page, this, [this] {
        if (!fFilling)
            SetModified();
    });
}

void TfrmProfile::BuildWindow() {
    auto* root = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    lstItems = new QListWidget(this);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    // This is only the starting width; ShowItems sets it again for each language.
    lstItems->setFixedWidth(190);
    lstItems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstItems->setIconSize(QSize(20, 20));
    body->addWidget(lstItems);

    auto* right = new QVBoxLayout;
    lblPageTitle = NewHeader(this);
    lblPageTitle->setObjectName(QStringLiteral("lblPageTitle"));
    right->addWidget(lblPageTitle);
    pages = new QStackedWidget(this);
    right->addWidget(pages, 1);
    body->addLayout(right, 1);
    root->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnApply = new QPushButton(this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    bottom->addWidget(btnApply);
    bottom->addWidget(btnClose);
    root->addLayout(bottom);
    connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyFormClick(); });
    connect(btnClose, &QPushButton::clicked, this, &TfrmProfile::reject);

    fSyncPage = new TSyncPage(this);
    fZipPage = new TZipPage(this);
    fFolderZipPage = new TFolderZipPage(this);
    pgMain = new TGeneralSettingsPage(this);
    pgExclude = new TExcludePage(this);
    QList<QWidget*> all;
    // Stack order is each kind's settings and items pages, then the general and exclusion pages.
    // ShowPage finds a page by its widget, not by its position, so the order does not matter
    // there.
    for (TProfileKindPage* kind : {fSyncPage, fZipPage, fFolderZipPage}) {
        all << kind->SettingsPage() << kind->ItemsPage();
        connect(kind, &TProfileKindPage::Changed, this, &TfrmProfile::SetModified);
    }
    connect(pgExclude, &TExcludePage::TemplateApplied, this, &TfrmProfile::SetModified);
    // Each page is wrapped in a scroller, and each is watched for changes.
    for (QWidget* page : all + QList<QWidget*>{pgMain, pgExclude}) {
        auto* holder = new TPageScroller(page, pages);
        pages->addWidget(holder);
        WatchChanges(page);
    }
    // Clearing the list reports row -1, which is ignored.
    connect(lstItems, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ShowPage(row);
    });
    // This includes the buttons inside the pages, so only Apply acts as the default button.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button != btnApply)
            button->setAutoDefault(false);
    for (TBoundedSpinBox* number : findChildren<TBoundedSpinBox*>())
        number->setMaximumWidth(120);
    resize(780, 560);
}

// ---- language --------------------------------------------------------------

void TfrmProfile::SetLanguageToForm() {
    for (TProfileKindPage* kind : {fSyncPage, fZipPage, fFolderZipPage})
        kind->SetTexts();
    pgExclude->SetTexts();
    pgMain->SetTexts();
    btnClose->setText(LngText(Lng::lib_lng_btn_Close));

    // The parts that depend on what the window shows.
    btnApply->setText(LngText(fNowDropZip || !fCurrentUID.isEmpty() ? Lng::lib_lng_btn_Apply : Lng::lib_lng_btn_Add));
    if (fNowDropZip) {
        setWindowTitle(LngText(Lng::lng_SetF_txtMainAppSettings));
    } else if (!fCurrentUID.isEmpty()) {
        const TLumo_BackupProfile* profile = fContext.FindProfileByUID(fCurrentUID);
        setWindowTitle(Fmt(Lng::lng_SetF_txtTitleEdit, profile ? profile->Title() : QString()));
    } else {
        const TProfileKindPage* kind = KindPage();
        // When no kind is set, the folder archive name is used.
        setWindowTitle(Fmt(Lng::lng_SetF_txtTitleAdd, LngText(kind ? kind->KindName() : Lng::lng_MF_miNewFolderZip)));
    }
    // The pages' widths follow the language's texts.
    for (int i = 0; i < pages->count(); ++i)
        pages->widget(i)->updateGeometry();
    // ShowItems clears the list, so the current row is saved first and shown again afterwards.
    const int row = lstItems->currentRow();
    ShowItems();
    if (row >= 0)
        ShowPage(row);
}

void TfrmProfile::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        SetLanguageToForm();
    QDialog::changeEvent(event);
}

// ---- pages and items -------------------------------------------------------

TProfileKindPage* TfrmProfile::KindPage() const {
    // While the general settings are shown there is no kind page, whatever fCurrentType holds.
    switch (fNowDropZip ? TBackupClass::bcNone : fCurrentType) {
    case TBackupClass::bcSync: return fSyncPage;
    case TBackupClass::bcZip: return fZipPage;
    case TBackupClass::bcFolderZip: return fFolderZipPage;
    case TBackupClass::bcNone: break;
    }
    return nullptr;
}

void TfrmProfile::ShowItems() {
    // Signals are blocked so that clearing and adding rows do not call ShowPage, and the previous
    // blocking state is put back afterwards.
    const bool blocked = lstItems->blockSignals(true);
    lstItems->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    lstItems->addItem(new QListWidgetItem(icon, LngText(Lng::lng_SetF_txtGenSettings)));
    if (const TProfileKindPage* kind = KindPage()) {
        lstItems->addItem(new QListWidgetItem(style()->standardIcon(QStyle::SP_DirIcon), LngText(kind->ItemsCaption())));
        lstItems->addItem(new QListWidgetItem(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                              LngText(Lng::lib_lng_btn_Exclude)));
    }
    // Wide enough for the longest caption of the current language.
    const int needed = lstItems->sizeHintForColumn(0) + 2 * lstItems->frameWidth() + 12;
    lstItems->setFixedWidth(qMax(190, needed));
    lstItems->blockSignals(blocked);
}

// Without a kind page, any item shows the general page as row 0. Otherwise 0 is the settings page,
// 1 the items page, and any other value the exclusions page.
void TfrmProfile::ShowPage(int item) {
    const TProfileKindPage* kind = KindPage();
    QWidget* page = pgExclude;
    if (!kind) {
        page = pgMain;
        item = 0;
    } else if (item == 0) {
        page = kind->SettingsPage();
    } else if (item == 1) {
        page = kind->ItemsPage();
    }
    // The stack holds scrollers, so the page is found through each scroller's widget.
    for (int i = 0; i < pages->count(); ++i)
        if (auto* holder = qobject_cast<QScrollArea*>(pages->widget(i)); holder && holder->widget() == page)
            pages->setCurrentWidget(holder);
    // If the list has no such row, the title and the selection stay as they were.
    if (QListWidgetItem* current = lstItems->item(item)) {
        lblPageTitle->setText(current->text());
        const bool blocked = lstItems->blockSignals(true);
        lstItems->setCurrentRow(item);
        lstItems->blockSignals(blocked);
    }
}

int TfrmProfile::CurrentPage() const { return lstItems->currentRow(); }

bool TfrmProfile::SetProfile(const QString& uid, TBackupClass nType) {
    // A copy: the caller may pass CreatedUID(), which is cleared below.
    const QString profileUID = uid;
    const std::optional<TProfileSettings> stored = ReadProfileSettings(fContext, profileUID);
    // A UID that was given but not found returns false before any state changes.
    if (!profileUID.isEmpty() && !stored)
        return false;
    fNowDropZip = false;
    fCreatedUID.clear();
    fApplyError = false;
    fClosingAfterApply = false;
    // With an empty UID, nothing is stored and a new profile of kind nType is set up.
    fCurrentUID = stored ? profileUID : QString();
    fCurrentType = stored ? KindOfSettings(*stored) : nType;
    TProfileKindPage* kind = KindPage();
    // This return comes after the fields above have already been reset.
    if (!kind)
        return false;

    fFilling = true;
    TProfileSettings settings = stored ? *stored : kind->NewSettings();
    // The place is set before Fill, because Fill passes it to the encryption choice.
    kind->SetPasswordPlace(ReadPasswordPlace(fContext, fCurrentUID));
    kind->Fill(settings);
    pgExclude->SetMasks(Excludes(settings));
    fFilling = false;
    // The title and the button caption depend on fCurrentUID and the kind, so they are set after
    // those.
    SetLanguageToForm();
    ShowItems();
    ShowPage(0);
    // Cleared last, after every step that could have marked the profile as changed.
    fModified = false;
    return true;
}

void TfrmProfile::SetMainAppSettings(const TGeneralSettingsHooks& hooks) {
    // The hooks are replaced only when at least one of them is set; otherwise the earlier ones are
    // kept.
    if (hooks.ApplyStayOnTop || hooks.ShowTrayIcon || hooks.ApplyTaskPriority || hooks.UpdateJumpList)
        fHooks = hooks;
    fCreatedUID.clear();
    fApplyError = false;
    fClosingAfterApply = false;
    fCurrentUID.clear();
    fCurrentType = TBackupClass::bcNone;
    fNowDropZip = true;
    fFilling = true;
    pgMain->Fill(fContext);
    fFilling = false;
    SetLanguageToForm();
    ShowItems();
    ShowPage(0);
    fModified = false;
}

void TfrmProfile::reject() {
    // While the program is closing, the question is skipped. Cancel keeps the dialog open.
    if (fModified && !fContext.AppClosing) {
        const int answer = AskSaveChangesOnClose(this);
        if (answer == mrCancel)
            return;
        // When Apply succeeds, the dialog has already been accepted.
        if (answer == mrYes && btnApplyFormClick())
            return; // applied and closed
    }
    fNowDropZip = false;
    QDialog::reject();
}

// ---- apply -----------------------------------------------------------------

bool TfrmProfile::Refuse(Lng text, int page, QWidget* field, int row) {
    // Shows the warning, switches to the page if one is given, and selects the list row if it is
    // within range. It then focuses the field and scrolls it into view, and it returns false on
    // every path, so callers can return its result.
    fApplyError = true;
    ShowNotification(LngText(Lng::lib_lng_Dlg_Title_Warning), LngText(text), kWarningImage, -1);
    if (page >= 0)
        ShowPage(page);
    if (auto* list = qobject_cast<QListWidget*>(field); list && row >= 0 && row < list->count()) {
        list->clearSelection();
        list->setCurrentRow(row);
    }
    if (field) {
        field->setFocus();
        // The field the message names is brought into view on a scrolled page.
        if (auto* holder = qobject_cast<QScrollArea*>(pages->currentWidget()))
            holder->ensureWidgetVisible(field);
    }
    return false;
}

bool TfrmProfile::RefuseCheck(const TCheckFailure& failure) {
    const TProfileKindPage* kind = KindPage();
    if (!kind)
        return Refuse(failure.Text, -1, nullptr);
    // FieldOf gives the list item of the page and the widget to focus for the failed field.
    const TPageField at = kind->FieldOf(failure.Field);
    return Refuse(failure.Text, at.Item, at.Field, failure.Row);
}

bool TfrmProfile::btnApplyFormClick() {
    fApplyError = false;
    return fNowDropZip ? ApplyMain() : ApplyProfile();
}

bool TfrmProfile::ApplyMain() {
    const TGeneralSettingsValues values = pgMain->Read();
    if (!ApplyGeneralSettings(fContext, values, fHooks, this)) {
        // Portable mode was turned on: the page stays open, showing the new state.
        fModified = false;
        return true;
    }
    fModified = false;
    fClosingAfterApply = true;
    fNowDropZip = false;
    // The StayOnTop hook runs after the dialog has closed, with the value now stored in the
    // options.
    QDialog::accept();
    if (fHooks.ApplyStayOnTop)
        fHooks.ApplyStayOnTop(fContext.Options.StayOnTop);
    return true;
}

bool TfrmProfile::ApplyProfile() {
    TProfileKindPage* kind = KindPage();
    if (!kind)
        return false;
    // The kind page's record has no exclusions. They come from the shared exclusions page and are
    // written in through the reference that Excludes returns.
    TProfileSettings record = kind->Read();
    Excludes(record) = pgExclude->Masks();
    // The kind's checks come before the ranges of the number fields.
    if (const std::optional<TCheckFailure> failure = CheckProfileSettings(record))
        return RefuseCheck(*failure);
    // Only enabled number fields are checked, and each of them lives on the settings page, which
    // is item 0.
    for (TBoundedSpinBox* number : kind->Numbers())
        if (number->isEnabled() && !number->InRange())
            return Refuse(Lng::lib_lng_Dlg_Text_InvalidValue, 0, number);

    const bool isNew = fCurrentUID.isEmpty();
    // The settings are applied as a one-entry list. For a new profile, its UID comes back as the
    // first entry of outcome.UIDs.
    const TApplyOutcome outcome = ApplyProfileSettings(fContext, {{fCurrentUID, isNew, record}});
    if (outcome.Failure)
        return RefuseCheck(*outcome.Failure);
    // Nothing applied, with no check failure, is reported with the active task message.
    if (!outcome.Applied())
        return Refuse(Lng::lng_Dialog_ActiveTaskCantSave, -1, nullptr);
    // After a successful apply the page clears its typed password, the new UID is kept for the
    // caller, the changes are saved, the jump list hook runs, and only then does the dialog close.
    kind->Applied(record);
    if (isNew)
        fCreatedUID = outcome.UIDs.front();
    fModified = false;
    SaveAppliedChanges(fContext);
    if (fHooks.UpdateJumpList)
        fHooks.UpdateJumpList();
    fClosingAfterApply = true;
    QDialog::accept();
    return true;
}
