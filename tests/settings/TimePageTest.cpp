/*
 * Checks the page that lists time spent per mode, using real widgets over a fake clock and a
 * temporary folder. A test makes modes, hands them with their seconds per day to the fixture's
 * open(), then reads rows, cards, bars and buttons back. open() writes the seconds to a usage file
 * and builds a log, a weekly report and the page over it, so later changes to the store or the
 * report can be seen arriving on the page. The row order is also tested directly through the
 * static TimePage::rows, and a parameterised fixture saves pictures of the page in both looks.
 */
#include "settings/TimePage.h"

#include "core/Localized.h"
#include "core/PreferenceKeys.h"
#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimIdleTime.h"
#include "settings/FormSwitch.h"
#include "support/Renders.h"
#include "support/TestApplication.h"
#include "support/UsageFile.h"
#include "timelog/TimeLog.h"
#include "timelog/WeeklyReport.h"
#include "ui/Appearance.h"
#include "ui/Brand.h"
#include "ui/Callout.h"
#include "ui/StatCard.h"
#include "ui/ValueBar.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// In seconds, the unit of the usage values: 4 * hour is 14400.
constexpr double hour = 3600;
// Has to stay the date of the fixture's clock, 15:00 UTC on 11 March 2026, or the time filed under
// it no longer counts as today's.
const QString today = QStringLiteral("2026-03-11");     // the fake clock's day, a Wednesday
const QString yesterday = QStringLiteral("2026-03-10"); // within the last seven days

// Every call draws a fresh identifier, so usage has to be keyed with id() of the same object that
// goes into open(); a second mode of the same name would not match.
Mode mode(const QString& name, std::optional<QString> symbol = std::nullopt)
{
    Mode m;
    m.id = QUuid::createUuid();
    m.name = name;
    m.symbol = std::move(symbol);
    m.windows = {WindowSnapshot{QStringLiteral("org.example.App"), QStringLiteral("App"), QString(), 0, 0, 0, 400, 300}};
    return m;
}

QString id(const Mode& m)
{
    return Mode::idText(m.id);
}

// What a page shows, read from its widgets.
struct Shown {
    QString label;
    bool emphasized;
    QString today;
    QString week;

    // Lets EXPECT_EQ compare whole lists, so one check covers the number, order and texts of the
    // rows.
    bool operator==(const Shown&) const = default;
};

// gtest constructs the fixture anew for each test, so a test begins with an empty folder, no
// stored preferences and no page until it calls open().
class TimePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(folder.isValid());
    }

    // The page over a log of `days` and the mode list `modes`, laid out at the settings
    // window's page size (or only built).
    TimePage& open(const QList<Mode>& modes, const TimeLog::Days& days, bool shown = true)
    {
        // Taken down from the top, since the page was given the log and the report, and the report
        // was given the log. Doing it before setModes() also keeps an old page from reacting to
        // the new list. A page reference returned by an earlier open() is dangling from here on.
        page.reset();
        report.reset();
        log.reset();
        store.setModes(modes);
        // The file has to exist before the log is constructed on its path. EXPECT instead of
        // ASSERT, because ASSERT returns without a value and this function returns a reference.
        EXPECT_TRUE(writeUsageFile(folder.filePath(QStringLiteral("usage.json")), days));
        // The log counts days in UTC like the clock, so the machine's own time zone cannot move a
        // value to another day.
        log = std::make_unique<TimeLog>(
            folder.filePath(QStringLiteral("usage.json")), clock, idle,
            [] { return std::nullopt; }, QTimeZone::utc(), true);
        // The modes are fetched from the store at each call, so the report sees a list set after
        // open().
        report = std::make_unique<WeeklyReport>(
            *log, [this] { return store.modes(); }, preferences, clock);
        // Records the week instead of opening a window. open() does not clear the list, so it
        // grows over several pages within one test.
        report->setPresenter([this](const WeeklyReport::Week& week, WeeklyReport::Opening opening) {
            presented.append({week, opening});
        });
        page = std::make_unique<TimePage>(TimePage::Sources{*log, store, *report});
        if (shown) {
            page->resize(592, 560);
            page->show();
            // Delivers the pending layout and resize events; bar widths read before that could be
            // stale.
            QApplication::processEvents();
        }
        return *page;
    }

    QList<Shown> rows() const
    {
        QList<Shown> shown;
        for (const TimeRow* row : page->modeRows())
            shown.append({row->label(), row->isEmphasized(), row->todayText(), row->weekText()});
        return shown;
    }

    static QString thisWeek(const QString& duration) { return localized(QStringLiteral("%@ this week"), duration); }

    // The order of these members matters: they are constructed from top to bottom, and the paths
    // need the folder, the store needs the preferences, clock and window service. Destruction runs
    // the other way, so the page goes before the report, the log and the store.
    QTemporaryDir folder;
    FakeClock clock{QDateTime(QDate(2026, 3, 11), QTime(15, 0), Qt::UTC)};
    SimIdleTime idle;
    SimDesktop desktop{clock};
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    WindowService windows{desktop};
    ModeStore store{folder.filePath(QStringLiteral("modes.json")), preferences, clock, windows};
    std::unique_ptr<TimeLog> log;
    std::unique_ptr<WeeklyReport> report;
    std::unique_ptr<TimePage> page;
    QList<std::pair<WeeklyReport::Week, WeeklyReport::Opening>> presented;
};

TEST_F(TimePageTest, WithoutModesOnlyTheNoteShows)
{
    // The 600 seconds belong to an identifier that no mode has: recorded time alone must not bring
    // the content back.
    const TimePage& shown = open({}, {{today, {{QStringLiteral("6F1C2B3A-0000-4000-8000-00000000000A"), 600}}}});
    EXPECT_TRUE(shown.emptyNote()->isVisible());
    EXPECT_FALSE(shown.content()->isVisible());
    EXPECT_FALSE(shown.todayCard()->isVisible());
    EXPECT_FALSE(shown.showLastWeekButton()->isVisible());
    EXPECT_FALSE(shown.footnote()->isVisible());
}

TEST_F(TimePageTest, ModesWithoutTimeShowDashesAndNoBars)
{
    const TimePage& shown = open({mode(QStringLiteral("Work")), mode(QStringLiteral("Play"), QStringLiteral("🎮"))}, {});
    EXPECT_FALSE(shown.emptyNote()->isVisible());
    const QString dash = QStringLiteral("\u2013");
    EXPECT_EQ(rows(), (QList<Shown>{{QStringLiteral("Work"), false, dash, thisWeek(dash)},
                                    {QStringLiteral("🎮 Play"), false, dash, thisWeek(dash)}}));
    for (const TimeRow* row : shown.modeRows())
        EXPECT_TRUE(row->bar()->barRect().isEmpty());
    EXPECT_EQ(shown.todayCard()->value(), dash);
    EXPECT_EQ(shown.weekCard()->value(), dash);
    EXPECT_EQ(shown.todayCard()->caption(), localized(QStringLiteral("Today")).toUpper());
    EXPECT_EQ(shown.weekCard()->caption(), localized(QStringLiteral("Last 7 days")).toUpper());
    EXPECT_TRUE(shown.footnote()->isVisible());
}

TEST_F(TimePageTest, RowsGoBusiestTodayFirstThenByTheWeekThenByTheModeList)
{
    const Mode a = mode(QStringLiteral("A")), b = mode(QStringLiteral("B")), c = mode(QStringLiteral("C")),
               d = mode(QStringLiteral("D"));
    // B leads with 120 seconds today. A, C and D tie at 60, where C's 600 in the week puts it
    // ahead; A and D tie there too and keep their places in the list, giving B, C, A, D.
    const QHash<QUuid, double> todays{{a.id, 60}, {b.id, 120}, {c.id, 60}, {d.id, 60}};
    const QHash<QUuid, double> weeks{{a.id, 60}, {b.id, 120}, {c.id, 600}, {d.id, 60}};
    const QList<TimePage::Row> sorted = TimePage::rows(
        {a, b, c, d}, [&](const QUuid& i) { return todays.value(i); }, [&](const QUuid& i) { return weeks.value(i); });
    QStringList names;
    for (const TimePage::Row& row : sorted)
        names.append(row.mode.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("D")}));

    // Values that are no number of seconds sort last instead of breaking the order.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares as neither less nor greater than any number, which would make a plain
    // comparison inconsistent as a sort order.
    const QList<TimePage::Row> odd = TimePage::rows(
        {a, b, c}, [&](const QUuid& i) { return i == b.id ? nan : i == c.id ? 5.0
                                                                            : 1.0; },
        [](const QUuid&) { return 0.0; });
    EXPECT_EQ(odd.last().mode.name, QStringLiteral("B"));
}

TEST_F(TimePageTest, BarsAreScaledToTodaysBusiestModeAndColouredByPosition)
{
    QList<Mode> modes;
    TimeLog::Days days;
    for (int i = 0; i < 6; ++i) {
        modes.append(mode(QStringLiteral("Mode %1").arg(i)));
        // Today's seconds are 14400, 60, 480, 420, 360 and 300, so Mode 1 drops from second in the
        // list to the last row.
        days[today][id(modes[i])] = i == 0 ? 4 * hour : i == 1 ? 60
                                                               : 600 - i * 60;
        days[yesterday][id(modes[i])] = 3 * hour;
    }
    // Five hours would beat Mode 0's four, so Mode 0's bar fills its width below only if this
    // entry is left out of the scale.
    days[today][QStringLiteral("6F1C2B3A-0000-4000-8000-0000000000FF")] = 5 * hour; // a deleted mode
    const TimePage& shown = open(modes, days);

    const QList<TimeRow*> rowWidgets = shown.modeRows();
    ASSERT_EQ(rowWidgets.size(), 6);
    EXPECT_EQ(rowWidgets[0]->label(), QStringLiteral("Mode 0"));
    EXPECT_TRUE(rowWidgets[0]->isEmphasized());
    EXPECT_FALSE(rowWidgets[1]->isEmphasized());
    EXPECT_EQ(rowWidgets[0]->todayText(), TimeLog::text(4 * hour));
    EXPECT_EQ(rowWidgets[0]->weekText(), thisWeek(TimeLog::text(7 * hour)));
    // The busiest fills the width; one minute still shows four points.
    const ValueBar* first = rowWidgets[0]->bar();
    EXPECT_GT(first->width(), 200);
    EXPECT_EQ(first->barRect().width(), first->width());
    EXPECT_EQ(rowWidgets[5]->label(), QStringLiteral("Mode 1"));
    // By scale alone, 60 of 14400 seconds is 1/240 of the width, under 3 points even across the
    // whole 592 point page, so the 4 come from a minimum.
    EXPECT_EQ(rowWidgets[5]->bar()->barRect().width(), 4);
    // Five colours, then the first again for the sixth row. The second row is Mode 2 and takes
    // mint, so the colour goes with the row and not with the place in the mode list.
    const QList<QColor> colors{Brand::purple(), Brand::mint(), Brand::yellow(), Brand::sky(), Brand::pink(), Brand::purple()};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rowWidgets[i]->bar()->fill(), colors[i]) << i;

    // The totals count the listed modes only.
    EXPECT_EQ(shown.todayCard()->value(), TimeLog::text(4 * hour + 60 + 480 + 420 + 360 + 300));
    // Today's 16020 seconds plus three hours yesterday for six modes, 80820 in all; the deleted
    // mode's five hours are missing from both cards.
    EXPECT_EQ(shown.weekCard()->value(), TimeLog::text(4 * hour + 60 + 480 + 420 + 360 + 300 + 6 * 3 * hour));
}

TEST_F(TimePageTest, HandEditedHugeAndNegativeValuesKeepTheBarsInTheirFrames)
{
    const Mode huge = mode(QStringLiteral("Huge")), negative = mode(QStringLiteral("Negative")),
               small = mode(QStringLiteral("Small"));
    // 1e308 fits in a double, but two of them added overflow to infinity, so the week's sum goes
    // wrong in another way than the single day.
    const TimePage& shown = open({negative, small, huge},
                                 {{today, {{id(huge), 1e308}, {id(negative), -50}, {id(small), 90}}},
                                  {yesterday, {{id(huge), 1e308}, {id(small), -1e308}}}});
    const QString dash = QStringLiteral("\u2013");
    // Huge still sorts first and is emphasized by its raw value, though its text is a dash.
    EXPECT_EQ(rows(), (QList<Shown>{{QStringLiteral("Huge"), true, dash, thisWeek(dash)},
                                    {QStringLiteral("Small"), false, TimeLog::text(90), thisWeek(dash)},
                                    {QStringLiteral("Negative"), false, dash, thisWeek(dash)}}));
    const QList<TimeRow*> rowWidgets = shown.modeRows();
    // The value no duration has reads "–" and draws no bar: the minute and a half is the busiest.
    EXPECT_TRUE(rowWidgets[0]->bar()->barRect().isEmpty());
    EXPECT_EQ(rowWidgets[1]->bar()->barRect().width(), rowWidgets[1]->bar()->width());
    EXPECT_TRUE(rowWidgets[2]->bar()->barRect().isEmpty());
    // An empty bar is accepted first, because QRectF::contains() is false for a null rectangle.
    for (const TimeRow* row : rowWidgets)
        EXPECT_TRUE(row->bar()->barRect().isEmpty() || QRectF(row->bar()->rect()).contains(row->bar()->barRect()))
            << row->label().toStdString();
    EXPECT_EQ(shown.todayCard()->value(), dash);
    EXPECT_EQ(shown.weekCard()->value(), dash);
}

// A minute's tick can credit a little less than 60 seconds: such a row reads "–" and its bar
// shows no time either, also when it is the only time of today.
TEST_F(TimePageTest, ARowUnderAMinuteDrawsNoBarBesideItsDash)
{
    const QString dash = QStringLiteral("\u2013");
    for (const double seconds : {57.0, 59.999}) {
        const Mode work = mode(QStringLiteral("Work")), play = mode(QStringLiteral("Play"));
        const TimePage& alone = open({work}, {{today, {{id(work), seconds}}}});
        ASSERT_EQ(alone.modeRows().size(), 1);
        EXPECT_EQ(alone.modeRows()[0]->todayText(), dash) << seconds;
        EXPECT_TRUE(alone.modeRows()[0]->bar()->barRect().isEmpty()) << seconds;

        // Replaces the page, so `alone` must not be used after this line.
        const TimePage& beside = open({work, play}, {{today, {{id(work), seconds}, {id(play), 120}}}});
        ASSERT_EQ(beside.modeRows().size(), 2);
        // Play's 120 seconds set the scale. Work would reach almost half the width by proportion,
        // yet has to stay empty like its dash.
        EXPECT_EQ(beside.modeRows()[0]->bar()->barRect().width(), beside.modeRows()[0]->bar()->width()) << seconds;
        EXPECT_TRUE(beside.modeRows()[1]->bar()->barRect().isEmpty()) << seconds;
    }
}

TEST_F(TimePageTest, RedrawsInPlaceWhenTheModesChange)
{
    const Mode work = mode(QStringLiteral("Work"));
    TimePage& shown = open({work}, {{today, {{id(work), 600}}}});
    TimeRow* const row = shown.modeRows().constFirst();
    const Mode play = mode(QStringLiteral("Play"), QStringLiteral("🎮"));
    // Play comes first in the list but has no time, so Work keeps the first row and its widget.
    store.setModes({play, work});
    ASSERT_EQ(shown.modeRows().size(), 2);
    EXPECT_EQ(shown.modeRows()[0], row) << "rows are reused";
    EXPECT_EQ(rows()[0].label, QStringLiteral("Work"));
    EXPECT_EQ(rows()[1].label, QStringLiteral("🎮 Play"));
    store.setModes({});
    EXPECT_TRUE(shown.emptyNote()->isVisibleTo(&shown));
    EXPECT_TRUE(shown.modeRows().isEmpty());
}

TEST_F(TimePageTest, TheToggleStoresTheReportSettingAndFollowsItFromAnywhere)
{
    TimePage& shown = open({mode(QStringLiteral("Work"))}, {});
    EXPECT_TRUE(shown.automaticToggle()->isChecked()) << "on while the setting is absent";
    shown.automaticToggle()->click();
    // The stored setting is the inverse of the toggle: switching off writes true, and switching on
    // again writes false instead of removing the key.
    EXPECT_EQ(preferences.boolValue(QStringLiteral("weeklyReportOff")), true);
    EXPECT_FALSE(shown.automaticToggle()->isChecked());
    shown.automaticToggle()->click();
    EXPECT_EQ(preferences.boolValue(QStringLiteral("weeklyReportOff")), false);

    // "Don't show weekly reports" in the report window.
    report->setOff(true);
    EXPECT_FALSE(shown.automaticToggle()->isChecked());
}

TEST_F(TimePageTest, ShowLastWeekOpensThePreviousWeekWithoutMarkingIt)
{
    const Mode work = mode(QStringLiteral("Work"));
    // 11 March is a Wednesday, so the previous week runs from Monday 2 March. It holds the 120
    // seconds of 3 March and not today's 60.
    TimePage& shown = open({work}, {{QStringLiteral("2026-03-03"), {{id(work), 120}}}, {today, {{id(work), 60}}}});
    shown.showLastWeekButton()->click();
    ASSERT_EQ(presented.size(), 1);
    EXPECT_EQ(presented[0].second, WeeklyReport::Opening::byUser);
    EXPECT_EQ(presented[0].first.start, QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(presented[0].first.total, 120) << "whatever its total";
    EXPECT_FALSE(preferences.contains(PreferenceKeys::weeklyReportShown.key));
}

class TimePageRender : public TimePageTest, public ::testing::WithParamInterface<Appearance::Scheme> {};

TEST_P(TimePageRender, WritesTheEmptyAndTheSamplePage)
{
    const QString look = GetParam() == Appearance::Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
    // The page as the screen snapshots frame it, laid out and drawn as on screen.
    auto grab = [this] {
        // Reads the `page` member at each call, so the same lambda serves the second page after
        // open() has replaced the first.
        Appearance::apply(*page, GetParam());
        page->setFixedSize(580, 420);
        page->show();
        QApplication::processEvents();
        return page->grab().toImage();
    };
    // Built without being shown, so that the look and the fixed size are in place before the first
    // show.
    open({}, {}, false);
    QImage image = grab();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QDir(artefactsDir()).filePath(QStringLiteral("time-page-empty-%1.png").arg(look))));

    QList<Mode> modes{mode(QStringLiteral("Coding"), QStringLiteral("💻")), mode(QStringLiteral("Meeting")),
                      mode(QStringLiteral("Desain")), mode(QStringLiteral("Reading with a name far too long to fit"))};
    open(modes, {}, false);
    log->loadSample(modes);
    image = grab();
    ASSERT_FALSE(image.isNull());
    // The look is part of the file name, so the light and dark runs do not overwrite each other.
    // The pictures are only saved, not compared with a reference.
    EXPECT_TRUE(image.save(QDir(artefactsDir()).filePath(QStringLiteral("time-page-%1.png").arg(look))));
}

INSTANTIATE_TEST_SUITE_P(Looks, TimePageRender, ::testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark),
                         schemeName);

} // namespace
