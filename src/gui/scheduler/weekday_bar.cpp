/*
 * Builds the day bar from seven checkable push buttons in one row and keeps at least one of them
 * pressed. SetDays and Days convert between the buttons and a TDaysRepeatSet: button index 0 to 6
 * maps to the TDaysRepeat value of the same number, and Monday stands in whenever the set would be
 * empty. Every click goes through Clicked, which may press the button again before it emits
 * dayClicked.
 */
#include "gui/scheduler/weekday_bar.h"

#include <QPushButton>

namespace {

constexpr int kButtonHeight = 24;

// A pressed day must read as chosen at a glance, which the plain pressed
// look of a push button does not.
const char* const kDayButtonStyle = R"(
QPushButton { border: 1px solid palette(mid); border-radius: 3px; background: palette(button); padding: 0px; }
QPushButton:hover { border-color: palette(highlight); }
QPushButton:focus { border-color: palette(highlight); }
QPushButton:checked { background: palette(highlight); color: palette(highlighted-text); border-color: palette(highlight); }
QPushButton:disabled { color: palette(mid); }
QPushButton:checked:disabled { background: palette(mid); color: palette(button); border-color: palette(mid); }
)";

} // namespace

TWeekdayBar::TWeekdayBar(QWidget* parent) : QWidget(parent) {
    setStyleSheet(QString::fromLatin1(kDayButtonStyle));
    for (int day = 0; day < 7; ++day) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("tbDays%1").arg(day + 1));
        button->setCheckable(true);
        // Button day starts at x = day * (26 + 8), so the last one (day 6) starts at 204. The
        // fixed width set below, 7 * 26 + 6 * 8 = 230, ends exactly at that button's right edge.
        button->setGeometry(day * (kButtonWidth + kButtonGap), 0, kButtonWidth, kButtonHeight);
        connect(button, &QPushButton::clicked, this, [this, day] { Clicked(day); });
        fButtons[static_cast<size_t>(day)] = button;
    }
    setFixedSize(7 * kButtonWidth + 6 * kButtonGap, kButtonHeight);
}

void TWeekdayBar::SetDays(TDaysRepeatSet days) {
    // An empty set cannot be shown while one button must stay pressed, so Monday takes its place.
    if (days.IsEmpty())
        days.Include(TDaysRepeat::drMonday);
    for (int day = 0; day < 7; ++day)
        fButtons[static_cast<size_t>(day)]->setChecked(days.Contains(static_cast<TDaysRepeat>(day)));
}

TDaysRepeatSet TWeekdayBar::Days() const {
    TDaysRepeatSet days;
    for (int day = 0; day < 7; ++day)
        if (fButtons[static_cast<size_t>(day)]->isChecked())
            days.Include(static_cast<TDaysRepeat>(day));
    // This only happens when no button is checked, as right after construction before any SetDays.
    // Monday is then reported, just as SetDays would show it.
    if (days.IsEmpty())
        days.Include(TDaysRepeat::drMonday);
    return days;
}

void TWeekdayBar::SetCaptions(const QStringList& captions) {
    // Extra captions are ignored, and a short list leaves the remaining buttons with their old
    // text.
    for (int day = 0; day < 7 && day < captions.size(); ++day)
        fButtons[static_cast<size_t>(day)]->setText(captions[day]);
}

void TWeekdayBar::Clicked(int day) {
    // The click has switched the button already; the last pressed one is pressed again.
    QPushButton* button = fButtons[static_cast<size_t>(day)];
    if (!button->isChecked()) {
        bool otherPressed = false;
        for (const QPushButton* other : fButtons)
            otherPressed = otherPressed || other->isChecked();
        if (!otherPressed)
            button->setChecked(true);
    }
    emit dayClicked();
}
