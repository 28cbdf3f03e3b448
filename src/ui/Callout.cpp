#include "ui/Callout.h"

#include "ui/Brand.h"
#include "ui/SymbolImage.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

Callout::Callout(const QString& text, const QString& symbol, const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    row->addWidget(new SymbolImage(symbol, 13, tint, this), 0, Qt::AlignTop);
    row->addWidget(Widgets::plainLabel(text, Brand::callout(), {.wraps = true}, this), 1, Qt::AlignTop);
}

void Callout::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face(rect());
    Brand::fillRounded(painter, face, 8, Brand::withOpacity(m_tint, 0.12));
    Brand::strokeInside(painter, face, 8, Brand::withOpacity(m_tint, 0.45), 1);
}
