/*
 * Builds the page's widgets once and afterwards rewrites their values in place. The constructor
 * lays out the header, the note and the sections, then connects the log, the mode list and the
 * report to refresh(). refresh() gets the sorted modes and times from rows(), writes the totals to
 * the cards, and matches the number of TimeRow widgets to the number of modes before filling them
 * by position. User input goes the other way: the button and the toggle call the report, whose
 * offChanged signal leads back to refresh().
 */
#include "settings/TimePage.h"

#include "core/Localized.h"
#include "modes/ModeStore.h"
#include "settings/FormGroup.h"
#include "settings/FormSwitch.h"
#include "timelog/TimeLog.h"
#include "timelog/WeeklyReport.h"
#include "ui/Brand.h"
#include "ui/Callout.h"
#include "ui/OneLine.h"
#include "ui/PageHeader.h"
#include "ui/RowLabel.h"
#include "ui/StatCard.h"
#include "ui/ValueBar.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int formMargin = 20;
constexpr int weekTextWidth = 150;

// Sorting a value that is no number would break the order; it sorts below every real one.
double sortable(double value)
{
    return std::isnan(value) ? -std::numeric_limits<double>::infinity() : value;
}

// Takes the field as a member pointer so that today's and the week's totals share one loop;
// without rows the total is 0.
double sum(const QList<TimePage::Row>& rows, double TimePage::Row::*field)
{
    double total = 0;
    for (const TimePage::Row& row : rows)
        total += row.*field;
    return total;
}

} // namespace

TimePage::TimePage(const Sources& sources, QWidget* parent)
    : QWidget(parent)
    , m_log(sources.log)
    , m_store(sources.store)
    , m_report(sources.report)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new PageHeader(localized(QStringLiteral("Time")),
                                   localized(QStringLiteral("Where your working hours go, per mode.")),
                                   QStringLiteral("clock.fill"), Brand::mint()));

    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(formMargin, 14, formMargin, formMargin);
    column->setSpacing(18);
    m_emptyNote = new Callout(localized(QStringLiteral("Save a mode and switch to it: your time shows up here.")),
                              QStringLiteral("hourglass"), Brand::purple());
    column->addWidget(m_emptyNote);

    m_content = new QWidget;
    auto* sections = new QVBoxLayout(m_content);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(18);
    // These three calls create the cards, the row group and the toggle that refresh() writes to
    // without a null check, so they must come before the first refresh().
    sections->addWidget(statsSection());
    sections->addWidget(modesSection());
    sections->addWidget(reportSection());
    m_footnote = Widgets::plainLabel(
        localized(QStringLiteral("A minute counts for the mode that is on while you are using your computer. Time "
                                 "away from the keyboard is left out. Stays on this computer.")),
        Brand::caption(), {.secondary = true, .wraps = true});
    m_footnote->setContentsMargins(FormGroup::rowPadding, 0, FormGroup::rowPadding, 0);
    sections->addWidget(m_footnote);
    column->addWidget(m_content);
    column->addStretch(1);

    page->addWidget(FormGroup::scrolling(form), 1);

    connect(&m_log, &TimeLog::daysChanged, this, &TimePage::refresh);
    connect(&m_store, &ModeStore::modesChanged, this, &TimePage::refresh);
    connect(&m_report, &WeeklyReport::offChanged, this, &TimePage::refresh);
    // The signals report later changes only, so the first state is drawn here.
    refresh();
}

// Static and free of page state: the times come in as functions of a mode's id, and each is called
// once per mode, before the sort, so the comparisons work on fixed numbers.
QList<TimePage::Row> TimePage::rows(const QList<Mode>& modes, const std::function<double(const QUuid&)>& today,
                                    const std::function<double(const QUuid&)>& week)
{
    QList<Row> rows;
    rows.reserve(modes.size());
    for (const Mode& mode : modes)
        rows.append(Row{mode, today(mode.id), week(mode.id)});
    // The sort must be stable, because nothing in the comparison tells apart two modes with equal
    // times. With (today, week) of (10, 50), (10, 80) and (30, 0), the order becomes (30, 0), (10,
    // 80), (10, 50).
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // Both sides go through sortable(), so two values that are no number count as equal here
        // and the week decides.
        if (sortable(a.today) != sortable(b.today))
            return sortable(a.today) > sortable(b.today);
        return sortable(a.week) > sortable(b.week);
    });
    return rows;
}

const QList<QColor>& TimePage::barColors()
{
    // A local static is built at the first call, not during program start, and the returned
    // reference stays valid between calls.
    static const QList<QColor> colors{Brand::purple(), Brand::mint(), Brand::yellow(), Brand::sky(), Brand::pink()};
    return colors;
}

void TimePage::refresh()
{
    const QList<Row> sorted = rows(
        m_store.modes(), [this](const QUuid& id) { return m_log.today(id); },
        [this](const QUuid& id) { return m_log.week(id); });
    m_emptyNote->setVisible(sorted.isEmpty());
    m_content->setVisible(!sorted.isEmpty());

    // The totals add up the unrounded times and are turned into text afterwards, so rounding in
    // the single rows does not pile up in them.
    m_todayCard->setValue(TimeLog::text(sum(sorted, &Row::today)));
    m_weekCard->setValue(TimeLog::text(sum(sorted, &Row::week)));

    // The scale is taken from the same shownMinutes() values that setRow() passes to the bar, so
    // rows with equal shown minutes get bars of equal length.
    QList<double> todays;
    for (const Row& row : sorted)
        todays.append(static_cast<double>(TimeLog::shownMinutes(row.today)));
    const double scale = ValueBar::scale(todays);
    // Row widgets belong to a position, not to a mode. With 3 widgets and 5 modes two are added,
    // and with 5 widgets and 3 modes the last two go; the loop below then overwrites those that
    // remain.
    while (m_rows.size() < sorted.size()) {
        auto* row = new TimeRow;
        m_rowsGroup->addRow(row);
        m_rows.append(row);
    }
    while (m_rows.size() > sorted.size()) {
        // Out of the group's layout and its hairlines at once, destroyed in a later turn.
        TimeRow* row = m_rows.takeLast();
        row->hide();
        row->deleteLater();
    }
    for (int i = 0; i < sorted.size(); ++i)
        m_rows[i]->setRow(sorted[i], i, scale);

    m_automatic->setChecked(!m_report.isOff());
}

QWidget* TimePage::statsSection()
{
    auto* group = new FormGroup;
    auto* row = new QWidget;
    auto* cards = new QHBoxLayout(row);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(14);
    m_todayCard = new StatCard(localized(QStringLiteral("Today")), Brand::mint(), 24, 4);
    m_weekCard = new StatCard(localized(QStringLiteral("Last 7 days")), Brand::lilac(), 24, 4);
    cards->addWidget(m_todayCard, 1, Qt::AlignVCenter);
    cards->addWidget(m_weekCard, 1, Qt::AlignVCenter);
    // The cards keep 4 more points above and below than a row's padding.
    QWidget* padded = FormGroup::wideRow(row);
    // Replaces the margins set by wideRow(), whose result must therefore have a layout.
    padded->layout()->setContentsMargins(FormGroup::rowPadding, 12, FormGroup::rowPadding, 12);
    group->addRow(padded);
    return FormGroup::section(group);
}

QWidget* TimePage::modesSection()
{
    // The group starts without rows; refresh() adds them later through m_rowsGroup.
    auto* group = new FormGroup;
    m_rowsGroup = group;
    return FormGroup::section(group, localized(QStringLiteral("Per mode")), QStringLiteral("chart.bar.fill"));
}

QWidget* TimePage::reportSection()
{
    auto* group = new FormGroup;
    auto* top = new QWidget;
    auto* line = new QHBoxLayout(top);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new RowLabel(localized(QStringLiteral("Weekly report")),
                                 QStringLiteral("chart.bar.doc.horizontal.fill"), Brand::yellow(),
                                 localized(QStringLiteral("Every Monday: last week's time per mode and your busiest day."))),
                    1);
    m_showLastWeek = new QPushButton(localized(QStringLiteral("Show last week")));
    // In a dialog, an auto-default button can be pressed by the Enter key; this one takes no part
    // in that.
    m_showLastWeek->setAutoDefault(false);
    line->addWidget(m_showLastWeek, 0, Qt::AlignVCenter);
    group->addRow(FormGroup::wideRow(top));

    m_automatic = new FormSwitch;
    group->addRow(FormGroup::labelledRow(
        Widgets::plainLabel(localized(QStringLiteral("Show it automatically on Mondays")), Brand::body()), m_automatic));

    // The week is asked for at the click, not when the page is built, so a page left open does not
    // hold on to an old one.
    connect(m_showLastWeek, &QPushButton::clicked, this,
            [this] { m_report.show(m_report.lastWeek(), WeeklyReport::Opening::byUser); });
    // The setting is stored as "off"; the page redraws from the stored value.
    connect(m_automatic, &FormSwitch::clicked, this, [this](bool on) { m_report.setOff(!on); });
    return FormGroup::section(group);
}

TimeRow::TimeRow(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(FormGroup::rowPadding, 8 + 3, FormGroup::rowPadding, 8 + 3);
    column->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    m_label = new OneLine(std::nullopt, QString(), Brand::body(), QPalette::WindowText);
    line->addWidget(m_label, 1, Qt::AlignVCenter);
    QFont todayFont = Brand::body();
    todayFont.setBold(true);
    m_today = Widgets::plainLabel(QString(), todayFont);
    line->addWidget(m_today, 0, Qt::AlignVCenter);
    m_week = Widgets::plainLabel(QString(), Brand::caption(), {.secondary = true});
    // The fixed width keeps the today texts ending at the same place in rows of equal width,
    // however long the week's text is.
    m_week->setFixedWidth(weekTextWidth);
    m_week->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(m_week, 0, Qt::AlignVCenter);
    column->addLayout(line);

    m_bar = new ValueBar(ValueBar::Look{Qt::Horizontal, std::nullopt, 4, true, 0.5, 0.07}, Brand::purple());
    m_bar->setFixedHeight(10);
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_bar);
}

// Sets everything that depends on the mode or the position, since the widget may have shown
// another mode before. Anything left out here would keep the previous mode's value.
void TimeRow::setRow(const TimePage::Row& row, int position, double scale)
{
    m_label->setText(row.mode.symbol, row.mode.name);
    // Starts from the body font again, so a row that drops from first place loses its semibold.
    // The first row stays plain too while its time today is 0.
    QFont labelFont = Brand::body();
    if (position == 0 && row.today > 0)
        labelFont.setWeight(QFont::DemiBold);
    m_label->setLineFont(labelFont);
    m_today->setText(TimeLog::text(row.today));
    m_week->setText(localized(QStringLiteral("%@ this week"), TimeLog::text(row.week)));
    // The colours repeat after the fifth row: position 6 gives 6 % 5 = 1, the second colour. The
    // position must not be negative.
    m_bar->setFill(TimePage::barColors()[position % TimePage::barColors().size()]);
    // The scale is in the whole minutes shown.
    m_bar->setFraction(ValueBar::fraction(static_cast<double>(TimeLog::shownMinutes(row.today)), scale));
}

QString TimeRow::label() const
{
    // A label without a symbol gives the name alone, with no leading space.
    return m_label->symbol() ? *m_label->symbol() + QLatin1Char(' ') + m_label->text() : m_label->text();
}

bool TimeRow::isEmphasized() const
{
    // Read back from the font that setRow() left on the label, so it tells the first row apart
    // only while the body font is no heavier than Normal.
    return m_label->lineFont().weight() > QFont::Normal;
}

QString TimeRow::todayText() const
{
    return m_today->text();
}

QString TimeRow::weekText() const
{
    return m_week->text();
}
