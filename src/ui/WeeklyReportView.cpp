/*
 * Lays out a finished weekly report as a dialog: summary cards, a chart of the seven days, a list
 * of modes and the closing buttons. Everything is built once, in the constructor, from m_report.
 * The static helpers turn dates and seconds into texts and choices and deal with odd values, so
 * the builders can use their results directly. The bars of a group share one scale, which makes
 * their lengths comparable. Both buttons, accept() and reject() end in closeWindow(), which leaves
 * the closing to the caller's action.
 */
#include "ui/WeeklyReportView.h"

#include "core/Localized.h"
#include "timelog/TimeLog.h"
#include "ui/Brand.h"
#include "ui/LinkButton.h"
#include "ui/NBButton.h"
#include "ui/OneLine.h"
#include "ui/PageHeader.h"
#include "ui/StatCard.h"
#include "ui/ValueBar.h"
#include "ui/Widgets.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int padding = 22;
constexpr int chartHeight = 92;
constexpr int modeLabelWidth = 140;
constexpr int modeTimeWidth = 70;
constexpr int closeWidth = 150;

// The day `index` days after `start`; `start` itself when there is no such day.
QDate dayAfter(const QDate& start, int index)
{
    // addDays() gives an invalid date when the result is out of range or `start` is itself
    // invalid. With the fallback the result is invalid only in the second case.
    const QDate day = start.addDays(index);
    return day.isValid() ? day : start;
}

} // namespace

WeeklyReportView::WeeklyReportView(WeeklyReport::Week report, Actions actions, QWidget* parent)
    : QDialog(parent)
    , m_report(std::move(report))
    , m_actions(std::move(actions))
{
    setSizeGripEnabled(false);
    setFixedWidth(windowWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(16);
    column->addWidget(header());
    column->addWidget(cards());
    // A week without time gets no chart, and the lists of day bars and letters then stay empty. A
    // total that is not a number fails this test too.
    if (m_report.total > 0)
        column->addWidget(dayChart());
    column->addWidget(modes());
    column->addWidget(buttons());
    // buttons() creates m_close, so the focus can be set only after it has run.
    m_close->setFocus();
}

// Finds the index and the seconds of the largest entry. Any comparison with a value that is not a
// number is false, so such a first entry would never be replaced without the second condition. For
// not-a-number, 0, 3600, 3600 the pick moves to index 1, then to index 2, and stays there on the
// tie.
std::optional<WeeklyReportView::BusiestDay> WeeklyReportView::busiestDay(const QList<double>& perDay)
{
    if (perDay.isEmpty())
        return std::nullopt;
    BusiestDay busiest{0, perDay.constFirst()};
    for (int i = 1; i < perDay.size(); ++i) {
        // Only a strictly larger day takes over: ties go to the earlier day.
        if (perDay[i] > busiest.seconds || (std::isnan(busiest.seconds) && !std::isnan(perDay[i])))
            busiest = BusiestDay{i, perDay[i]};
    }
    return busiest;
}

// Names the first and the last of seven days, hence six days on: a start on 3 March ends on 9
// March.
QString WeeklyReportView::range(const QDate& start)
{
    const QLocale locale;
    const QString format = QStringLiteral("d MMM");
    return locale.toString(start, format) + QStringLiteral(" \u2013 ") + locale.toString(dayAfter(start, 6), format);
}

// Compares only with a previous week of at least 1800 seconds, half an hour; the negated test also
// drops a previous total that is not a number. 7200 against 5400 gives a difference of 1800 and
// the "more" text.
std::optional<QString> WeeklyReportView::change(double total, double previousTotal)
{
    if (!(previousTotal >= 1800))
        return std::nullopt;
    const double difference = total - previousTotal;
    // Endless less endless is not a number, and so is the difference when the total is not one.
    if (std::isnan(difference))
        return std::nullopt;
    const QString amount = TimeLog::text(std::abs(difference));
    // Equal totals land here and read as "more", with an amount of zero.
    if (difference >= 0)
        return localized(QStringLiteral("\u25B2 %@ more than the week before"), amount);
    return localized(QStringLiteral("\u25BC %@ less than the week before"), amount);
}

QString WeeklyReportView::dayName(const QDate& start, int index, bool narrow)
{
    const QDate day = dayAfter(start, index);
    // Only an invalid start leads here, since dayAfter() falls back to it. Its dayOfWeek() would
    // be 0, while QLocale counts from 1 for Monday to 7 for Sunday.
    if (!day.isValid())
        return QString();
    const QLocale locale;
    if (!narrow)
        return locale.dayName(day.dayOfWeek(), QLocale::LongFormat);
    const QString name = locale.dayName(day.dayOfWeek(), QLocale::NarrowFormat);
    // The C locale numbers its days; a letter of the short name reads as a day.
    if (name.isEmpty() || name.front().isDigit())
        return locale.dayName(day.dayOfWeek(), QLocale::ShortFormat).left(1);
    return name;
}

// The list is made on the first call and lives until the program ends, so the returned reference
// stays valid.
const QList<QColor>& WeeklyReportView::colors()
{
    static const QList<QColor> list{Brand::purple(), Brand::mint(), Brand::yellow(), Brand::sky(), Brand::pink()};
    return list;
}

void WeeklyReportView::accept()
{
    closeWindow();
}

void WeeklyReportView::reject()
{
    closeWindow();
}

// QDialog's own accept() and reject() are bypassed, so the dialog stays on screen until the close
// action takes it away. Without such an action nothing happens.
void WeeklyReportView::closeWindow()
{
    if (m_actions.close)
        m_actions.close();
}

QWidget* WeeklyReportView::header()
{
    auto* header = new PageHeader(localized(QStringLiteral("Last week")), range(m_report.start.date()),
                                  QStringLiteral("chart.bar.fill"), Brand::mint());
    // The page header's own margins are for settings pages; here the window's padding rules.
    header->layout()->setContentsMargins(0, 0, 0, 0);
    m_range = header->subtitleLabel();
    return header;
}

QWidget* WeeklyReportView::cards()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_focused = new StatCard(localized(QStringLiteral("Focused time")), Brand::mint(), 22, 3);
    m_focused->setValue(TimeLog::text(m_report.total));
    m_focused->setSubline(change(m_report.total, m_report.previousTotal));
    // Both cards take the row's full height, so they stand equally tall whichever one's lower
    // line wraps.
    layout->addWidget(m_focused, 1);
    const std::optional<BusiestDay> busiest = busiestDay(m_report.perDay);
    // A list of zeros still has a busiest day, index 0, so its seconds are checked as well: the
    // card appears only when some time was logged.
    if (busiest && busiest->seconds > 0) {
        m_busiest = new StatCard(localized(QStringLiteral("Busiest day")), Brand::lilac(), 22, 3);
        m_busiest->setValue(dayName(m_report.start.date(), busiest->index, false));
        m_busiest->setSubline(TimeLog::text(busiest->seconds));
        layout->addWidget(m_busiest, 1);
    }
    return row;
}

QWidget* WeeklyReportView::dayChart()
{
    auto* chart = new QWidget;
    chart->setFixedHeight(chartHeight);
    auto* layout = new QHBoxLayout(chart);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const double scale = ValueBar::scale(m_report.perDay);
    const std::optional<BusiestDay> busiest = busiestDay(m_report.perDay);
    QFont letterFont = Brand::font(10, QFont::DemiBold, Brand::Design::monospaced);
    for (int i = 0; i < 7; ++i) {
        // value() gives 0 for an index past the end, so a shorter list still yields seven columns.
        const double seconds = m_report.perDay.value(i);
        auto* day = new QWidget;
        auto* stack = new QVBoxLayout(day);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        const bool isBusiest = busiest && busiest->index == i;
        // The minimum of 3 together with emptyShowsNothing off leaves a 3-pixel stub for a day
        // without time, so its column does not look missing.
        ValueBar::Look look{Qt::Vertical, 4.0, 3, false, 0.4, std::nullopt};
        auto* bar = new ValueBar(look, isBusiest ? Brand::purple() : Brand::withOpacity(Brand::purple(), 0.4));
        // Each bar widget has the same height whatever its value; only the painted part varies and
        // grows from the bottom, which keeps the bars on one base line.
        bar->setFixedHeight(int(dayBarHeight));
        bar->setFraction(ValueBar::fraction(seconds, scale));
        stack->addWidget(bar);
        QLabel* letter = Widgets::plainLabel(dayName(m_report.start.date(), i, true), letterFont, {.secondary = true});
        letter->setAlignment(Qt::AlignHCenter);
        stack->addWidget(letter);
        layout->addWidget(day, 1, Qt::AlignBottom);
        m_dayBars.append(bar);
        m_dayLetters.append(letter);
    }
    return chart;
}

QWidget* WeeklyReportView::modes()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    column->addWidget(Brand::label(QStringLiteral("Per mode")));
    // Takes the first entry as the longest, so perMode must arrive sorted by time, longest first;
    // a longer one further down would be cut to a full bar. The floor of 1 keeps the division
    // sound, and as the first argument of std::max it also wins over a value that is not a number.
    const double scale = m_report.perMode.isEmpty() ? 1 : std::max(1.0, m_report.perMode.constFirst().seconds);
    QFont timeFont = Brand::body();
    timeFont.setBold(true);
    const int count = std::min<int>(maximumModes, int(m_report.perMode.size()));
    // The times' column: its usual width, or the longest time where a language needs more.
    int timeWidth = modeTimeWidth;
    // The width has to be known before the first row is built, so that the times of all rows share
    // one column and the bars end at the same place. A text 71.2 pixels wide is rounded up to 72
    // and given one spare pixel, 73.
    for (int i = 0; i < count; ++i) {
        const qreal needed = QFontMetricsF(timeFont).horizontalAdvance(TimeLog::text(m_report.perMode[i].seconds));
        timeWidth = std::max(timeWidth, int(std::ceil(needed)) + 1);
    }
    for (int i = 0; i < count; ++i) {
        const WeeklyReport::ModeTime& entry = m_report.perMode[i];
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* label = new OneLine(entry.mode.symbol, entry.mode.name, Brand::body(), QPalette::WindowText);
        label->setFixedWidth(modeLabelWidth);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // the layout keeps its width

        row->addWidget(label, 0, Qt::AlignVCenter);
        // No radius means a capsule, 5 pixels at the height of 10 set below. The minimum of 6
        // keeps a mode with very little time visible.
        ValueBar::Look look{Qt::Horizontal, std::nullopt, 6, false, 0.5, std::nullopt};
        // The five colours repeat: the sixth mode, index 5, is purple again.
        auto* bar = new ValueBar(look, colors()[i % colors().size()]);
        bar->setFixedHeight(10);
        bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        bar->setFraction(ValueBar::fraction(entry.seconds, scale));
        // The only stretching item of the row: it takes the width that the fixed label and time
        // leave.
        row->addWidget(bar, 1, Qt::AlignVCenter);
        QLabel* time = Widgets::plainLabel(TimeLog::text(entry.seconds), timeFont);
        time->setFixedWidth(timeWidth);
        time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(time, 0, Qt::AlignVCenter);
        column->addLayout(row);
        m_modeLabels.append(label);
        m_modeBars.append(bar);
        m_modeTimes.append(time);
    }
    return box;
}

QWidget* WeeklyReportView::buttons()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_switchOff = new LinkButton(localized(QStringLiteral("Don't show weekly reports")), Brand::caption());
    layout->addWidget(m_switchOff, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    m_close = new NBButton(localized(QStringLiteral("Nice, close")), NBButtonStyle{Brand::yellow(), Brand::yellowInk()});
    m_close->setFixedWidth(closeWidth);
    // Return presses "Nice, close" wherever the focus is.
    m_close->setAutoDefault(false);
    m_close->setDefault(true);
    layout->addWidget(m_close, 0, Qt::AlignVCenter);

    // The setting goes first and the closing last, because m_actions belongs to this view and
    // could not be read any more if the close action destroyed it.
    connect(m_switchOff, &QPushButton::clicked, this, [this] {
        if (m_actions.switchOff)
            m_actions.switchOff();
        closeWindow();
    });
    connect(m_close, &QPushButton::clicked, this, [this] { closeWindow(); });
    return row;
}
