/*
 * Lays out a symbol and two labels in a row and paints the rounded card behind them. The outline
 * from shape serves both this painting and, through HUD, the panel's mask, so the two agree.
 */
#include "ui/HUDContent.h"

#include "ui/Brand.h"
#include "ui/KeyHint.h"
#include "ui/SymbolImage.h"
#include "ui/VisualEffect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

HUDContent::HUDContent(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(12);
    // Holds the widget at the layout's own size hint, so the size HUD reads after adjustSize is
    // what the texts need.
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->addWidget(new SymbolImage(QStringLiteral("rectangle.3.group.fill"), 22, Brand::purple(), this),
                   0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(KeyHint::textLabel(title, Brand::headline(), {}, this));
    column->addWidget(KeyHint::textLabel(subtitle, Brand::subheadline(), {.secondary = true}, this));
    row->addLayout(column);
    // Comes after addLayout, since a layout can only align an item it already holds.
    row->setAlignment(column, Qt::AlignVCenter);
}

QPainterPath HUDContent::shape(const QSize& size)
{
    return Brand::roundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius);
}

void HUDContent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    VisualEffect::paint(painter, shape(size()), VisualEffect::Material::hudWindow, palette());
    Brand::strokeInside(painter, QRectF(rect()), radius, Brand::primary(palette(), 0.10), 0.5);
}
