/*
 * Adds up logged seconds for the seven days from a Monday and the seven before it, and lets the
 * automatic report through once per stored week key. The member overloads of week() and lastWeek()
 * pick the first day and pass on the log's days, zone and the mode list; the static week() does
 * the arithmetic on those alone. showIfDue() stores the key before it hands the result through
 * show() to the presenter.
 */
#include "timelog/WeeklyReport.h"

#include "core/PreferenceKeys.h"
#include "platform/Clock.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr int daysInWeek = 7;

// The Monday of the week that holds `moment` in `zone`: weeks start on Monday whatever the
// locale prefers. Invalid for an invalid moment.
QDate mondayOf(const QDateTime& moment, const QTimeZone& zone)
{
    const QDate day = moment.toTimeZone(zone).date();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday moves by 1 - 3 = -2 days
    // and a Monday stays.
    return day.isValid() ? day.addDays(1 - day.dayOfWeek()) : QDate();
}

// The seconds of a day over every identifier, each also added to `perMode` when given.
double daySum(const TimeLog::Days& days, const QDate& day, QHash<QString, double>* perMode)
{
    const auto found = days.constFind(TimeLog::key(day));
    if (found == days.constEnd())
        return 0;
    double sum = 0;
    for (auto mode = found->constBegin(); mode != found->constEnd(); ++mode) {
        sum += mode.value();
        if (perMode)
            (*perMode)[mode.key()] += mode.value();
    }
    return sum;
}

} // namespace

WeeklyReport::WeeklyReport(const TimeLog& log, std::function<QList<Mode>()> modes, Preferences& preferences,
                           const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_log(log)
    , m_modes(std::move(modes))
    , m_preferences(preferences)
    , m_clock(clock)
{
}

void WeeklyReport::setPresenter(Presenter presenter)
{
    m_presenter = std::move(presenter);
}

QDateTime WeeklyReport::weekStart(const QDateTime& moment, const QTimeZone& zone)
{
    const QDate monday = mondayOf(moment, zone);
    const QDateTime start = monday.startOfDay(zone);
    // An invalid moment has no Monday and so no valid start; the caller then gets its own moment
    // back.
    return start.isValid() ? start : moment;
}

WeeklyReport::Week WeeklyReport::week(const QDate& monday, const TimeLog::Days& days, const QList<Mode>& modes,
                                      const QTimeZone& zone)
{
    Week week;
    week.start = monday.startOfDay(zone);
    QHash<QString, double> perModeId;
    for (int i = 0; i < daysInWeek; ++i) {
        const double seconds = daySum(days, monday.addDays(i), &perModeId);
        week.perDay.append(seconds);
        week.total += seconds;
    }
    // Walks back from the Sunday before `monday` (i = 1) to the previous Monday (i = 7). The null
    // map keeps those days out of perModeId.
    for (int i = 1; i <= daysInWeek; ++i)
        week.previousTotal += daySum(days, monday.addDays(-i), nullptr);

    // Time of deleted modes counts in the days and totals only.
    for (const Mode& mode : modes) {
        const auto found = perModeId.constFind(Mode::idText(mode.id));
        if (found != perModeId.constEnd() && *found >= modeThreshold)
            week.perMode.append(ModeTime{mode, *found});
    }
    std::stable_sort(week.perMode.begin(), week.perMode.end(),
                     [](const ModeTime& a, const ModeTime& b) { return a.seconds > b.seconds; });
    return week;
}

WeeklyReport::Week WeeklyReport::week(const QDateTime& start) const
{
    // The date is used as it is, not moved to a Monday: a Wednesday gives Wednesday to Tuesday.
    return week(start.toTimeZone(m_log.zone()).date(), m_log.days(), m_modes ? m_modes() : QList<Mode>(),
                m_log.zone());
}

WeeklyReport::Week WeeklyReport::lastWeek() const
{
    return lastWeek(m_clock.now());
}

WeeklyReport::Week WeeklyReport::lastWeek(const QDateTime& now) const
{
    return week(mondayOf(now, m_log.zone()).addDays(-daysInWeek), m_log.days(),
                m_modes ? m_modes() : QList<Mode>(), m_log.zone());
}

void WeeklyReport::showIfDue(const QDateTime& now)
{
    if (isOff())
        return;
    const QDateTime local = now.toTimeZone(m_log.zone());
    if (!local.isValid())
        return;
    const QString thisWeek = TimeLog::key(mondayOf(local, m_log.zone()));
    if (PreferenceKeys::weeklyReportShown.read(m_preferences) == thisWeek)
        return;
    // Leaving before the key is written keeps the week open: a tick on Monday at 07:59 changes
    // nothing, a later one handles it.
    if (local.date().dayOfWeek() == Qt::Monday && local.time().hour() < mondayHour)
        return;

    const Week report = lastWeek(now);
    // The week is handled whether or not there is anything to show.
    PreferenceKeys::weeklyReportShown.write(m_preferences, thisWeek);
    // A total of 1799 seconds opens nothing, and the stored key stops later ticks of this week
    // from asking again.
    if (report.total >= showThreshold)
        show(report, Opening::bySchedule);
}

void WeeklyReport::show(const Week& week, Opening opening)
{
    if (m_presenter)
        m_presenter(week, opening);
}

bool WeeklyReport::isOff() const
{
    return PreferenceKeys::weeklyReportOff.read(m_preferences);
}

void WeeklyReport::setOff(bool off)
{
    // Stored before the signal, so a slot that calls isOff() reads the new value.
    PreferenceKeys::weeklyReportOff.write(m_preferences, off);
    Q_EMIT offChanged(off);
}
