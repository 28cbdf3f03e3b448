/*
 * Works out the buttons' font, size and face position, and paints them. Measuring and drawing
 * share font(), and both face and shadow derive from faceRect(), so a pressed face lands exactly
 * on its shadow.
 */
#include "ui/NBButtonStyle.h"

#include "ui/Brand.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

QFont NBButtonStyle::font()
{
    QFont result = Brand::font(13, QFont::Bold, Brand::Design::monospaced);
    result.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return result;
}

// Rounds up so that fractional text is not cut: an advance of 50.2 gives 53.2 with the shadow,
// hence 54. No side padding is included.
QSize NBButtonStyle::sizeHint(const QString& text)
{
    const QFontMetricsF metrics(font());
    const qreal width = metrics.horizontalAdvance(text) + shadow;
    const qreal height = metrics.height() + 2 * verticalPadding + shadow;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

// Bounds of 100 by 40 give a face of 97 by 37, at (0, 0) or, pressed, at (3, 3).
QRectF NBButtonStyle::faceRect(const QRectF& bounds, bool pressed)
{
    const QRectF face = bounds.adjusted(0, 0, -shadow, -shadow);
    return pressed ? face.translated(shadow, shadow) : face;
}

void NBButtonStyle::paint(QPainter& painter, const QRectF& bounds, const QString& text, bool pressed,
                          const QPalette& palette) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor inkColour = Brand::ink(palette);
    // The shadow stays in place; a pressed face lies on it and hides it.
    Brand::fillRounded(painter, faceRect(bounds, false).translated(shadow, shadow), radius, inkColour);
    const QRectF face = faceRect(bounds, pressed);
    Brand::fillRounded(painter, face, radius, fill.isValid() ? fill : Brand::card(palette));
    Brand::strokeInside(painter, face, radius, inkColour, border);
    painter.setFont(font());
    painter.setPen(ink.isValid() ? ink : inkColour);
    painter.drawText(face, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}
