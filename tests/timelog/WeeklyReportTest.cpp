#include "timelog/WeeklyReport.h"

#include "core/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimIdleTime.h"
#include "support/TestApplication.h"
#include "support/UsageFile.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));

Mode mode(const char* name, const char* id)
{
    Mode m;
    m.id = QUuid::fromString(QString::fromLatin1(id));
    m.name = QString::fromLatin1(name);
    return m;
}

const Mode work = mode("Work", "{6f1c2b3a-0000-4000-8000-00000000000a}");
const Mode play = mode("Play", "{6f1c2b3a-0000-4000-8000-00000000000b}");
const Mode read = mode("Read", "{6f1c2b3a-0000-4000-8000-00000000000c}");
const QString deletedId = QStringLiteral("6F1C2B3A-0000-4000-8000-0000000000FF");

QString id(const Mode& m)
{
    return Mode::idText(m.id);
}

QDateTime at(const QDate& day, int hour, int minute, const QTimeZone& zone = berlin)
{
    return QDateTime(day, QTime(hour, minute), zone);
}

// A time log over a usage file of `days`, in `zone`, that never ticks by itself.
struct Log {
    Log(const TimeLog::Days& days, FakeClock& clock, const QTimeZone& zone)
    {
        const QString path = m_dir.filePath(QStringLiteral("usage.json"));
        EXPECT_TRUE(writeUsageFile(path, days));
        log = std::make_unique<TimeLog>(
            path, clock, m_idle, [] { return std::nullopt; }, zone, true);
    }

    QTemporaryDir m_dir;
    SimIdleTime m_idle;
    std::unique_ptr<TimeLog> log;
};

class WeeklyReportTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    // The report over `days` with the modes work, play and read (in that order).
    std::unique_ptr<WeeklyReport> makeReport(const TimeLog::Days& days, const QTimeZone& zone = berlin)
    {
        m_log = std::make_unique<Log>(days, clock, zone);
        auto report = std::make_unique<WeeklyReport>(
            *m_log->log, [this] { return modes; }, preferences, clock);
        report->setPresenter([this](const WeeklyReport::Week& week, WeeklyReport::Opening opening) {
            shown.append(week);
            openings.append(opening);
        });
        return report;
    }

    std::optional<QString> marked() const { return PreferenceKeys::weeklyReportShown.read(preferences); }

    QTemporaryDir folder;
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    FakeClock clock{at(QDate(2026, 3, 9), 8, 0)};
    QList<Mode> modes{work, play, read};
    QList<WeeklyReport::Week> shown;
    QList<WeeklyReport::Opening> openings;
    std::unique_ptr<Log> m_log;
};

TEST_F(WeeklyReportTest, AWeekStartsOnMondayAtMidnightWhateverTheLocalePrefers)
{
    // The United States' weeks start on Sunday; the report's do not.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        QDateTime moment;
        QDateTime start;
    };
    const Case cases[] = {
        {at(QDate(2026, 3, 15), 23, 0), at(QDate(2026, 3, 9), 0, 0)}, // Sunday 23:00: six days earlier
        {at(QDate(2026, 3, 9), 0, 0), at(QDate(2026, 3, 9), 0, 0)},   // Monday 00:00: itself
        {at(QDate(2026, 3, 8), 23, 59), at(QDate(2026, 3, 2), 0, 0)},
        {at(QDate(2026, 3, 11), 12, 30), at(QDate(2026, 3, 9), 0, 0)},
        // A moment given in another zone counts in the log's: Sunday 23:30 UTC is Monday here.
        {QDateTime(QDate(2026, 3, 8), QTime(23, 30), Qt::UTC), at(QDate(2026, 3, 9), 0, 0)},
        // Summer time began on Sunday 29 March at 02:00; the week still starts at midnight.
        {at(QDate(2026, 3, 29), 23, 0), at(QDate(2026, 3, 23), 0, 0)},
        {at(QDate(2026, 10, 25), 23, 0), at(QDate(2026, 10, 19), 0, 0)},
    };
    for (const Case& c : cases) {
        const QDateTime start = WeeklyReport::weekStart(c.moment, berlin);
        EXPECT_EQ(start, c.start) << c.moment.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(start.toTimeZone(berlin).time(), QTime(0, 0));
    }
    QLocale::setDefault(before);
}

TEST_F(WeeklyReportTest, WeeksAcrossADaylightSavingChangeOrAMissingMidnightHoldSevenCalendarDays)
{
    struct Case {
        QTimeZone zone;
        QDate monday;
        double hoursLong; // the week's length in hours
    };
    const Case cases[] = {
        {berlin, QDate(2026, 3, 23), 167},  // into summer time: an hour short
        {berlin, QDate(2026, 10, 19), 169}, // back: an hour long
        // In Tehran summer time began at midnight on Monday 22 March 2021: that day has no 00:00.
        {QTimeZone(QByteArrayLiteral("Asia/Tehran")), QDate(2021, 3, 22), 167},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monday.toString(Qt::ISODate).toStdString());
        TimeLog::Days days;
        // One minute on each of the nine days around the week, two on the week's own days.
        for (int i = -1; i <= 7; ++i)
            days[TimeLog::key(c.monday.addDays(i))][id(work)] = (i >= 0 && i < 7) ? 120 : 60;
        auto report = makeReport(days, c.zone);

        const QDateTime inside = QDateTime(c.monday.addDays(3), QTime(12, 0), c.zone);
        const QDateTime start = WeeklyReport::weekStart(inside, c.zone);
        EXPECT_EQ(start.toTimeZone(c.zone).date(), c.monday);
        const WeeklyReport::Week week = report->week(start);
        EXPECT_EQ(week.start, c.monday.startOfDay(c.zone));
        EXPECT_EQ(week.perDay, QList<double>(7, 120));
        EXPECT_EQ(week.total, 7 * 120);
        EXPECT_EQ(week.previousTotal, 60);
        const QDateTime next = c.monday.addDays(7).startOfDay(c.zone);
        EXPECT_EQ(week.start.secsTo(next), qint64(c.hoursLong * 3600));
    }
    // The missing midnight: the day starts at its first moment.
    const QTimeZone tehran(QByteArrayLiteral("Asia/Tehran"));
    EXPECT_EQ(WeeklyReport::weekStart(QDateTime(QDate(2021, 3, 24), QTime(9, 0), tehran), tehran).toTimeZone(tehran).time(),
              QTime(1, 0));
}

TEST_F(WeeklyReportTest, AWeekListsTheModesWithAMinuteOrMoreLargestFirstAndCountsEveryIdentifierInItsDays)
{
    const QDate monday(2026, 3, 2);
    TimeLog::Days days;
    days[TimeLog::key(monday)] = {{id(work), 30}, {id(play), 59}, {id(read), 60}, {deletedId, 1000}};
    days[TimeLog::key(monday.addDays(6))] = {{id(work), 30}}; // work: 60 over two days
    days[TimeLog::key(monday.addDays(-1))] = {{id(work), 500}, {deletedId, 500}};
    days[TimeLog::key(monday.addDays(-7))] = {{id(play), 7}};
    days[TimeLog::key(monday.addDays(-8))] = {{id(play), 1e6}}; // two weeks before: nowhere
    days[TimeLog::key(monday.addDays(7))] = {{id(play), 1e6}};  // the week after: nowhere
    days[QStringLiteral("not a day")] = {{id(play), 1e6}};
    auto report = makeReport(days);

    const WeeklyReport::Week week = report->week(at(monday, 15, 0));
    EXPECT_EQ(week.start, at(monday, 0, 0));
    // 59 s is left out, 60 s stays; work and read tie at 60 and keep the mode list's order.
    EXPECT_EQ(week.perMode, (QList<WeeklyReport::ModeTime>{{work, 60}, {read, 60}}));
    EXPECT_EQ(week.perDay, (QList<double>{1149, 0, 0, 0, 0, 0, 30}));
    // The deleted mode's time counts in the days and totals.
    EXPECT_EQ(week.total, 1179);
    EXPECT_EQ(week.previousTotal, 1007);

    // The list's order breaks ties, whatever it is now.
    modes = {read, play, work};
    EXPECT_EQ(report->week(at(monday, 0, 0)).perMode, (QList<WeeklyReport::ModeTime>{{read, 60}, {work, 60}}));
}

TEST_F(WeeklyReportTest, HandEditedHugeAndNegativeValuesStillGiveAnOrderedWeek)
{
    const QDate monday(2026, 3, 2);
    TimeLog::Days days;
    days[TimeLog::key(monday)] = {{id(work), 1e308}, {id(read), 1e308}};
    days[TimeLog::key(monday.addDays(1))] = {{id(play), -1e308}, {id(read), -1e308}};
    days[TimeLog::key(monday.addDays(2))] = {{id(work), 1e308}, {id(play), 90}};
    auto report = makeReport(days);
    const WeeklyReport::Week week = report->week(at(monday, 0, 0));
    // work overflows to endless and leads; read cancels out and play stays negative.
    ASSERT_EQ(week.perMode.size(), 1);
    EXPECT_EQ(week.perMode[0].mode, work);
    EXPECT_EQ(week.perMode[0].seconds, std::numeric_limits<double>::infinity());
    EXPECT_EQ(week.perDay.size(), 7);
    EXPECT_EQ(week.perDay[0], std::numeric_limits<double>::infinity());
    EXPECT_EQ(week.perDay[1], -std::numeric_limits<double>::infinity());
    // Endless one way and the other: the total is no number at all, which the views show as "–".
    EXPECT_TRUE(std::isnan(week.total));
}

struct DueCase {
    const char* name;
    QDateTime now;
    double lastWeekSeconds;
    bool off;
    std::optional<QString> markedBefore;
    bool opens;
    std::optional<QString> markedAfter;
};

TEST_F(WeeklyReportTest, TheReportIsDueOncePerWeekFromMondayAtEight)
{
    // Last week is 2 to 8 March 2026, this week starts on Monday 9 March.
    const DueCase cases[] = {
        {"Monday 07:59", at(QDate(2026, 3, 9), 7, 59), 7200, false, std::nullopt, false, std::nullopt},
        {"Monday 08:00", at(QDate(2026, 3, 9), 8, 0), 7200, false, std::nullopt, true, QStringLiteral("2026-03-09")},
        {"Tuesday 03:00", at(QDate(2026, 3, 10), 3, 0), 7200, false, std::nullopt, true, QStringLiteral("2026-03-09")},
        {"Sunday 23:59", at(QDate(2026, 3, 15), 23, 59), 7200, false, std::nullopt, true, QStringLiteral("2026-03-09")},
        {"1,799 s", at(QDate(2026, 3, 9), 9, 0), 1799, false, std::nullopt, false, QStringLiteral("2026-03-09")},
        {"1,800 s", at(QDate(2026, 3, 9), 9, 0), 1800, false, std::nullopt, true, QStringLiteral("2026-03-09")},
        {"off", at(QDate(2026, 3, 9), 9, 0), 7200, true, std::nullopt, false, std::nullopt},
        {"handled", at(QDate(2026, 3, 11), 9, 0), 7200, false, QStringLiteral("2026-03-09"), false,
         QStringLiteral("2026-03-09")},
        {"last week handled", at(QDate(2026, 3, 11), 9, 0), 7200, false, QStringLiteral("2026-03-02"), true,
         QStringLiteral("2026-03-09")},
    };
    for (const DueCase& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        openings.clear();
        preferences.remove(PreferenceKeys::weeklyReportShown.key);
        if (c.markedBefore)
            PreferenceKeys::weeklyReportShown.write(preferences, *c.markedBefore);
        PreferenceKeys::weeklyReportOff.write(preferences, c.off);
        TimeLog::Days days;
        days[QStringLiteral("2026-03-04")] = {{id(work), c.lastWeekSeconds}};
        auto report = makeReport(days);
        clock.setNow(c.now);

        report->showIfDue(c.now);
        EXPECT_EQ(shown.size(), c.opens ? 1 : 0);
        EXPECT_EQ(marked(), c.markedAfter);
        if (c.opens) {
            EXPECT_EQ(shown[0].start, at(QDate(2026, 3, 2), 0, 0));
            EXPECT_EQ(shown[0].total, c.lastWeekSeconds);
            EXPECT_EQ(openings[0], WeeklyReport::Opening::bySchedule);
        }
    }
}

TEST_F(WeeklyReportTest, ASecondTickInTheSameWeekDoesNothingAndSwitchingOnAgainHandlesAnUnhandledWeek)
{
    TimeLog::Days days;
    days[QStringLiteral("2026-03-04")] = {{id(work), 7200}};
    days[QStringLiteral("2026-03-11")] = {{id(play), 3600}};
    auto report = makeReport(days);

    report->showIfDue(at(QDate(2026, 3, 9), 8, 0));
    report->showIfDue(at(QDate(2026, 3, 9), 8, 1));
    report->showIfDue(at(QDate(2026, 3, 12), 17, 0));
    ASSERT_EQ(shown.size(), 1);

    // Switched off for the next week: nothing is marked.
    QList<bool> announced;
    QObject::connect(report.get(), &WeeklyReport::offChanged, [&](bool off) { announced.append(off); });
    report->setOff(true);
    report->showIfDue(at(QDate(2026, 3, 16), 9, 0));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(marked(), QStringLiteral("2026-03-09"));

    // On again during that week: the next tick handles it, except on Monday before eight.
    report->setOff(false);
    EXPECT_EQ(announced, (QList<bool>{true, false}));
    clock.setNow(at(QDate(2026, 3, 23), 7, 0)); // the clock plays no part in the tick
    report->showIfDue(at(QDate(2026, 3, 16), 7, 59));
    EXPECT_EQ(shown.size(), 1);
    report->showIfDue(at(QDate(2026, 3, 16), 8, 0));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].start, at(QDate(2026, 3, 9), 0, 0));
    EXPECT_EQ(shown[1].total, 3600);
    EXPECT_EQ(marked(), QStringLiteral("2026-03-16"));
}

TEST_F(WeeklyReportTest, TheDueCheckBuildsLastWeekFromTheTicksMomentNotFromASecondClockReading)
{
    // The tick was taken on Sunday just before midnight; by the time the report is built the
    // clock already says Monday. The week handled and the week shown must belong together.
    TimeLog::Days days;
    days[QStringLiteral("2026-03-04")] = {{id(work), 3600}}; // the week before the tick's week
    days[QStringLiteral("2026-03-11")] = {{id(play), 5400}}; // the tick's own week
    auto report = makeReport(days);
    clock.setNow(at(QDate(2026, 3, 16), 0, 0, berlin).addSecs(1));

    report->showIfDue(at(QDate(2026, 3, 15), 23, 59));
    EXPECT_EQ(marked(), QStringLiteral("2026-03-09"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].start, at(QDate(2026, 3, 2), 0, 0));
    EXPECT_EQ(shown[0].total, 3600);

    // lastWeek() without a moment is the clock's.
    EXPECT_EQ(report->lastWeek().start, at(QDate(2026, 3, 9), 0, 0));
    EXPECT_EQ(report->lastWeek().total, 5400);
}

TEST_F(WeeklyReportTest, TheTimeLogsTickAsksTheScheduleWithItsOwnMoment)
{
    TimeLog::Days days;
    days[QStringLiteral("2026-03-04")] = {{id(work), 7200}};
    auto report = makeReport(days);
    m_log->log->setWeeklyReportCheck([&report](const QDateTime& now) { report->showIfDue(now); });
    clock.setNow(at(QDate(2026, 3, 9), 7, 59));
    m_log->log->tick();
    EXPECT_TRUE(shown.isEmpty());
    clock.setNow(at(QDate(2026, 3, 9), 8, 0));
    m_log->log->tick();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].perMode, (QList<WeeklyReport::ModeTime>{{work, 7200}}));

    // Shown on request: the user's opening, and nothing is marked.
    preferences.remove(PreferenceKeys::weeklyReportShown.key);
    report->show(report->lastWeek());
    EXPECT_EQ(openings.last(), WeeklyReport::Opening::byUser);
    EXPECT_EQ(marked(), std::nullopt);
}

} // namespace
