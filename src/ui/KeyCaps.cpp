/*
 * Splits a key text into signs, measures each one and paints it on a cap of its own. The geometry
 * comes from capRects: sizeHint takes its width from there and paintEvent its faces. Both capRects
 * and paintEvent call KeyHint::signs with the same text and font, so the rectangle and the sign at
 * one index belong together.
 */
#include "ui/KeyCaps.h"

#include "core/ShortcutModifier.h"
#include "ui/Brand.h"
#include "ui/KeyHint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QFont capFont()
{
    return Brand::font(11, QFont::DemiBold, Brand::Design::rounded);
}

} // namespace

KeyCaps::KeyCaps(const QString& keys, QWidget* parent)
    : QWidget(parent)
    , m_caps(caps(keys))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(keys);
}

void KeyCaps::setKeys(const QString& keys)
{
    // The accessible name holds the whole text as last given, so it serves as the record to
    // compare with.
    if (keys == accessibleName())
        return;
    m_caps = caps(keys);
    setAccessibleName(keys);
    updateGeometry();
    update();
}

QStringList KeyCaps::caps(const QString& keys)
{
    return ShortcutModifier::signs(keys);
}

QList<QRectF> KeyCaps::capRects() const
{
    const QFontMetricsF metrics(capFont());
    const qreal height = metrics.height() + 4;
    QList<QRectF> rects;
    qreal x = 0;
    for (const KeyHint::Sign& sign : KeyHint::signs(m_caps.join(QString()), capFont())) {
        // Narrow signs share a least width: a sign 9 wide gets 12 + 8 = 20 and one 15 wide gets
        // 23. Side by side they span 0 to 20 and 23 to 46.
        const qreal width = qMax<qreal>(12, sign.width) + 8;
        rects.append(QRectF(x, 0, width, height));
        x += width + spacing;
    }
    return rects;
}

QSize KeyCaps::sizeHint() const
{
    const QList<QRectF> rects = capRects();
    const qreal height = QFontMetricsF(capFont()).height() + 4;
    // The last cap's right edge leaves out the spacing added after it. With no caps the width is
    // 0, but the height stays.
    const qreal width = rects.isEmpty() ? 0 : rects.last().right();
    return {int(std::ceil(width)), int(std::ceil(height + edge))};
}

void KeyCaps::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(capFont());
    const QPalette colours = palette();
    const QList<QRectF> rects = capRects();
    const QList<KeyHint::Sign> signs = KeyHint::signs(m_caps.join(QString()), capFont());
    for (qsizetype i = 0; i < rects.size() && i < signs.size(); ++i) {
        // On whole pixels, so that every edge of the outline reads as strongly as the next.
        const QRectF cap = Brand::onPixelGrid(painter, rects[i]);
        // The lower edge shows below the face only: under the faint face it would darken it,
        // and the outline would no longer stand out from the face.
        painter.fillPath(Brand::roundedRect(cap.translated(0, edge), 4).subtracted(Brand::roundedRect(cap, 4)),
                         Brand::primary(colours, 0.22));
        Brand::fillRounded(painter, cap, 4, Brand::primary(colours, 0.05));
        Brand::strokeInside(painter, cap, 4, Brand::keyCapOutline(colours), Brand::onWholePixels(painter, 1));
        // Needed for drawn signs as well as letters, since drawCentred fills their shapes in the
        // pen's colour.
        painter.setPen(Brand::ink(colours));
        KeyHint::drawCentred(painter, signs[i], cap);
    }
}
