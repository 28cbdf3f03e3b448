#pragma once

#include "modes/AppRef.h"
#include "modes/ModeTrigger.h"
#include "settings/ModeSection.h"
#include "ui/AppIconStack.h"

#include <QTime>

#include <optional>

class Clock;
class QComboBox;
class QTimeEdit;

// The mode editor's "Automatic switching" section: whether the mode switches on by itself when
// a display is connected or disconnected, when one of its applications opens, or at a time of
// day on a set of days. Shows the kind picker and, for the kind chosen, the application or the
// time and days.
//
// Only the user's choices write: a refresh never does, so an edit elsewhere in the editor
// leaves the trigger as stored. Choosing the kind already in force changes nothing; choosing
// another starts a fresh trigger of that kind.
class AutoSwitchSection final : public ModeSection {
public:
    // `clock` gives the time shown for a stored time outside the day; `icons` the
    // applications' icons in the application picker (none when empty). Both must outlive the
    // section.
    AutoSwitchSection(Clock& clock, AppIconStack::IconSource icons, SectionChange change, QWidget* parent = nullptr);

    void refresh(const Mode& mode) override;

    // The time a new schedule starts with, in minutes after midnight: 09:00.
    static constexpr qint64 defaultMinutes = 9 * 60;

    // The trigger a choice of `kind` starts with, for a mode with `apps`: the kind alone, plus
    // the first application for appOpened, or 09:00 from Monday to Friday for schedule.
    static ModeTrigger freshTrigger(ModeTrigger::Kind kind, const QList<AppRef>& apps);
    // The time the picker shows for stored `minutes`: 09:00 when none is stored, and the
    // current time `now` (to the minute) when the value lies outside the day.
    static QTime shownTime(const std::optional<qint64>& minutes, const QTime& now);
    // The minutes after midnight of a chosen time.
    static qint64 minutesOf(const QTime& time);

    // Parts, for tests and the editor's snapshots.
    QComboBox* kindPicker() const { return m_kind; }
    QComboBox* appPicker() const { return m_app; }
    QTimeEdit* timePicker() const { return m_time; }
    QComboBox* daysPicker() const { return m_days; }
    bool showsAppRow() const { return !m_appRow->isHidden(); }
    bool showsScheduleRows() const { return !m_timeRow->isHidden(); }

private:
    void chooseKind(int index);
    void fillApps(const QList<AppRef>& apps);

    Clock& m_clock;
    AppIconStack::IconSource m_icons;
    QComboBox* m_kind;
    QComboBox* m_app;
    QTimeEdit* m_time;
    QComboBox* m_days;
    QWidget* m_appRow;
    QWidget* m_timeRow;
    QWidget* m_daysRow;
    QList<AppRef> m_apps; // the application picker's rows
};
