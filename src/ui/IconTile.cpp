/*
 * Paints a symbol on a tinted rounded square, from back to front: face, symbol, border. The corner
 * radius and the symbol's size both follow from one side length.
 */
#include "ui/IconTile.h"

#include "ui/Brand.h"
#include "ui/SymbolImage.h"

#include <QPainter>

#include <cmath>

IconTile::IconTile(const QString& symbol, const QColor& tint, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_tint(tint)
    , m_size(size)
{
    setFixedSize(sizeHint());
}

QSize IconTile::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn at the exact size, not the widget's: a size of 26.5 gives a 27 pixel widget with the
    // tile on 26.5 of it.
    const QRectF tile(0, 0, m_size, m_size);
    Brand::fillRounded(painter, tile, cornerRadius(m_size), m_tint);
    SymbolImage::paint(painter, tile, m_symbol, symbolSize(m_size), QColor::fromRgbF(0, 0, 0, 0.78f));
    Brand::strokeInside(painter, tile, cornerRadius(m_size), QColor::fromRgbF(0, 0, 0, 0.6f), 1);
}
