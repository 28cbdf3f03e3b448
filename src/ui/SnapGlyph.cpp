#include "ui/SnapGlyph.h"

#include "ui/Brand.h"

#include <QPainter>

SnapGlyph::SnapGlyph(SnapAction action, QWidget* parent)
    : QWidget(parent)
    , m_action(action)
{
}

QRectF SnapGlyph::targetRect(SnapAction action, const QSizeF& size)
{
    // The glyph's own picture of the target; the geometry that really moves windows is the
    // snap code's.
    const QRectF unit = action.unitRect();
    const qreal w = size.width() - 6;
    const qreal h = size.height() - 6;
    return {3 + unit.x() * w, 3 + unit.y() * h, qMax<qreal>(2, unit.width() * w - 1),
            qMax<qreal>(2, unit.height() * h - 1)};
}

void SnapGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Brand::fillRounded(painter, targetRect(m_action, QSizeF(size())), 1.5, Brand::purple());
}
