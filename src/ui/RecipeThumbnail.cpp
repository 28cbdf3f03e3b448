/*
 * Turns a template's unit slots into point rectangles and paints them as a miniature. The painting
 * computes the tiles afresh from the widget's current size, so a resize leaves nothing stale.
 */
#include "ui/RecipeThumbnail.h"

#include "ui/Brand.h"

#include <QPainter>

#include <algorithm>

RecipeThumbnail::RecipeThumbnail(LayoutTemplate layout, int count, QWidget* parent)
    : QWidget(parent)
    , m_layout(layout)
    , m_count(std::max(count, 1))
{
}

QList<QRectF> RecipeThumbnail::tileRects(LayoutTemplate layout, int count, const QSizeF& size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QList<QRectF> tiles;
    for (const QRectF& unit : LayoutTemplates::unitRects(layout, std::max(count, 1))) {
        // Two slots side by side in a 60-point width become tiles at 1 to 29 and 31 to 59, which
        // leaves a gap of 2 points between them.
        tiles.append(QRectF(w * unit.x() + 1, h * unit.y() + 1, std::max<qreal>(2, w * unit.width() - 2),
                            std::max<qreal>(2, h * unit.height() - 2)));
    }
    return tiles;
}

void RecipeThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    Brand::fillRounded(painter, bounds, 3, Brand::primary(palette(), 0.06));
    const QList<QRectF> tiles = tileRects(m_layout, m_count, bounds.size());
    for (qsizetype i = 0; i < tiles.size(); ++i)
        Brand::fillRounded(painter, tiles.at(i), 1.5, i == 0 ? Brand::purple() : Brand::withOpacity(Brand::purple(), 0.45));
    // Drawn last, so that the border lies over the background and over tiles that reach the edge.
    Brand::strokeInside(painter, bounds, 3, Brand::primary(palette(), 0.4), 1);
}
