#pragma once

#include "scheduler/cron_settings.h"

#include <QStringList>
#include <QWidget>

#include <array>

class QPushButton;

// Seven push buttons, Monday to Sunday, each pressed for a chosen day. A click
// switches its day, except that the only pressed button stays pressed: a
// daily entry always keeps one day.
class TWeekdayBar : public QWidget {
    Q_OBJECT
public:
    explicit TWeekdayBar(QWidget* parent = nullptr);

    // An empty set shows Monday alone.
    void SetDays(TDaysRepeatSet days);
    TDaysRepeatSet Days() const;
    // The seven captions, Monday first.
    void SetCaptions(const QStringList& captions);
    QPushButton* DayButton(int day) const { return fButtons[static_cast<size_t>(day)]; }

    static constexpr int kButtonWidth = 26;
    static constexpr int kButtonGap = 8;

signals:
    // A person clicked a day (whether or not it could be released).
    void dayClicked();

private:
    void Clicked(int day);

    std::array<QPushButton*, 7> fButtons{};
};
