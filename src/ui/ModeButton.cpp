/*
 * Turns a mode and the current readings into one clickable row. describe() gathers what is to be
 * seen into a Shown value, content() builds the row's widgets from it through the function handed
 * to HoverRow, and paintEvent() adds the plate and border of an active mode. The subtitle travels
 * as separate parts, so that fittedSubtitle() can shorten or drop some of them once the width is
 * known.
 */
#include "ui/ModeButton.h"

#include "core/Localized.h"
#include "modes/LayoutTemplate.h"
#include "timelog/TimeLog.h"
#include "ui/Brand.h"
#include "ui/KeyHint.h"
#include "ui/LayoutThumbnail.h"
#include "ui/OneLine.h"
#include "ui/Widgets.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

ModeButton::ModeButton(const Mode& mode, int index, bool active, std::function<void()> action, Readings readings,
                       QWidget* parent)
    : ModeButton(describe(mode, index, active, readings), std::move(action), parent)
{
}

// The content function captures its own copy of `shown` instead of reading m_shown, because
// HoverRow is constructed before this class's members. Its bool argument is ignored, so the
// content is the same for both values.
ModeButton::ModeButton(const Shown& shown, std::function<void()> action, QWidget* parent)
    : HoverRow(
        std::move(action), [shown](bool) { return content(shown); }, parent)
    , m_shown(shown)
    , m_title(shown.symbol ? *shown.symbol + QLatin1Char(' ') + shown.name : shown.name)
{
    setCursor(Qt::PointingHandCursor);
    // The name alone, without the symbol that m_title puts before it.
    setAccessibleName(shown.name);
}

ModeButton::Shown ModeButton::describe(const Mode& mode, int index, bool active, const Readings& readings)
{
    // The values are matched by position, so their order here must follow that of Shown.
    return Shown{mode.id,
                 mode.name,
                 mode.symbol,
                 subtitleParts(mode, readings.todaySeconds),
                 hint(index, readings.modifier),
                 readings.hintWorks,
                 active,
                 readings.preview,
                 readings.area};
}

namespace {

const QString partSeparator = QStringLiteral(" \u00B7 ");
// The fewest letters a shortened template title keeps before its ellipsis; shorter, it goes.
constexpr qsizetype leastLayoutLetters = 4;

} // namespace

QString ModeButton::subtitle(const Mode& mode, double todaySeconds)
{
    return joined(subtitleParts(mode, todaySeconds));
}

// Empty parts are skipped, so no separator is left dangling: apps and today without a layout give
// two parts with one separator between them.
QString ModeButton::joined(const SubtitleParts& parts)
{
    QStringList shown;
    for (const QString& part : {parts.apps, parts.layout, parts.today})
        if (!part.isEmpty())
            shown.append(part);
    return shown.join(partSeparator);
}

ModeButton::SubtitleParts ModeButton::subtitleParts(const Mode& mode, double todaySeconds)
{
    SubtitleParts parts{localized(QStringLiteral("%d apps"), qint64(mode.appCount())), {}, {}};
    if (mode.layoutTemplate)
        parts.layout = LayoutTemplates::title(*mode.layoutTemplate);
    // Less than a minute is left out: 59 seconds add no part, 60 do.
    if (todaySeconds >= 60)
        parts.today = localized(QStringLiteral("%@ today"), TimeLog::text(todaySeconds));
    return parts;
}

// Tries ever shorter forms until one fits: everything, then a shortened layout title, then no
// layout title, then the time alone. The last form is returned without regard to its width.
QString ModeButton::fittedSubtitle(const SubtitleParts& parts, const QFontMetricsF& metrics, qreal width)
{
    const auto fits = [&metrics, width](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    const QString whole = joined(parts);
    if (fits(whole))
        return whole;
    if (!parts.layout.isEmpty()) {
        const QString before = parts.apps + partSeparator;
        const QString after = parts.today.isEmpty() ? QString() : partSeparator + parts.today;
        // What the other parts leave for the title: of a width of 200, with 50 before and 70
        // after, 80 remain. It can be negative when those parts alone are too wide.
        const qreal room = width - metrics.horizontalAdvance(before) - metrics.horizontalAdvance(after);
        const QString shortened = Widgets::elided(parts.layout, metrics, room);
        // The ellipsis is one character of the shortened title.
        if (shortened.size() > leastLayoutLetters && fits(before + shortened + after))
            return before + shortened + after;
    }
    const QString withoutLayout = joined({parts.apps, {}, parts.today});
    // Without a time the app count is all that is left, so it is returned even when too wide.
    if (parts.today.isEmpty() || fits(withoutLayout))
        return withoutLayout;
    return parts.today;
}

QString ModeButton::hint(int index, ShortcutModifier modifier)
{
    // Only the first nine rows have a digit: index 0 gives 1 and index 8 gives 9. For others the
    // empty text makes content() leave the label out.
    if (index < 0 || index > 8)
        return {};
    return modifier.glyphs() + QString::number(index + 1);
}

QString ModeButton::titleText(const Mode& mode)
{
    // Composed like m_title in the constructor; a change to one belongs in both.
    return mode.symbol ? *mode.symbol + QLatin1Char(' ') + mode.name : mode.name;
}

QWidget* ModeButton::content(const Shown& shown)
{
    // Made without a parent, so the caller has to take ownership of it.
    auto* line = new QWidget;
    // Fills the row, so that the hint sits at its trailing end.
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    // Copied out because the thumbnail calls its function at each drawing, after the reference
    // `shown` may be gone.
    const QRectF area = shown.area;
    auto* thumbnail = new LayoutThumbnail(shown.preview, shown.active, line, [area] { return area; });
    thumbnail->setFixedSize(thumbnailWidth, thumbnailHeight);
    row->addWidget(thumbnail, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    texts->addWidget(new OneLine(shown.symbol, shown.name, Brand::font(13, shown.active ? QFont::Bold : QFont::Normal),
                                 QPalette::WindowText));
    auto* summary = new OneLine(std::nullopt, joined(shown.parts), Brand::caption(), QPalette::PlaceholderText);
    // The parts are captured by value, as the function outlives this call.
    summary->setFitting([parts = shown.parts](const QFontMetricsF& metrics, qreal width) {
        return fittedSubtitle(parts, metrics, width);
    });
    texts->addWidget(summary);
    // The stretch gives the texts all the width that the thumbnail and hint leave.
    row->addLayout(texts, 1);
    row->setAlignment(texts, Qt::AlignVCenter);

    if (!shown.hint.isEmpty()) {
        QLabel* hint = KeyHint::label(shown.hint, Brand::font(11, QFont::Normal, Brand::Design::monospaced), line);
        if (!shown.hintWorks)
            KeyHint::markNotWorking(*hint);
        row->addWidget(hint, 0, Qt::AlignVCenter);
    }
    return line;
}

void ModeButton::paintEvent(QPaintEvent* event)
{
    const QRectF plate(rect());
    if (m_shown.active) {
        // A widget can have only one active painter, so this one ends with its block before
        // HoverRow paints.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Brand::fillRounded(painter, plate, radius, Brand::lavender(palette()));
    }
    // The hover tint lies between the plate and the border.
    HoverRow::paintEvent(event);
    if (m_shown.active) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The content keeps 6 pixels from every edge, so nothing covers the border.
        Brand::strokeInside(painter, plate, radius, Brand::ink(palette()), border);
    }
}
