#include "ui/TemplateTile.h"

#include "ui/Brand.h"
#include "ui/SymbolImage.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr int largestTitleSize = 10;
constexpr int smallestTitleSize = 8; // the title may shrink to 80 % to fit
constexpr qreal slotInset = 3;
constexpr qreal handSize = 14;

QFont titleFont(int pixelSize)
{
    // Qt takes whole pixel sizes; the title shrinks a pixel at a time.
    return Brand::font(pixelSize);
}

qreal titleHeight()
{
    return QFontMetricsF(titleFont(largestTitleSize)).height();
}

} // namespace

TemplateTile::TemplateTile(std::optional<LayoutTemplate> layoutTemplate, const QString& title,
                           QList<QRectF> unitRects, QWidget* parent)
    : QAbstractButton(parent)
    , m_template(layoutTemplate)
    , m_title(title)
    , m_unitRects(std::move(unitRects))
{
    setCheckable(true); // read as "selected" by assistive technology
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TemplateTile::setTitlesSharingSize(QStringList titles)
{
    m_titlesSharingSize = std::move(titles);
    update();
}

int TemplateTile::titleSize(const QStringList& titles, qreal width)
{
    int size = largestTitleSize;
    for (const QString& title : titles) {
        while (size > smallestTitleSize && QFontMetricsF(titleFont(size)).horizontalAdvance(title) > width)
            --size;
    }
    return size;
}

void TemplateTile::setUnitRects(QList<QRectF> unitRects)
{
    m_unitRects = std::move(unitRects);
    update();
}

QRectF TemplateTile::miniatureRect(const QSizeF& size)
{
    return {padding, padding, qMax<qreal>(0, size.width() - 2 * padding), miniatureHeight};
}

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
    if (m_unitRects.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        SymbolImage::paint(painter, box, QStringLiteral("hand.draw"), handSize, Brand::secondary(colours));
    } else {
        const QRectF area = box.adjusted(slotInset, slotInset, -slotInset, -slotInset);
        const QColor face = selected ? Brand::purple() : Brand::primary(colours, 0.30);
        for (const QRectF& unit : m_unitRects)
            Brand::fillRounded(painter, slotRect(unit, area.size()).translated(area.topLeft()), 1.5, face);
    }

    const QRectF titleRect(padding, box.bottom() + spacing, box.width(), titleHeight());
    const QFont font = titleFont(titleSize(QStringList(m_titlesSharingSize) << m_title, titleRect.width()));
    painter.setFont(font);
    painter.setPen(colours.color(QPalette::WindowText));
    const QString shown = QFontMetricsF(font).elidedText(m_title, Qt::ElideRight, titleRect.width());
    painter.drawText(titleRect, Qt::AlignCenter | Qt::TextSingleLine, shown);

    if (selected)
        Brand::strokeInside(painter, bounds, radius, Brand::ink(colours), 2);
    else
        Brand::strokeInside(painter, bounds, radius, Brand::primary(colours, 0.15), 1);
}

bool TemplateTile::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}
