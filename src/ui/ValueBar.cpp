/*
 * Paints one value as a bar whose length is its share of a common maximum. A caller takes scale()
 * over a group's values, turns each value into a fraction() of it and hands that to setFraction(),
 * which repaints only on a change. barRect() turns the fraction into geometry, and paintEvent()
 * draws what it returns.
 */
#include "ui/ValueBar.h"

#include "ui/Brand.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ValueBar::ValueBar(const Look& look, QColor fill, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
    , m_fill(std::move(fill))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double ValueBar::fraction(double value, double scale)
{
    // Written as a negation because a value that is not a number fails each comparison and so ends
    // here too.
    if (!(value > 0))
        return 0;
    const double share = value / scale;
    if (std::isnan(share)) // endless against endless: the largest one
        return 1;
    return std::clamp(share, 0.0, 1.0);
}

double ValueBar::scale(const QList<double>& values)
{
    // Starting at 1 keeps the divisor above zero when the list is empty or all zeros.
    double largest = 1;
    for (const double value : values) {
        if (value > largest)
            largest = value;
    }
    return largest;
}

void ValueBar::setFraction(double fraction)
{
    const double shown = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    if (shown == m_fraction)
        return;
    m_fraction = shown;
    update();
}

void ValueBar::setFill(const QColor& fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
}

QRectF ValueBar::barRect(const QSizeF& size) const
{
    if (m_fraction <= 0 && m_look.emptyShowsNothing)
        return {};
    const bool horizontal = m_look.orientation == Qt::Horizontal;
    const qreal extent = horizontal ? size.width() : size.height();
    if (extent <= 0)
        return {};
    // With a minimum of 6, an extent of 100 gives 6 for fraction 0.02 and 50 for 0.5; an extent of
    // 4 gives 4.
    const qreal length = std::clamp(std::max(m_look.minimum, m_fraction * extent), 0.0, extent);
    if (horizontal)
        return {0, 0, length, size.height()};
    return {0, extent - length, size.width(), length};
}

void ValueBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(rect());
    const qreal thickness = m_look.orientation == Qt::Horizontal ? whole.height() : whole.width();
    const qreal radius = m_look.radius.value_or(thickness / 2);
    if (m_look.trackOpacity)
        Brand::fillRounded(painter, whole, radius, Brand::primary(palette(), *m_look.trackOpacity));
    const QRectF bar = barRect();
    if (bar.isEmpty())
        return;
    Brand::fillRounded(painter, bar, radius, m_fill);
    Brand::strokeInside(painter, bar, radius, Brand::primary(palette(), m_look.borderOpacity), 1);
}
