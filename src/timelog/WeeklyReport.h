#pragma once

#include "modes/Mode.h"
#include "timelog/TimeLog.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimeZone>

#include <functional>

class Clock;
class Preferences;

// Turns the time log into one Monday-to-Sunday week's summary, and once a week, from Monday
// 08:00 on, opens last week's report by itself when that week holds at least half an hour.
// Weeks start on Monday in the log's zone whatever the locale prefers, and are counted in
// calendar days, so a week across a daylight-saving change or a day without a midnight still
// holds seven days. Its whole state is two preferences: whether the automatic report is off,
// and the Monday of the last week it handled.
//
// Opening the window is left to a presenter the application object installs; without one
// nothing opens. Main thread only.
class WeeklyReport final : public QObject {
    Q_OBJECT

public:
    struct ModeTime {
        Mode mode;
        double seconds = 0;

        bool operator==(const ModeTime&) const = default;
    };

    // One week of the log.
    struct Week {
        QDateTime start;         // Monday 00:00 in the log's zone (the day's first moment)
        QList<ModeTime> perMode; // modes of the mode list with a minute or more, largest first
        QList<double> perDay;    // seven values from `start` on, every identifier counted
        double total = 0;
        double previousTotal = 0; // the seven days before `start`

        bool operator==(const Week&) const = default;
    };

    // Who asked for the window: the user (the window comes forward and takes the keyboard), or
    // the weekly schedule (the window shows without taking the keyboard from whatever the user
    // is typing in).
    enum class Opening {
        byUser,
        bySchedule
    };
    using Presenter = std::function<void(const Week& week, Opening opening)>;

    // Last week opens by itself only with at least this much time in it.
    static constexpr double showThreshold = 1800;
    // A mode is listed with at least this much time in the week.
    static constexpr double modeThreshold = 60;
    // On Mondays the report is due from this hour on; on other days at any hour.
    static constexpr int mondayHour = 8;

    // `modes` gives the mode list as it is now. Days are those of `log`'s zone; "now" for
    // lastWeek() is `clock`'s.
    WeeklyReport(const TimeLog& log, std::function<QList<Mode>()> modes, Preferences& preferences, const Clock& clock,
                 QObject* parent = nullptr);

    // The program's report (the application object's).
    static WeeklyReport& shared();

    void setPresenter(Presenter presenter);

    // Monday 00:00 of the week that holds `moment`, in `zone` (the day's first moment when
    // midnight does not exist that day).
    static QDateTime weekStart(const QDateTime& moment, const QTimeZone& zone);
    // The week of seven calendar days from `monday`, counted from `days` in `zone`; `modes`
    // names the modes that are listed, in the order that breaks ties.
    static Week week(const QDate& monday, const TimeLog::Days& days, const QList<Mode>& modes, const QTimeZone& zone);

    // The week from the day of `start` in the log's zone, from the log as it is now.
    Week week(const QDateTime& start) const;
    // The Monday-to-Sunday week before the one holding `now` (the clock's moment by default).
    Week lastWeek() const;
    Week lastWeek(const QDateTime& now) const;

    // The schedule, asked at every tick of the time log with the tick's moment: unless the
    // automatic report is off, the first tick of a week from Monday 08:00 on marks the week
    // as handled and, when last week holds enough time, opens its report. Last week is the
    // one before `now`, the same moment the tick credits to, never a second reading of the
    // clock.
    void showIfDue(const QDateTime& now);
    // Opens (or refreshes) the report window with `week`; marks nothing.
    void show(const Week& week, Opening opening = Opening::byUser);

    // The automatic report switched off ("Don't show weekly reports", the Time page's toggle).
    bool isOff() const;
    // Stores the setting and announces it; switching it does not mark or unmark any week.
    void setOff(bool off);

Q_SIGNALS:
    void offChanged(bool off);

private:
    const TimeLog& m_log;
    std::function<QList<Mode>()> m_modes;
    Preferences& m_preferences;
    const Clock& m_clock;
    Presenter m_presenter;
};
