/*
 * Edits the schedule entries of all scheduled profiles in a modal dialog, keeping the working copy
 * inside the tree's items until Apply hands it to ApplyScheduleEdits. gl_BuildList fills the tree
 * and has to run before the dialog is shown, as ShowScheduler does. Selecting an entry row copies
 * its values into the editor panel through FillEditor, and each change in the panel writes back
 * through StoreEdit into the row being edited, fnd_NowEdit, and refreshes its line. fNowSetData is
 * raised while code sets the controls so their change signals store nothing, and fModified, set by
 * edits, adds and deletes, decides whether closing asks to save.
 */
#include "gui/scheduler/scheduler_window.h"

#include "app/app_context.h"
#include "app/schedule_commands.h"
#include "gui/scheduler/entry_text.h"
#include "gui/scheduler/scheduler_row_delegate.h"
#include "gui/scheduler/scheduler_tree.h"
#include "gui/scheduler/weekday_bar.h"
#include "gui/ui/dialog_frame.h"
#include "gui/ui/link_controls.h"
#include "gui/ui/link_host.h"
#include "gui/ui/program_link_style.h"
#include "gui/ui/standard_dialogs.h"
#include "gui/util/window_helpers.h"
#include "lang/language.h"
#include "scheduler/schedule.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>

#include <algorithm>

namespace {

// Geometry of the window: the tree on the left with its links under it, the
// editor panel on the right, the buttons along the bottom.
const QRect kTreeRect(16, 18, 555, 351);
const QRect kEditorRect(587, 18, 261, 351);
constexpr int kLinksTop = 372;
constexpr int kLinkLineTop = 375;
constexpr int kLinkGap = 15;
constexpr int kButtonsTop = 407;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 25;

// Inside the editor panel.
constexpr int kLeft = 16;
// The kind-dependent controls sit below the four kinds and a line.
constexpr int kKindShift = 23;
// With the shift, the line sits at 152 and the pickers and number fields at 163.
constexpr int kKindLineTop = 129 + kKindShift;
constexpr int kKindTop = 140 + kKindShift;
constexpr int kKindLabelTop = 143 + kKindShift;
constexpr int kRunTimeTop = 170 + kKindShift;
constexpr int kOnceExpiredTop = 174 + kKindShift;
// The expired box sits at 197 under the run-once pickers and at 227 under the daily run time at
// 193.
constexpr int kDailyExpiredTop = 204 + kKindShift;
constexpr int kFieldGap = 15;
constexpr int kPickerWidth = 110;
constexpr int kSecondPickerLeft = 146;
constexpr int kMinutesWidth = 85;
constexpr int kRunTimeWidth = 85;
// Interval range in minutes; 1440 minutes is a day.
constexpr int kMinInterval = 1;
constexpr int kMaxInterval = 1440;

// What a new entry starts with.
constexpr double kNewEntryLeadDays = 900.0 / 86400.0;
// A new entry starts 900 seconds, a quarter hour, after now, the lead above being that span over
// an 86400-second day, and repeats every 15 minutes if switched to repeat.
constexpr int kNewEntryInterval = 15;

// Dates are shown day first, times as 24-hour hours and minutes.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kTimeFormat = QStringLiteral("HH:mm");

QDate DateOfDay(TDateTime value) {
    const TDateTimeParts parts = DecodeDateTime(value);
    return QDate(parts.year, parts.month, parts.day);
}

// Seconds are dropped, as the pickers work to the minute.
QTime HourMinuteOf(TDateTime value) {
    const TDateTimeParts parts = DecodeDateTime(value);
    return QTime(parts.hour, parts.minute);
}

// Stored back with zero seconds and milliseconds, so the value matches what the picker showed.
TDateTime TimeOfDay(const QTime& time) { return EncodeTime(time.hour(), time.minute(), 0, 0); }

QTimeEdit* NewTimePicker(QWidget* parent, const char* name) {
    auto* picker = new QTimeEdit(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setDisplayFormat(kTimeFormat);
    return picker;
}

} // namespace

TfrmScheduler::TfrmScheduler(TAppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      fContext(context) {
    setObjectName(QStringLiteral("TfrmScheduler"));
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    // Controls are built, then given texts and the positions that depend on them, then the editor
    // is cleared because no entry is selected yet.
    BuildWindow();
    SetLanguageToForm();
    ClearEditor();
}

// The links go before the style they are drawn in.
TfrmScheduler::~TfrmScheduler() {
    delete flnk_AddNew;
    delete flnk_Delete;
}

// ---- building --------------------------------------------------------------

void TfrmScheduler::BuildWindow() {
    VDT = new TSchedulerTree(this);
    VDT->setObjectName(QStringLiteral("VDT"));
    VDT->setGeometry(kTreeRect);
    // The delegate is parented to the tree and reads hover, add-glyph and expansion state from it.
    VDT->setItemDelegate(new TSchedulerRowDelegate(VDT));
    // Every selection change goes to SelectRow, which fills or empties the editor.
    connect(VDT, &QTreeWidget::itemSelectionChanged, this, [this] { SelectRow(VDT->SelectedRow()); });
    connect(VDT, &TSchedulerTree::addGlyphClicked, this, &TfrmScheduler::AddNew);

    pmItems = new QMenu(this);
    pmItems->setObjectName(QStringLiteral("pmItems"));
    miAddNew = pmItems->addAction(QString(), this, &TfrmScheduler::AddNew);
    miAddNew->setObjectName(QStringLiteral("miAddNew"));
    pmItems->addSeparator();
    miDelete = pmItems->addAction(QString(), this, &TfrmScheduler::DeleteSelected);
    miDelete->setObjectName(QStringLiteral("miDelete"));
    // The keys work in the tree as the menu items do.
    connect(VDT, &TSchedulerTree::addKeyPressed, this, &TfrmScheduler::AddNew);
    connect(VDT, &TSchedulerTree::deleteKeyPressed, this, &TfrmScheduler::DeleteSelected);
    // The menu items take the links' enabled state each time the menu opens.
    connect(pmItems, &QMenu::aboutToShow, this, [this] {
        miAddNew->setEnabled(flnk_AddNew->Link()->pEnabled);
        miDelete->setEnabled(flnk_Delete->Link()->pEnabled);
    });
    // The menu opens at the click point, mapped from viewport to screen coordinates.
    connect(VDT, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmItems->popup(VDT->viewport()->mapToGlobal(pos)); });

    fLinkStyle = std::make_unique<TProgramLinkStyle>();
    fLinkStyle->Style()->FFont = font();
    flnk_AddNew = NewLinkHost(fLinkStyle->Style(), "lnkAddNew", this);
    flnk_AddNew->Link()->SetOnClick([this](TLumo_Link&) { AddNew(); });
    flnk_Delete = NewLinkHost(fLinkStyle->Style(), "lnkDelete", this);
    flnk_Delete->Link()->SetOnClick([this](TLumo_Link&) { DeleteSelected(); });
    fLinkSeparator = new QFrame(this);
    fLinkSeparator->setAutoFillBackground(true);
    // The separator is a one-pixel frame filled with the palette's Mid colour; PlaceLinks sets its
    // place once the link texts are known.
    QPalette separator = fLinkSeparator->palette();
    separator.setColor(QPalette::Window, separator.color(QPalette::Mid));
    fLinkSeparator->setPalette(separator);

    BuildEditor();

    const auto newButton = [this](const char* name, int left) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(left, kButtonsTop, kButtonWidth, kButtonHeight);
        button->setAutoDefault(false);
        return button;
    };
    // Buttons are 100 wide with 16-pixel gaps: 16, 132, 248.
    btnApplyForm = newButton("btnApplyForm", 16);
    btnRestore = newButton("btnRestore", 132);
    btnCloseForm = newButton("btnCloseForm", 248);
    connect(btnApplyForm, &QPushButton::clicked, this, &TfrmScheduler::Apply);
    // Restore rebuilds the tree from the schedule, dropping the working copy and clearing
    // fModified.
    connect(btnRestore, &QPushButton::clicked, this, &TfrmScheduler::gl_BuildList);
    // Cancel goes through reject, which may ask to save.
    connect(btnCloseForm, &QPushButton::clicked, this, &TfrmScheduler::reject);
}

void TfrmScheduler::BuildEditor() {
    pnlEditor = new QWidget(this);
    pnlEditor->setObjectName(QStringLiteral("pnlEditor"));
    pnlEditor->setGeometry(kEditorRect);

    chkEnabledCron = AddCheckBox(pnlEditor, QString(), 16, kLeft, 200, false);
    chkEnabledCron->setObjectName(QStringLiteral("chkEnabledCron"));
    rbShRunOnce = AddRadioButton(pnlEditor, QString(), 53, kLeft, false);
    rbShRunOnce->setObjectName(QStringLiteral("rbShRunOnce"));
    rbShMinutes = AddRadioButton(pnlEditor, QString(), 76, kLeft, false);
    rbShMinutes->setObjectName(QStringLiteral("rbShMinutes"));
    rbShEveryday = AddRadioButton(pnlEditor, QString(), 99, kLeft, false);
    rbShEveryday->setObjectName(QStringLiteral("rbShEveryday"));
    rbShOnConnect = AddRadioButton(pnlEditor, QString(), 122, kLeft, false);
    rbShOnConnect->setObjectName(QStringLiteral("rbShOnConnect"));
    fRepeatGroup = new QButtonGroup(this);
    // The button ids are TCronRepeat values, so checkedId converts straight back to a repeat kind
    // in ChosenRepeat and LayoutEditor.
    fRepeatGroup->addButton(rbShRunOnce, static_cast<int>(TCronRepeat::trOnce));
    fRepeatGroup->addButton(rbShMinutes, static_cast<int>(TCronRepeat::trEveryTime));
    fRepeatGroup->addButton(rbShEveryday, static_cast<int>(TCronRepeat::trDaily));
    fRepeatGroup->addButton(rbShOnConnect, static_cast<int>(TCronRepeat::trOnConnect));

    fKindLine = new QFrame(pnlEditor);
    fKindLine->setFrameShape(QFrame::HLine);
    fKindLine->setFrameShadow(QFrame::Sunken);
    fKindLine->setGeometry(kLeft, kKindLineTop, 229, 2);

    // The controls of every kind start at kKindTop in the same place; LayoutEditor shows only the
    // chosen kind's set.
    dtShPickerDate = new QDateEdit(pnlEditor);
    dtShPickerDate->setObjectName(QStringLiteral("dtShPickerDate"));
    dtShPickerDate->setDisplayFormat(kDateFormat);
    dtShPickerDate->setCalendarPopup(true);
    dtShPickerDate->setGeometry(kLeft, kKindTop, kPickerWidth, dtShPickerDate->sizeHint().height());
    dtShPickerTime = NewTimePicker(pnlEditor, "dtShPickerTime");
    dtShPickerTime->setGeometry(kSecondPickerLeft, kKindTop, kPickerWidth, dtShPickerTime->sizeHint().height());

    lblMinutes = AddLabel(pnlEditor, QString(), kKindLabelTop, kLeft);
    lblMinutes->setObjectName(QStringLiteral("lblMinutes"));
    seShMinInterval = AddNumberField(pnlEditor, kKindTop, kLeft, kMinutesWidth, kNewEntryInterval, kMinInterval,
                                     kMaxInterval);
    seShMinInterval->setObjectName(QStringLiteral("seShMinInterval"));
    // The spin box's own line edit takes at most four characters, enough for 1440.
    if (auto* edit = seShMinInterval->findChild<QLineEdit*>())
        edit->setMaxLength(4);

    stbDays = new TWeekdayBar(pnlEditor);
    stbDays->setObjectName(QStringLiteral("stbDays"));
    stbDays->move(kLeft, kKindTop);

    lblTimeRun = AddLabel(pnlEditor, QString(), kRunTimeTop + 3, kLeft);
    lblTimeRun->setObjectName(QStringLiteral("lblTimeRun"));
    dtShDaysPickerTime = NewTimePicker(pnlEditor, "dtShDaysPickerTime");
    // Only sized here; PlaceEditorControls moves it after its label once the label has text.
    dtShDaysPickerTime->resize(kRunTimeWidth, dtShDaysPickerTime->sizeHint().height());

    lblLeastInterval = AddLabel(pnlEditor, QString(), kKindLabelTop, kLeft);
    lblLeastInterval->setObjectName(QStringLiteral("lblLeastInterval"));
    // The least interval may be 0, unlike the repeat interval's minimum of 1.
    seLeastInterval = AddNumberField(pnlEditor, kKindTop, kLeft, kMinutesWidth, 0, 0, kMaxInterval);
    seLeastInterval->setObjectName(QStringLiteral("seLeastInterval"));
    if (auto* edit = seLeastInterval->findChild<QLineEdit*>())
        edit->setMaxLength(4);

    chkExpiredCron = AddCheckBox(pnlEditor, QString(), kOnceExpiredTop, kLeft, 229, false);
    chkExpiredCron->setObjectName(QStringLiteral("chkExpiredCron"));

    // Active and the repeat kind change what the panel shows, so after storing they lay it out
    // again. StoreEdit runs first and reads the controls still visible under the previous state:
    // just switched on, every kind control is still hidden, so only Enabled and Repeat are stored.
    connect(chkEnabledCron, &QCheckBox::toggled, this, [this] {
        if (fNowSetData)
            return;
        StoreEdit();
        LayoutEditor();
    });
    // idToggled fires for the button going off and for the one going on; only the latter stores.
    connect(fRepeatGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (fNowSetData || !checked)
            return;
        StoreEdit();
        LayoutEditor();
    });
    // These rely on StoreEdit's own fNowSetData check.
    connect(chkExpiredCron, &QCheckBox::toggled, this, [this] { StoreEdit(); });
    connect(dtShPickerDate, &QDateEdit::dateChanged, this, [this] { StoreEdit(); });
    connect(dtShPickerTime, &QTimeEdit::timeChanged, this, [this] { StoreEdit(); });
    connect(dtShDaysPickerTime, &QTimeEdit::timeChanged, this, [this] { StoreEdit(); });
    connect(seShMinInterval, &QSpinBox::valueChanged, this, [this] { StoreEdit(); });
    connect(seLeastInterval, &QSpinBox::valueChanged, this, [this] { StoreEdit(); });
    // A day click passes true, so it is stored even while fNowSetData is raised.
    connect(stbDays, &TWeekdayBar::dayClicked, this, [this] { StoreEdit(true); });
}

// ---- language --------------------------------------------------------------

void TfrmScheduler::SetLanguageToForm() {
    const auto t = [](Lng key) { return LngText(key); };
    setWindowTitle(t(Lng::lng_Scheduler_Title));
    flnk_AddNew->Link()->SetCaption(t(Lng::lib_lng_btn_Add));
    flnk_Delete->Link()->SetCaption(t(Lng::lib_lng_btn_Delete));
    // The menu names the keys that do the same in the tree.
    miAddNew->setText(t(Lng::lib_lng_btn_Add) + QLatin1Char('\t') +
                      QKeySequence(Qt::Key_Insert).toString(QKeySequence::NativeText));
    miDelete->setText(t(Lng::lib_lng_btn_Delete) + QLatin1Char('\t') +
                      QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText));
    btnApplyForm->setText(t(Lng::lib_lng_btn_Apply));
    btnRestore->setText(t(Lng::lib_lng_btn_Restore));
    btnCloseForm->setText(t(Lng::lib_lng_btn_Cancel));
    chkEnabledCron->setText(t(Lng::lng_Scheduler_chkActive));
    rbShRunOnce->setText(t(Lng::lng_Scheduler_rbRunOnce));
    rbShMinutes->setText(t(Lng::lng_Scheduler_rbRepeat));
    rbShEveryday->setText(t(Lng::lng_Scheduler_rbDaily));
    rbShOnConnect->setText(t(Lng::lng_Scheduler_rbOnConnect));
    lblLeastInterval->setText(t(Lng::lng_Scheduler_lblLeastInterval));
    lblMinutes->setText(t(Lng::lng_Scheduler_lblMinutes));
    lblTimeRun->setText(t(Lng::lng_Scheduler_lblRunTime));
    chkExpiredCron->setText(t(Lng::lng_Scheduler_chkExpiredTask));
    QStringList days;
    // The seven short day names are consecutive keys starting at lib_lng_Date_ShortDay1.
    for (int day = 0; day < 7; ++day)
        days << t(static_cast<Lng>(static_cast<int>(Lng::lib_lng_Date_ShortDay1) + day));
    stbDays->SetCaptions(days);
    // Widths and positions depend on the new texts, so fitting and placing come after them.
    FitCheckBoxWidths(pnlEditor);
    PlaceLinks();
    PlaceEditorControls();
    // The entry lines speak the language too.
    for (int i = 0; i < VDT->topLevelItemCount(); ++i) {
        QTreeWidgetItem* profile = VDT->topLevelItem(i);
        for (int j = 0; j < profile->childCount(); ++j)
            RefreshRowText(*VDT->RowOf(profile->child(j)));
    }
}

void TfrmScheduler::PlaceLinks() {
    // Links are right-aligned under the tree: Delete ends at the tree's right edge 571, the
    // separator stands 15 pixels left of Delete and Add 15 pixels left of that; a 50-wide Delete
    // puts the line at 506 and a 40-wide Add at 451.
    const int treeRight = kTreeRect.left() + kTreeRect.width();
    const int deleteLeft = treeRight - flnk_Delete->width();
    flnk_Delete->move(deleteLeft, kLinksTop);
    const int lineLeft = deleteLeft - kLinkGap;
    // The line is 5 pixels shorter than the Delete link but at least 10 tall.
    fLinkSeparator->setGeometry(lineLeft, kLinkLineTop, 1, std::max(flnk_Delete->height() - 5, 10));
    flnk_AddNew->move(lineLeft - kLinkGap - flnk_AddNew->width(), kLinksTop);
}

void TfrmScheduler::PlaceEditorControls() {
    for (QLabel* label : {lblMinutes, lblTimeRun, lblLeastInterval})
        label->adjustSize();
    // Each field sits 15 pixels after its label's fitted width; a 60-pixel label at 16 puts its
    // field at 91.
    seShMinInterval->move(lblMinutes->x() + lblMinutes->width() + kFieldGap, kKindTop);
    dtShDaysPickerTime->move(lblTimeRun->x() + lblTimeRun->width() + kFieldGap, kRunTimeTop);
    seLeastInterval->move(lblLeastInterval->x() + lblLeastInterval->width() + kFieldGap, kKindTop);
}

// ---- the tree --------------------------------------------------------------

void TfrmScheduler::gl_BuildList() {
    // The editor target and the mouse records are dropped before clear() deletes the items they
    // refer to.
    fnd_NowEdit = nullptr;
    VDT->ForgetMouse();
    VDT->clear();
    QFont titleFont = VDT->font();
    titleFont.setPointSize(TSchedulerRowDelegate::kTitlePointSize);
    for (const TScheduledProfile& profile : ScheduledProfiles(fContext)) {
        TSchedulerRow row;
        row.IsProfile = true;
        row.UID = profile.UID;
        row.Kind = profile.Kind;
        row.Text = profile.Title;
        // Measured in the 11-point title font and counted from the row's left edge, as
        // PaintProfileRow places the expand mark from it.
        row.TitleWidth = TextWidthOf(profile.Title, titleFont, VDT) + TSchedulerRowDelegate::kTitleLeft;
        auto* profileItem = new TSchedulerItem(std::move(row));
        VDT->addTopLevelItem(profileItem);
        for (const TCronEntryEdit& entry : profile.Entries) {
            TSchedulerRow entryRow;
            // Entry rows carry their profile's UID too.
            entryRow.UID = profile.UID;
            entryRow.Entry = entry;
            auto* entryItem = new TSchedulerItem(std::move(entryRow));
            profileItem->addChild(entryItem);
            RefreshRowText(*entryItem);
        }
    }
    // Afterwards the editor is empty and nothing counts as modified, which Restore depends on.
    ClearEditor();
    fModified = false;
}

std::vector<TCronEntryEdit> TfrmScheduler::WorkingCopy() const {
    std::vector<TCronEntryEdit> edits;
    for (int i = 0; i < VDT->topLevelItemCount(); ++i) {
        const TSchedulerItem* profile = VDT->RowOf(VDT->topLevelItem(i));
        for (int j = 0; j < profile->childCount(); ++j) {
            TCronEntryEdit edit = VDT->RowOf(profile->child(j))->Row.Entry;
            // ProfileUID comes from the parent row, so an entry belongs to whichever profile holds
            // it in the tree; entries come out in tree order.
            edit.ProfileUID = profile->Row.UID;
            edits.push_back(std::move(edit));
        }
    }
    return edits;
}

TDateTime TfrmScheduler::ScheduleNow() const { return fContext.Schedule().Now(); }

void TfrmScheduler::RefreshRowText(TSchedulerItem& row) {
    // The line is built from the current language and the time the schedule reports, then the item
    // is told to repaint.
    row.Row.Text = CronEntryText(TLanguage::Current(), row.Row.Entry.Values, ScheduleNow());
    row.RowChanged();
}

// ---- the editor ------------------------------------------------------------

void TfrmScheduler::SelectRow(QTreeWidgetItem* item) {
    TSchedulerItem* row = item ? VDT->RowOf(item) : nullptr;
    // Profile rows and an empty selection clear the editor; only entry rows can be edited.
    if (!row || row->Row.IsProfile)
        ClearEditor();
    else
        FillEditor(*row);
}

void TfrmScheduler::ClearEditor() {
    fnd_NowEdit = nullptr;
    fNowSetData = true;
    chkEnabledCron->setChecked(false);
    // An exclusive group keeps one button checked, so exclusivity is lifted while all four are
    // unchecked.
    fRepeatGroup->setExclusive(false);
    for (QAbstractButton* button : fRepeatGroup->buttons())
        button->setChecked(false);
    fRepeatGroup->setExclusive(true);
    fNowSetData = false;
    // With fnd_NowEdit null, LayoutEditor disables Active and hides the controls of every kind.
    LayoutEditor();
}

void TfrmScheduler::FillEditor(TSchedulerItem& row) {
    // fnd_NowEdit stays null until the controls hold the new row's values, and fNowSetData keeps
    // their change signals from storing into any row meanwhile.
    fnd_NowEdit = nullptr;
    fNowSetData = true;
    TCronEntryValues& v = row.Row.Entry.Values;
    // An empty day set gets Monday; this changes the row's values, not just the display.
    if (v.Days.IsEmpty())
        v.Days.Include(TDaysRepeat::drMonday);
    chkEnabledCron->setChecked(v.Enabled);
    fRepeatGroup->button(static_cast<int>(v.Repeat))->setChecked(true);
    // Only dates from today on can be chosen; a moment that lies before
    // today is shown as it is.
    const QDate today = DateOfDay(ScheduleNow());
    // A Moment of 0 shows today's date. A moment three days back lowers the minimum to that day; a
    // future one leaves it at today.
    const QDate moment = v.Moment == 0 ? today : DateOfDay(v.Moment);
    dtShPickerDate->setMinimumDate(std::min(today, moment));
    dtShPickerDate->setDate(moment);
    dtShPickerTime->setTime(HourMinuteOf(v.Moment));
    seShMinInterval->setValue(v.Interval);
    seLeastInterval->setValue(v.LeastInterval);
    dtShDaysPickerTime->setTime(HourMinuteOf(v.DailyTime));
    stbDays->SetDays(v.Days);
    chkExpiredCron->setChecked(v.Expired);
    // Set before LayoutEditor, which enables the panel only while an entry is being edited;
    // fNowSetData drops only after the layout.
    fnd_NowEdit = &row;
    LayoutEditor();
    fNowSetData = false;
}

TCronRepeat TfrmScheduler::ChosenRepeat() const {
    const int id = fRepeatGroup->checkedId();
    // With no button checked, as after ClearEditor, checkedId is -1 and trOnce is assumed.
    return id < 0 ? TCronRepeat::trOnce : static_cast<TCronRepeat>(id);
}

void TfrmScheduler::LayoutEditor() {
    const bool entry = fnd_NowEdit != nullptr;
    chkEnabledCron->setEnabled(entry);
    // Kind controls work only for an edited, active entry; otherwise they are disabled, and hidden
    // as every flag below is false.
    const bool active = entry && chkEnabledCron->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{
             rbShRunOnce, rbShMinutes, rbShEveryday, rbShOnConnect, dtShPickerDate, dtShPickerTime, lblMinutes,
             seShMinInterval, stbDays, lblTimeRun, dtShDaysPickerTime, lblLeastInterval, seLeastInterval,
             chkExpiredCron})
        control->setEnabled(active);
    const int kind = fRepeatGroup->checkedId();
    const bool once = active && kind == static_cast<int>(TCronRepeat::trOnce);
    const bool minutes = active && kind == static_cast<int>(TCronRepeat::trEveryTime);
    const bool daily = active && kind == static_cast<int>(TCronRepeat::trDaily);
    const bool onConnect = active && kind == static_cast<int>(TCronRepeat::trOnConnect);
    // Positions follow the checked kind even when inactive: the run-once pickers return to
    // kKindTop and the expired box moves between 197 under them and 227 under the daily run time.
    if (kind == static_cast<int>(TCronRepeat::trOnce)) {
        dtShPickerDate->move(kLeft, kKindTop);
        dtShPickerTime->move(kSecondPickerLeft, kKindTop);
        chkExpiredCron->move(kLeft, kOnceExpiredTop);
    } else if (kind == static_cast<int>(TCronRepeat::trDaily)) {
        chkExpiredCron->move(kLeft, kDailyExpiredTop);
    }
    dtShPickerDate->setVisible(once);
    dtShPickerTime->setVisible(once);
    lblMinutes->setVisible(minutes);
    seShMinInterval->setVisible(minutes);
    stbDays->setVisible(daily);
    lblTimeRun->setVisible(daily);
    dtShDaysPickerTime->setVisible(daily);
    lblLeastInterval->setVisible(onConnect);
    seLeastInterval->setVisible(onConnect);
    // The expired box appears for run-once and daily entries only.
    chkExpiredCron->setVisible(once || daily);
}

void TfrmScheduler::StoreEdit(bool dayClick) {
    // Code-driven changes store nothing, except a day click.
    if (fNowSetData && !dayClick)
        return;
    // Any user change counts as a modification, even with no entry being edited.
    fModified = true;
    if (!fnd_NowEdit)
        return;
    TCronEntryValues& v = fnd_NowEdit->Row.Entry.Values;
    v.Enabled = chkEnabledCron->isChecked();
    // An inactive entry keeps its other values; only Enabled changes.
    if (v.Enabled) {
        v.Repeat = ChosenRepeat();
        // Only the visible controls belong to the current kind, so values of the other kinds stay
        // as they were.
        if (!seShMinInterval->isHidden())
            v.Interval = seShMinInterval->value();
        if (!seLeastInterval->isHidden())
            v.LeastInterval = seLeastInterval->value();
        if (!chkExpiredCron->isHidden())
            v.Expired = chkExpiredCron->isChecked();
        if (!dtShPickerDate->isHidden()) {
            const QDate date = dtShPickerDate->date();
            // The moment joins the picked day with the picked hour and minute, seconds zero.
            v.Moment = JoinDateTime(EncodeDate(date.year(), date.month(), date.day()),
                                    TimeOfDay(dtShPickerTime->time()));
        }
        if (!dtShDaysPickerTime->isHidden())
            v.DailyTime = TimeOfDay(dtShDaysPickerTime->time());
        if (!stbDays->isHidden())
            v.Days = stbDays->Days();
    }
    RefreshRowText(*fnd_NowEdit);
}

// ---- commands --------------------------------------------------------------

void TfrmScheduler::AddNew() {
    // A row must be selected; an entry row adds to its own profile.
    TSchedulerItem* selected = VDT->SelectedRow();
    if (!selected)
        return;
    fModified = true;
    // Cleared before the new row is selected; selecting it then fills the editor through
    // SelectRow.
    fnd_NowEdit = nullptr;
    TSchedulerItem* profile = selected->ProfileItem();
    // With now at 10:00 the new entry runs once at 10:15, with a daily time of 10:15, a 15-minute
    // interval and Monday as its day.
    const TDateTime soon = ScheduleNow() + kNewEntryLeadDays;
    TSchedulerRow row;
    row.UID = profile->Row.UID;
    row.Entry.ProfileUID = profile->Row.UID;
    TCronEntryValues& v = row.Entry.Values;
    v.Enabled = true;
    v.Repeat = TCronRepeat::trOnce;
    v.Days = TDaysRepeatSet();
    v.Days.Include(TDaysRepeat::drMonday);
    v.DailyTime = TimeOf(soon);
    v.Interval = kNewEntryInterval;
    v.Moment = soon;
    v.Expired = false;
    // Read starts equal to the values.
    row.Entry.Read = v;
    auto* item = new TSchedulerItem(std::move(row));
    profile->addChild(item);
    RefreshRowText(*item);
    // The profile is expanded so the new row can be shown, selected and scrolled to.
    profile->setExpanded(true);
    VDT->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
    VDT->scrollToItem(item);
}

void TfrmScheduler::DeleteSelected() {
    TSchedulerItem* row = VDT->SelectedRow();
    // Profile rows cannot be deleted, only entries.
    if (!row || row->Row.IsProfile)
        return;
    // The editor target is dropped before the item is deleted so StoreEdit never writes into a
    // deleted row.
    if (fnd_NowEdit == row)
        fnd_NowEdit = nullptr;
    // Deleting a QTreeWidgetItem takes it out of its tree.
    delete row;
    fModified = true;
    VDT->viewport()->update();
}

void TfrmScheduler::Apply() {
    // Cleared first so closing does not ask; the whole working copy, in tree order, is handed over
    // at once, then the dialog closes through accept.
    fModified = false;
    ApplyScheduleEdits(fContext, WorkingCopy());
    accept();
}

void TfrmScheduler::reject() {
    // The Escape key and the close box also land here; while the application closes, edits are
    // dropped without asking.
    if (fContext.AppClosing)
        fModified = false;
    if (fModified) {
        const int answer = AskSaveChangesOnClose(this);
        if (answer == mrYes) {
            // Yes saves and closes through Apply's accept.
            Apply();
            return;
        }
        if (answer != mrNo)
            return; // Cancel or the question's close box: the edits stay
        // No discards the edits and lets the dialog close.
        fModified = false;
    }
    QDialog::reject();
}
