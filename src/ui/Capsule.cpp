/*
 * Paints one line of text centred on a rounded face that is sized from the font's metrics. A
 * changed text goes through setText, which makes the layout ask for sizeHint again and then
 * repaints.
 */
#include "ui/Capsule.h"

#include "ui/Brand.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

Capsule::Capsule(const QFont& font, QMargins padding, Ink ink, QWidget* parent)
    : QWidget(parent)
    , m_padding(padding)
    , m_ink(ink)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Capsule::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize Capsule::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up so that a fraction of a pixel is not cut off: an advance of 20.3 with 6 on each
    // side gives 21 + 12 = 33.
    return {int(std::ceil(metrics.horizontalAdvance(m_text))) + m_padding.left() + m_padding.right(),
            int(std::ceil(metrics.height())) + m_padding.top() + m_padding.bottom()};
}

void Capsule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette colours = palette();
    const QRectF face(rect());
    // Half the height as the radius turns the ends into half circles.
    Brand::fillRounded(painter, face, face.height() / 2, Brand::badge(colours));
    painter.setFont(font());
    painter.setPen(m_ink == Ink::onLavender ? Brand::onLavender(colours) : Brand::ink(colours));
    painter.drawText(face.marginsRemoved(QMarginsF(m_padding)), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
