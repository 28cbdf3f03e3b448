/*
 * Draws one tile by hand: face, miniature, title and border, in that order. The static helpers
 * compute the geometry and the title's line breaks from sizes alone, and paintEvent() only
 * combines them with the palette and the checked state. Height depends on the font and constants,
 * not on the title or slots, so tiles in a row line up.
 */
#include "ui/TemplateTile.h"

#include "ui/Brand.h"
#include "ui/SymbolImage.h"
#include "ui/Widgets.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr qreal titleSize = 10;
constexpr int titleLineCount = 2;
constexpr qreal slotInset = 3;
constexpr qreal handSize = 14;

QFont titleFont()
{
    return Brand::font(titleSize);
}

// Room for two lines whether or not the title needs them, so short and long titles give equally
// tall tiles.
qreal titleHeight()
{
    const QFontMetricsF metrics(titleFont());
    return metrics.height() + (titleLineCount - 1) * metrics.lineSpacing();
}

} // namespace

QStringList TemplateTile::titleLines(const QString& title, qreal width)
{
    const QFont font = titleFont();
    QTextLayout layout(title, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The layout only finds the breaks; trimming drops the space left at a break, which would
        // put the centred line off centre.
        lines.append(title.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // Surplus lines are joined into the last one, to be cut below: "a", "b", "c" become "a" and "b
    // c".
    if (lines.size() > titleLineCount)
        lines = lines.mid(0, titleLineCount - 1) << lines.mid(titleLineCount - 1).join(u' ');
    // A word wider than the tile, or what is left for the last line, is cut.
    const QFontMetricsF metrics(font);
    for (QString& line : lines)
        line = Widgets::elided(line, metrics, width);
    return lines;
}

TemplateTile::TemplateTile(std::optional<LayoutTemplate> layoutTemplate, const QString& title,
                           QList<QRectF> unitRects, QWidget* parent)
    : QAbstractButton(parent)
    , m_template(layoutTemplate)
    , m_title(title)
    , m_unitRects(std::move(unitRects))
{
    // setSelected() relies on this: setChecked() has no effect on a button that is not checkable.
    setCheckable(true); // read as "selected" by assistive technology
    setText(title);
    setAccessibleName(title);
    // Reached with the Tab key; a click does not take the keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TemplateTile::setUnitRects(QList<QRectF> unitRects)
{
    m_unitRects = std::move(unitRects);
    // A repaint is enough: the size hints do not depend on the slots.
    update();
}

QRectF TemplateTile::miniatureRect(const QSizeF& size)
{
    return {padding, padding, qMax<qreal>(0, size.width() - 2 * padding), miniatureHeight};
}

// `unit` holds fractions of the area. In a 44 × 26 area, a left half (0, 0, 0.5, 1) becomes x 1, y
// 1, 20 wide, 24 high; the right half starts at 23, which leaves a gap of 2 between them.
QRectF TemplateTile::slotRect(const QRectF& unit, const QSizeF& area)
{
    return {unit.x() * area.width() + 1, unit.y() * area.height() + 1,
            qMax<qreal>(unit.width() * area.width() - 2, 2), qMax<qreal>(unit.height() * area.height() - 2, 2)};
}

QSize TemplateTile::sizeHint() const
{
    // Every tile asks for the same width, so the picker's columns share the room equally.
    return {60, int(std::ceil(2 * padding + miniatureHeight + spacing + titleHeight()))};
}

QSize TemplateTile::minimumSizeHint() const
{
    // The width may shrink far below the hint, the height may not, or the second title line would
    // lose its room.
    return {10, sizeHint().height()};
}

void TemplateTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette colours = palette();
    const QRectF bounds(rect());
    const bool selected = isChecked();

    if (selected)
        Brand::fillRounded(painter, bounds, radius, Brand::lavender(colours));

    const QRectF box = miniatureRect(bounds.size());
    Brand::fillRounded(painter, box, 4, Brand::primary(colours, 0.06));
    // The slots decide, not the template: an empty list gives the hand.
    if (m_unitRects.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        SymbolImage::paint(painter, box, QStringLiteral("hand.draw"), handSize, Brand::secondary(colours));
    } else {
        // slotRect() works from the area's own origin, so each result is moved to where the area
        // lies in the tile.
        const QRectF area = box.adjusted(slotInset, slotInset, -slotInset, -slotInset);
        const QColor face = selected ? Brand::purple() : Brand::primary(colours, 0.30);
        for (const QRectF& unit : m_unitRects)
            Brand::fillRounded(painter, slotRect(unit, area.size()).translated(area.topLeft()), 1.5, face);
    }

    // Every title in the same font, on as many lines as it needs (two at most), each line centred.
    const QFont font = titleFont();
    painter.setFont(font);
    painter.setPen(colours.color(QPalette::WindowText));
    const qreal lineSpacing = QFontMetricsF(font).lineSpacing();
    // The width used for breaking the title is the one it is drawn in, so each line fits its
    // rectangle.
    QRectF lineRect(padding, box.bottom() + spacing, titleWidth(bounds.width()), QFontMetricsF(font).height());
    for (const QString& line : titleLines(m_title, lineRect.width())) {
        painter.drawText(lineRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line);
        lineRect.translate(0, lineSpacing);
    }

    // Drawn last so that nothing covers it, and inside the bounds, so the thicker border does not
    // change the tile's size.
    if (selected)
        Brand::strokeInside(painter, bounds, radius, Brand::ink(colours), 2);
    else
        Brand::strokeInside(painter, bounds, radius, Brand::primary(colours, 0.15), 1);
}

bool TemplateTile::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}
