/*
 * Measures and paints a card in two passes, paintBehind() before the content and paintFront()
 * after it, so the border ends up over the content.
 */
#include "ui/NBCard.h"

#include "ui/Brand.h"
#include "ui/NBCardFrame.h"

#include <QPainter>

#include <cmath>

QSize NBCard::outerSize(const QSize& content) const
{
    // A shadow of 2.5 reserves 3 whole pixels; a negative one reserves none, as paintBehind() then
    // draws none.
    const int room = int(std::ceil(qMax<qreal>(0, shadow)));
    return content + QSize(room, room);
}

void NBCard::paintBehind(QPainter& painter, const QRectF& content, const QPalette& palette) const
{
    if (shadow > 0)
        Brand::fillRounded(painter, content.translated(shadow, shadow), radius, Brand::ink(palette));
    Brand::fillRounded(painter, content, radius, fill);
}

void NBCard::paintFront(QPainter& painter, const QRectF& content, const QPalette& palette) const
{
    Brand::strokeInside(painter, content, radius, Brand::ink(palette), lineWidth);
}

QWidget* NBCard::wrap(QWidget* content, QWidget* parent) const
{
    return new NBCardFrame(*this, content, parent);
}
