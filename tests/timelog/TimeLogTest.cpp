/*
 * Exercises the time log against a fake clock: each tick credits the time since the previous one
 * to the active mode, under that day's date, and rewrites a JSON file of days, identifiers and
 * seconds. The fixture holds the clock, the idle source and the active mode, which tests change
 * between ticks to steer the log. Stored content has to be written before the log is built,
 * because construction reads the file and starts the first interval. The later tests cover damaged
 * files, the weekly sum, running without a file, sample data, day keys and the displayed text.
 */
#include "timelog/TimeLog.h"

#include "platform/sim/FakeClock.h"
#include "platform/sim/SimIdleTime.h"
#include "support/TestApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The identifiers are lower-case here while the file's keys are upper-case, so expected keys are
// built with Mode::idText rather than from these strings.
const QUuid work = QUuid::fromString(QStringLiteral("{6f1c2b3a-0000-4000-8000-00000000000a}"));
const QUuid play = QUuid::fromString(QStringLiteral("{6f1c2b3a-0000-4000-8000-00000000000b}"));

class TimeLogTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("Quorvant/usage.json")); }
    // The name carries the clock's current second, so this matches the log's copy only while the
    // clock still stands where it stood when the log was built.
    QString copyPath() const
    {
        return m_dir.filePath(
            QStringLiteral("Quorvant/usage-unreadable-%1.json").arg(clock.now().toSecsSinceEpoch()));
    }

    // The active mode is passed as a callback, so a test can change `active` after the log exists
    // and the next tick sees it. Checks and changes of every log built in a test collect in the
    // same two members.
    std::unique_ptr<TimeLog> makeLog(bool persist = true)
    {
        auto log = std::make_unique<TimeLog>(
            path(), clock, idle, [this] { return active; }, QTimeZone::utc(),
            persist);
        log->setWeeklyReportCheck([this](const QDateTime& now) { checks.append(now); });
        QObject::connect(log.get(), &TimeLog::daysChanged, [this] { ++changes; });
        return log;
    }

    // Makes the folder first, since opening a QFile does not create missing directories. The file
    // closes on return, so a log built afterwards reads the complete bytes. A failed assertion
    // here leaves only this helper; the test itself runs on.
    void writeFile(const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A missing file gives nullopt and an empty one gives empty bytes, so tests can tell the two
    // apart.
    std::optional<QByteArray> fileBytes(const QString& file) const
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll();
    }

    // A missing or malformed file gives an empty object, so a comparison fails instead of
    // crashing.
    QJsonObject fileJson() const
    {
        return QJsonDocument::fromJson(fileBytes(path()).value_or(QByteArray())).object();
    }

    // A log of `count` days ending the day before the fake clock's day, one minute each.
    static QByteArray history(int count, const QDate& before)
    {
        QJsonObject days;
        for (int i = 1; i <= count; ++i)
            days.insert(before.addDays(-i).toString(Qt::ISODate), QJsonObject{{Mode::idText(work), 60.0}});
        return QJsonDocument(days).toJson(QJsonDocument::Compact);
    }

    QTemporaryDir m_dir;
    FakeClock clock; // 2026-03-02 08:00 UTC
    SimIdleTime idle;
    std::optional<QUuid> active = work;
    QList<QDateTime> checks;
    int changes = 0;
};

TEST_F(TimeLogTest, CreditsTheMinuteToTheActiveModeAndRewritesTheFile)
{
    auto log = makeLog();
    EXPECT_TRUE(QFileInfo(path()).absoluteDir().exists());
    clock.advance(60s);
    log->tick();
    EXPECT_EQ(log->today(work), 60);
    EXPECT_EQ(log->today(play), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(fileJson(), (QJsonObject{{QStringLiteral("2026-03-02"), QJsonObject{{Mode::idText(work), 60.0}}}}));
    EXPECT_TRUE(Mode::idText(work).contains(QStringLiteral("6F1C2B3A"))); // upper-case identifiers

    // The mode is read at the tick: work was active while this minute passed, yet all of it goes
    // to play.
    clock.advance(60s);
    active = play;
    log->tick();
    EXPECT_EQ(log->today(work), 60);
    EXPECT_EQ(log->today(play), 60);
    EXPECT_EQ(fileJson().value(QStringLiteral("2026-03-02")).toObject().size(), 2);

    // The file is read back by a new log.
    auto reread = makeLog();
    EXPECT_EQ(reread->days(), log->days());
}

TEST_F(TimeLogTest, CreditsOnlyShortIntervalsOfAnActiveUser)
{
    struct Case {
        double elapsed;
        std::optional<double> idleSeconds;
        bool active;
        bool credited;
    };
    // An interval counts when it is above 0 and below 150 seconds, the user has been idle for less
    // than 300 seconds and a mode is active. An unknown idle time counts as present. The negative
    // case sets the clock back.
    const Case cases[] = {
        {60, 0.0, true, true},
        {0, 0.0, true, false},
        {150, 0.0, true, false},
        {149.9, 0.0, true, true},
        {-60, 0.0, true, false},
        {3600, 0.0, true, false},
        {60, 300.0, true, false},
        {60, 299.0, true, true},
        {60, 1e9, true, false},
        {60, std::nullopt, true, true},
        {60, 0.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "elapsed " << c.elapsed << " idle " << c.idleSeconds.value_or(-1)
                                        << " active " << c.active);
        // Without this, the next log would load the previous case's seconds, and the existence
        // check below could not tell whether this tick wrote.
        QFile::remove(path());
        checks.clear();
        auto log = makeLog();
        idle.setIdleSeconds(c.idleSeconds);
        active = c.active ? std::optional<QUuid>(work) : std::nullopt;
        // Rounding to milliseconds keeps 149.9 seconds at 149900 ms instead of truncating a
        // slightly smaller product.
        clock.advance(std::chrono::milliseconds(std::llround(c.elapsed * 1000)));
        log->tick();

        EXPECT_EQ(log->today(work), c.credited ? c.elapsed : 0);
        EXPECT_EQ(QFile::exists(path()), c.credited);
        // The weekly report is asked on every tick, whatever follows.
        EXPECT_EQ(checks, QList<QDateTime>{clock.now()});

        // Every tick starts the next interval, credited or not.
        clock.advance(60s);
        idle.setIdleSeconds(0.0);
        active = work;
        log->tick();
        // After the uncredited 3600 second interval this gives 60, not 3660: skipped time is
        // dropped, not carried over.
        EXPECT_EQ(log->today(work), (c.credited ? c.elapsed : 0) + 60);
    }
}

TEST_F(TimeLogTest, CreditsTheWholeIntervalToTheDayOfTheTick)
{
    // The tick falls at 00:00:30 on 3 March. Half the minute belongs to 2 March, but the interval
    // is not split.
    clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(23, 59, 30), Qt::UTC));
    auto log = makeLog();
    clock.advance(60s);
    log->tick();
    EXPECT_EQ(log->days(), (TimeLog::Days{{QStringLiteral("2026-03-03"), {{Mode::idText(work), 60.0}}}}));
    EXPECT_EQ(log->today(work), 60);
}

TEST_F(TimeLogTest, KeepsTheSixtyLatestDays)
{
    const QDate today = clock.now().date();
    // With 59 stored days, today makes 60 and nothing goes. With 60 it makes 61, so the day 60
    // days back is dropped while the one 59 days back stays.
    for (int stored : {59, 60}) {
        SCOPED_TRACE(stored);
        writeFile(history(stored, today));
        auto log = makeLog();
        ASSERT_EQ(log->days().size(), stored);
        clock.advance(60s);
        log->tick();
        EXPECT_EQ(log->days().size(), 60);
        EXPECT_EQ(fileJson().size(), 60);
        EXPECT_TRUE(log->days().contains(TimeLog::key(clock.now(), QTimeZone::utc())));
        // The oldest entry goes only when there are 61.
        EXPECT_EQ(log->days().contains(today.addDays(-stored).toString(Qt::ISODate)), stored == 59);
        EXPECT_TRUE(log->days().contains(today.addDays(-59).toString(Qt::ISODate)));
    }
}

TEST_F(TimeLogTest, AMissingFileGivesAnEmptyLog)
{
    auto log = makeLog();
    EXPECT_TRUE(log->days().isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(TimeLogTest, AFileReadsAsItsWholeDocumentWhateverItsTextsHold)
{
    const TimeLog::Days expected{
        {QStringLiteral("2026-02-27"), {}},
        {QStringLiteral("2026-02-28"), {{QStringLiteral("A"), 2.0}}},
        {QStringLiteral("2026-03-01"), {{QStringLiteral("B,}\"{"), 60.0}, {QStringLiteral("C"), -2.0}}},
    };
    const QByteArray days = R"("2026-03-0\u0031": {"B,}\"{": 30.5, "B,}\"{": 60, "C": -2}, "2026-02-27": {})";
    // Of two days with the same key the later counts, also when the earlier is no day at all.
    const QByteArray files[] = {
        "{" + days + R"(, "2026-02-28": {"Z": 1}, "2026-02-28": {"A": 2}} )",
        R"( {"2026-02-28": [], "2026-02-28": {"A": 2},)" + days + "}",
    };
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(bytes.toStdString());
        writeFile(bytes);
        auto log = makeLog();
        EXPECT_EQ(log->days(), expected);
        EXPECT_EQ(fileBytes(path()), bytes);
        EXPECT_FALSE(QFile::exists(copyPath()));
    }
}

TEST_F(TimeLogTest, AnUndecodableFileIsCopiedAsideBeforeItIsReplaced)
{
    // Valid JSON is not enough: the root and each day must be objects and each time a number. One
    // bad day discards the whole file, including the good day beside it in the sixth entry. The
    // last entry lacks its closing brace.
    const QByteArray contents[] = {
        "usage",
        "[]",
        R"({"2026-03-01": 5})",
        R"({"2026-03-01": {"A": "60"}})",
        R"({"2026-03-01": {"A": null}})",
        R"({"2026-03-01": {"A": 60}, "2026-03-02": []})",
        R"({"2026-03-01": {"A": 60})",
    };
    for (const QByteArray& bytes : contents) {
        SCOPED_TRACE(bytes.toStdString());
        clock.advance(1s); // a fresh copy name each time
        writeFile(bytes);
        auto log = makeLog();
        EXPECT_TRUE(log->days().isEmpty());
        EXPECT_EQ(fileBytes(copyPath()), bytes);
        // Loading leaves the original in place; the first credited tick replaces it, after which
        // only the new day remains.
        EXPECT_EQ(fileBytes(path()), bytes);

        clock.advance(60s);
        log->tick();
        EXPECT_EQ(fileJson().size(), 1);
    }
}

TEST_F(TimeLogTest, AnUndecodableFileThatCannotBeCopiedIsNeverOverwritten)
{
    const QByteArray bytes = "{ 60 days of history, slightly damaged";
    // The copy's name is worked out before the log is built, with the clock unmoved in between, so
    // it is exactly the name the log will try.
    writeFile(bytes);
    // Another file already holds the copy's name: it is not replaced, so the copy fails.
    const QString copy = copyPath();
    QFile other(copy);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone else's copy");
    other.close();

    auto log = makeLog();
    clock.advance(60s);
    log->tick();
    EXPECT_EQ(log->today(work), 60); // kept in memory
    // Even a credited tick must not write here, because this file is the only place the damaged
    // history still exists.
    EXPECT_EQ(fileBytes(path()), bytes);
    EXPECT_EQ(fileBytes(copy), QByteArray("someone else's copy"));
}

TEST_F(TimeLogTest, WeekCountsTodayAndTheSixDaysBefore)
{
    const QDate today = clock.now().date();
    QJsonObject days;
    // Work gets 100, 400, 700 and 800 seconds. The 800 lie seven days back, just outside the week,
    // so the sum is 1200, and play counts three of its four single seconds.
    for (int back : {0, 3, 6, 7})
        days.insert(today.addDays(-back).toString(Qt::ISODate),
                    QJsonObject{{Mode::idText(work), 100.0 * (back + 1)}, {Mode::idText(play), 1.0}});
    writeFile(QJsonDocument(days).toJson());
    auto log = makeLog();
    EXPECT_EQ(log->week(work), 100 + 400 + 700);
    EXPECT_EQ(log->week(play), 3);
    EXPECT_EQ(log->today(work), 100);
    EXPECT_EQ(log->week(QUuid::createUuid()), 0);
}

TEST_F(TimeLogTest, WithoutPersistingTheFileIsNeverTouched)
{
    const QByteArray bytes = history(3, clock.now().date());
    writeFile(bytes);
    auto log = makeLog(false);
    // The stored days are not even read, so the log starts empty although a valid file exists.
    EXPECT_TRUE(log->days().isEmpty());
    clock.advance(60s);
    log->tick();
    EXPECT_EQ(log->today(work), 60);
    EXPECT_EQ(fileBytes(path()), bytes);

    // writeFile made this folder, so it has to go before the last check can show that a log
    // without persistence creates none.
    QDir(QFileInfo(path()).absolutePath()).removeRecursively();
    auto fresh = makeLog(false);
    clock.advance(60s);
    fresh->tick();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path()).absolutePath())) << "not even the folder is made";
}

TEST_F(TimeLogTest, SampleDataGivesTodayAndWeekHours)
{
    QList<Mode> modes(4);
    for (Mode& mode : modes)
        mode.id = QUuid::createUuid();
    auto log = makeLog(false);
    log->loadSample(modes);
    // Hours for today and for the week, which includes today: the first mode has 3.3 today and so
    // 11.2 on the other sample day. The fourth mode gets no time.
    const double expected[][2] = {{3.3, 14.5}, {1.2, 6.0}, {0.75, 4.2}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(log->today(modes[i].id), expected[i][0] * 3600);
        EXPECT_DOUBLE_EQ(log->week(modes[i].id), expected[i][1] * 3600);
    }
    EXPECT_EQ(log->days().size(), 2);
    EXPECT_EQ(changes, 1);

    // Loading again replaces the earlier sample; with no modes both days remain, but empty.
    log->loadSample({});
    EXPECT_EQ(log->days().size(), 2);
    for (const auto& day : log->days())
        EXPECT_TRUE(day.isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
}

TEST(TimeLogKey, IsTheDateInTheZone)
{
    // At two hours east of UTC this moment is already 01:30 on 3 March.
    const QDateTime late(QDate(2026, 3, 2), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(TimeLog::key(late, QTimeZone::utc()), QStringLiteral("2026-03-02"));
    EXPECT_EQ(TimeLog::key(late, QTimeZone(2 * 3600)), QStringLiteral("2026-03-03"));
    // Years below 1000 are padded to four digits, keeping the keys equally long.
    EXPECT_EQ(TimeLog::key(QDateTime(QDate(987, 1, 5), QTime(12, 0), Qt::UTC), QTimeZone::utc()),
              QStringLiteral("0987-01-05"));
}

TEST(TimeLogText, ShowsWholeMinutesAndHours)
{
    ensureApplication();
    const QString dash = QStringLiteral("\u2013");
    // Seconds are cut down to whole minutes, never rounded up: 3599 shows 59m, and 7260 is two
    // hours and one minute. Anything under a minute, negative, not finite or too large to show,
    // such as 1e300, becomes the dash.
    const struct {
        double seconds;
        QString text;
    } cases[] = {
        {0, dash},
        {59.9, dash},
        {-600, dash},
        {60, QStringLiteral("1m")},
        {61, QStringLiteral("1m")},
        {3599, QStringLiteral("59m")},
        {3600, QStringLiteral("1h 0m")},
        {7260, QStringLiteral("2h 1m")},
        {std::nan(""), dash},
        {std::numeric_limits<double>::infinity(), dash},
        {1e300, dash},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeLog::text(c.seconds), c.text) << c.seconds;
}

} // namespace
