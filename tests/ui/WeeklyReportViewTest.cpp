/*
 * Checks the weekly report view in three ways: its static functions are called directly with bare
 * numbers and dates, the whole view is built from hand-made weeks and read back through its
 * accessors, and it is drawn to a picture in the light and the dark look. The helpers at the top
 * make the weeks. The fixture's open() shows and lays out a view, so the tests can compare real
 * geometry, and its callbacks write their names into a shared list that tells which action ran and
 * in what order. An application must exist before a widget is made, so both fixtures ensure one in
 * SetUp.
 */
#include "ui/WeeklyReportView.h"

#include "core/Localized.h"
#include "support/Renders.h"
#include "support/TestApplication.h"
#include "ui/Brand.h"
#include "ui/OneLine.h"
#include "ui/StatCard.h"
#include "ui/ValueBar.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Times in a week are doubles in seconds, so 5.1 * hour stands for 18360.
constexpr double hour = 3600;
// A fixed zone keeps the week's start the same moment on whichever machine runs the tests.
const QTimeZone zone(QByteArrayLiteral("Europe/Berlin"));
// A Monday, so index 0 of a perDay list is Monday and index 6 is Sunday.
const QDate monday(2026, 3, 2);

// Each call makes a new id, so two modes of the same name still count as different ones.
Mode mode(const QString& name, std::optional<QString> symbol = std::nullopt)
{
    Mode m;
    m.id = QUuid::createUuid();
    m.name = name;
    m.symbol = std::move(symbol);
    return m;
}

// The total is summed from the days alone; perMode is stored as given and need not agree with it.
// A NaN or infinite day therefore carries into the total.
WeeklyReport::Week week(QList<double> perDay, QList<WeeklyReport::ModeTime> perMode = {}, double previousTotal = 0)
{
    WeeklyReport::Week w;
    w.start = monday.startOfDay(zone);
    w.perDay = std::move(perDay);
    // Reads w.perDay, not the parameter, which was moved from on the line above.
    for (const double seconds : w.perDay)
        w.total += seconds;
    w.perMode = std::move(perMode);
    w.previousTotal = previousTotal;
    return w;
}

// The sample week of the screen snapshots, with an emoji and a long name among the modes.
WeeklyReport::Week sampleWeek()
{
    // Days and modes both add up to 24.7 hours. Against 21.2 hours the week before, that is 3.5
    // hours more, so the change line has something to show.
    return week({5.1 * hour, 4.6 * hour, 6.2 * hour, 3.9 * hour, 3.3 * hour, 1.1 * hour, 0.5 * hour},
                {{mode(QStringLiteral("Coding"), QStringLiteral("💻")), 14.5 * hour},
                 {mode(QStringLiteral("Meeting")), 6 * hour},
                 {mode(QStringLiteral("Desain & <b>review</b> with a name far too long to fit")), 4.2 * hour}},
                21.2 * hour);
}

// sendEvent delivers at once, so what the key caused can be checked right after the call. A key
// the target ignores travels on to its parent widgets, which is how a key sent to a button can
// reach the view.
void press(QWidget* target, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
}

class WeeklyReportViewTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    // The view laid out at its size, as in its window.
    std::unique_ptr<WeeklyReportView> open(const WeeklyReport::Week& report)
    {
        // The callbacks capture the fixture, so a view must not outlive its test; each test holds
        // it in a local variable.
        auto view = std::make_unique<WeeklyReportView>(
            report, WeeklyReportView::Actions{[this] { calls.append(QStringLiteral("close")); },
                                              [this] { calls.append(QStringLiteral("off")); }});
        // Sizes and positions are only settled once the view is shown, sized and its pending
        // events are handled; the tests that compare geometry rely on this order.
        view->show();
        view->adjustSize();
        QApplication::processEvents();
        return view;
    }

    // Names of the callbacks in the order they ran; a test clears it between two steps.
    QStringList calls;
};

TEST_F(WeeklyReportViewTest, TheChangeLineNeedsHalfAnHourTheWeekBefore)
{
    struct Case {
        double total;
        double previous;
        std::optional<QString> line;
    };
    // 1799 seconds is one short of the half hour and gives no line, 1800 is just enough. A
    // difference of 0 or 30 seconds still reads as "more", with a dash for the time. 5:10 hours
    // against 6 gives 50 minutes less. For the endless pair the difference would be NaN.
    const Case cases[] = {
        {5 * hour, 1799, std::nullopt},
        {5 * hour, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {1800, 1800, localized(QStringLiteral("\u25B2 %@ more than the week before"), QStringLiteral("\u2013"))},
        {1830, 1800, localized(QStringLiteral("\u25B2 %@ more than the week before"), QStringLiteral("\u2013"))},
        {5 * hour + 10 * 60, 6 * hour, localized(QStringLiteral("\u25BC %@ less than the week before"), TimeLog::text(50 * 60))},
        {8 * hour, 6 * hour, localized(QStringLiteral("\u25B2 %@ more than the week before"), TimeLog::text(2 * hour))},
        // Endless both weeks (a hand-edited log): no change worth a line.
        {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeeklyReportView::change(c.total, c.previous), c.line) << c.total << " vs " << c.previous;
}

TEST_F(WeeklyReportViewTest, TheBusiestDayIsTheFirstWithTheLargestTime)
{
    using Busiest = std::optional<std::pair<int, double>>;
    // Turns the result into a pair, which EXPECT_EQ can compare as a whole.
    auto busiest = [](const QList<double>& days) -> Busiest {
        const auto day = WeeklyReportView::busiestDay(days);
        return day ? Busiest({day->index, day->seconds}) : std::nullopt;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(busiest({0, 5, 1, 5, 0, 0, 0}), Busiest({1, 5})); // Tuesday and Thursday tie
    EXPECT_EQ(busiest({0, 0, 0, 0, 0, 0, 0}), Busiest({0, 0}));
    // Every comparison with NaN is false, so a leading NaN taken as the first maximum would never
    // be replaced. Here the answer must still be index 3 with 3 seconds.
    EXPECT_EQ(busiest({nan, 2, nan, 3, -1, 0, 0}), Busiest({3, 3}));
    EXPECT_EQ(busiest({}), std::nullopt);
}

TEST_F(WeeklyReportViewTest, DatesAndDayNamesFollowTheLocale)
{
    // The default locale belongs to the whole process, so it is kept here and put back at the end;
    // otherwise later tests would see Indonesian names.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The range ends six days after its start, here across the end of a month.
    EXPECT_EQ(WeeklyReportView::range(QDate(2026, 3, 30)), QStringLiteral("30 Mar \u2013 5 Apr"));
    EXPECT_EQ(WeeklyReportView::dayName(monday, 1, false), QStringLiteral("Tuesday"));
    EXPECT_EQ(WeeklyReportView::dayName(monday, 6, true), QStringLiteral("S"));
    // The C locale numbers its days; the chart still shows a letter.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(WeeklyReportView::dayName(monday, 0, true), QStringLiteral("M"));
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    EXPECT_EQ(WeeklyReportView::dayName(monday, 0, false), QStringLiteral("Senin"));
    // The month names are taken from QLocale itself, so the test does not depend on how Qt's
    // locale data shortens them.
    EXPECT_EQ(WeeklyReportView::range(QDate(2026, 3, 30)), QLocale().toString(QDate(2026, 3, 30), QStringLiteral("d MMM"))
                                                               + QStringLiteral(" \u2013 ")
                                                               + QLocale().toString(QDate(2026, 4, 5), QStringLiteral("d MMM")));
    QLocale::setDefault(before);
}

TEST_F(WeeklyReportViewTest, AnEmptyWeekShowsOnlyTheFocusedTimeTheLabelAndTheButtons)
{
    // Seven days of zero, not an empty list: the chart is left out because there is no time to
    // show, not because days are lacking.
    const auto view = open(week(QList<double>(7, 0)));
    EXPECT_EQ(view->width(), WeeklyReportView::windowWidth);
    EXPECT_EQ(view->focusedCard()->value(), QStringLiteral("\u2013"));
    EXPECT_EQ(view->focusedCard()->subline(), std::nullopt);
    EXPECT_EQ(view->busiestCard(), nullptr);
    EXPECT_TRUE(view->dayBars().isEmpty());
    EXPECT_TRUE(view->modeLabels().isEmpty());
    EXPECT_TRUE(view->closeButton()->isVisible());
    EXPECT_TRUE(view->switchOffButton()->isVisible());
}

TEST_F(WeeklyReportViewTest, ShowsTheBusiestDayAndTheTopFiveModes)
{
    QList<WeeklyReport::ModeTime> modes;
    // Mode 0 has 10 hours and each following one a minute less, down to Mode 5; Mode 6 has a
    // single minute. The list is already in falling order, and the last two must not appear.
    for (int i = 0; i < 7; ++i)
        modes.append({mode(QStringLiteral("Mode %1").arg(i), i == 0 ? std::optional(QStringLiteral("🎯")) : std::nullopt),
                      i == 6 ? 60 : 10 * hour - i * 60});
    const auto view = open(week({0, 3 * hour, 0, 3 * hour, 1 * hour, 0, 0}, modes, 2 * hour));

    EXPECT_EQ(view->focusedCard()->caption(), localized(QStringLiteral("Focused time")).toUpper());
    EXPECT_EQ(view->focusedCard()->value(), TimeLog::text(7 * hour));
    EXPECT_TRUE(view->focusedCard()->subline().has_value());
    ASSERT_NE(view->busiestCard(), nullptr);
    // QLocale counts days from 1 for Monday, so 2 is Tuesday, the day at index 1.
    EXPECT_EQ(view->busiestCard()->value(), QLocale().dayName(2, QLocale::LongFormat));
    EXPECT_EQ(view->busiestCard()->subline(), TimeLog::text(3 * hour));

    // The busiest bar fills the chart's height in full purple; a day without time keeps 3 points.
    ASSERT_EQ(view->dayBars().size(), 7);
    EXPECT_EQ(view->dayBars()[1]->barRect().height(), WeeklyReportView::dayBarHeight);
    EXPECT_EQ(view->dayBars()[1]->fill(), Brand::purple());
    // Thursday has the same 3 hours as Tuesday but comes later, so it gets the paler fill.
    EXPECT_EQ(view->dayBars()[3]->fill(), Brand::withOpacity(Brand::purple(), 0.4));
    EXPECT_EQ(view->dayBars()[0]->barRect().height(), 3);
    // One hour against the busiest day's three gives a third of the height.
    EXPECT_NEAR(view->dayBars()[4]->barRect().height(), WeeklyReportView::dayBarHeight / 3, 0.01);
    EXPECT_EQ(view->dayLetters()[0]->text(), WeeklyReportView::dayName(monday, 0, true));

    ASSERT_EQ(view->modeLabels().size(), 5);
    EXPECT_EQ(view->modeLabels()[0]->symbol(), QStringLiteral("🎯"));
    EXPECT_EQ(view->modeLabels()[0]->text(), QStringLiteral("Mode 0"));
    // QRect::right() is the last column inside the rectangle, so 1 is added to reach the edge
    // before the gap of 10.
    EXPECT_EQ(view->modeLabels()[0]->geometry().right() + 1 + 10, view->modeBars()[0]->geometry().left());
    EXPECT_EQ(view->modeLabels()[0]->width(), 140);
    const QList<QColor> colors{Brand::purple(), Brand::mint(), Brand::yellow(), Brand::sky(), Brand::pink()};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(view->modeBars()[i]->fill(), colors[i]) << i;
    EXPECT_EQ(view->modeBars()[0]->barRect().width(), view->modeBars()[0]->width());
    EXPECT_EQ(view->modeTimes()[0]->text(), TimeLog::text(10 * hour));
}

// The change line under the focused time wraps onto two lines, the busiest day's takes one:
// the two cards still stand equally tall, side by side.
TEST_F(WeeklyReportViewTest, TheTwoCardsStandEquallyTallWhicheverLineWraps)
{
    const auto view = open(sampleWeek());
    ASSERT_NE(view->busiestCard(), nullptr);
    const QRect focused = view->focusedCard()->geometry();
    const QRect busiest = view->busiestCard()->geometry();
    EXPECT_EQ(focused.top(), busiest.top());
    EXPECT_EQ(focused.height(), busiest.height());
    EXPECT_EQ(focused.width(), busiest.width());
}

TEST_F(WeeklyReportViewTest, AMinuteNextToTenHoursStillShowsSixPoints)
{
    // In proportion the second bar would get 60 / 36000 of the width, a 600th, and would need a
    // frame 3600 wide to reach 6.
    const auto view = open(week({11 * hour, 0, 0, 0, 0, 0, 0},
                                {{mode(QStringLiteral("Leader")), 10 * hour}, {mode(QStringLiteral("Minute")), 60}}));
    ASSERT_EQ(view->modeBars().size(), 2);
    // The frame itself stays wide, so the 6 below is the drawn bar's width and not a squeezed
    // widget's.
    EXPECT_GT(view->modeBars()[1]->width(), 100);
    EXPECT_EQ(view->modeBars()[1]->barRect().width(), 6);
}

TEST_F(WeeklyReportViewTest, ValuesOfAHandEditedLogKeepEveryBarInsideItsFrame)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Summing these days gives inf plus -inf, which is NaN and stays NaN, hence the total set by
    // hand below.
    WeeklyReport::Week report = week({inf, -inf, nan, 1e308, -5, 0, 1},
                                     {{mode(QStringLiteral("Endless")), inf}, {mode(QStringLiteral("Huge")), 1e308}});
    report.total = 1e308; // a sum that still is a number, so the chart shows
    report.previousTotal = nan;
    const auto view = open(report);
    EXPECT_EQ(view->focusedCard()->value(), TimeLog::text(1e308));
    QList<ValueBar*> bars = view->dayBars();
    bars += view->modeBars();
    ASSERT_EQ(bars.size(), 9);
    for (ValueBar* bar : bars) {
        const QRectF drawn = bar->barRect();
        EXPECT_TRUE(QRectF(bar->rect()).contains(drawn)) << "outside its frame";
        EXPECT_TRUE(qIsFinite(drawn.width()) && qIsFinite(drawn.height()));
    }
    EXPECT_EQ(view->modeTimes()[0]->text(), QStringLiteral("\u2013"));
}

TEST_F(WeeklyReportViewTest, ReturnAndEscapeCloseAndTheLinkSwitchesOffFirst)
{
    const auto view = open(sampleWeek());
    EXPECT_TRUE(view->closeButton()->isDefault());
    // A push button with autoDefault becomes the default while it has focus, and Return would then
    // press it instead of the close button.
    EXPECT_FALSE(view->switchOffButton()->autoDefault());
    press(view->closeButton(), Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{QStringLiteral("close")});
    calls.clear();
    // Return reaches the default button from the link too.
    view->switchOffButton()->setFocus();
    press(view->switchOffButton(), Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{QStringLiteral("close")});
    calls.clear();
    press(view->closeButton(), Qt::Key_Escape);
    EXPECT_EQ(calls, QStringList{QStringLiteral("close")});
    EXPECT_TRUE(view->isVisible()) << "the window is its owner's to close";
    calls.clear();
    view->switchOffButton()->click();
    // The order matters: switching off comes first, then the close callback, both from one click.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("off"), QStringLiteral("close")}));
}

class WeeklyReportRender : public ::testing::TestWithParam<Appearance::Scheme> {
protected:
    void SetUp() override { ensureApplication(); }
};

TEST_P(WeeklyReportRender, WritesTheSampleWeek)
{
    // No callbacks are given, as nothing is pressed while the view is drawn.
    WeeklyReportView view(sampleWeek(), {});
    const QImage image = render(view, GetParam());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), WeeklyReportView::windowWidth);
    // The look is part of the file name, so the two runs do not overwrite each other's picture.
    const QString path = QDir(artefactsDir())
                             .filePath(QStringLiteral("weekly-report-%1.png")
                                           .arg(GetParam() == Appearance::Scheme::dark ? QStringLiteral("dark")
                                                                                       : QStringLiteral("light")));
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, WeeklyReportRender,
                         ::testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark), schemeName);

} // namespace
