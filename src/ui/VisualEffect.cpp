/*
 * Fills a shape with a slightly translucent window colour, for its own whole area or, through the
 * static paint(), for another view's painter.
 */
#include "ui/VisualEffect.h"

#include "ui/Brand.h"

#include <QPainter>

VisualEffect::VisualEffect(Material material, QWidget* parent)
    : QWidget(parent)
    , m_material(material)
{
    // Without this an opaque background would lie behind the 0.94 fill.
    setAttribute(Qt::WA_TranslucentBackground);
}

void VisualEffect::paint(QPainter& painter, const QPainterPath& shape, Material material, const QPalette& palette)
{
    switch (material) {
    case Material::hudWindow:
        painter.fillPath(shape, Brand::withOpacity(palette.color(QPalette::Window), 0.94));
        break;
    }
}

void VisualEffect::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterPath shape;
    shape.addRect(QRectF(rect()));
    paint(painter, shape, m_material, palette());
}
