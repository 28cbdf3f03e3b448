/*
 * Paints a push button as bare link-coloured text, darker while pressed and ringed while focused,
 * in a size measured from the same font.
 */
#include "ui/LinkButton.h"

#include "ui/Brand.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// The ring covers 2 of these pixels, which leaves 1 between it and the text.
constexpr qreal ringPadding = 3;

} // namespace

LinkButton::LinkButton(const QString& text, const QFont& font, QWidget* parent)
    : QPushButton(text, parent)
{
    setFont(font);
    setFlat(true);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up so that no fraction of the text is cut: 41.2 + 6 becomes 48.
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 2 * ringPadding)),
            int(std::ceil(metrics.height() + 2 * ringPadding))};
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = palette().color(QPalette::Link);
    if (isDown())
        color = color.darker(130);
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        QPen ring(Brand::withOpacity(Brand::purple(), 0.8), 2);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // The 2 pixel pen is centred on the path, so an inset of 1 keeps the whole ring inside the
        // widget.
        painter.drawPath(Brand::roundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4));
    }
}
