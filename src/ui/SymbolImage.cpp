/*
 * Shows a symbol as a theme icon or as emoji text. Measuring and painting both choose by
 * isSymbolName(), so the size asked for matches what is drawn. paintEvent() hands the widget's
 * state to the static paint(), which keeps none of its own.
 */
#include "ui/SymbolImage.h"

#include "ui/Brand.h"
#include "ui/SymbolIcons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

SymbolImage::SymbolImage(const QString& symbol, qreal pixelSize, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_pixelSize(pixelSize)
    , m_color(std::move(color))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// An empty `color` drops the colour held so far and goes back to the palette's secondary one; the
// overload without a colour keeps it.
void SymbolImage::setSymbol(const QString& symbol, std::optional<QColor> color)
{
    m_symbol = symbol;
    m_color = std::move(color);
    // Another symbol can have another width, above all when an emoji replaces an icon, so the
    // layout must ask for the size again.
    updateGeometry();
    update();
}

void SymbolImage::setSymbol(const QString& symbol)
{
    if (symbol != m_symbol)
        setSymbol(symbol, m_color);
}

QSize SymbolImage::sizeHint() const
{
    if (SymbolIcons::isSymbolName(m_symbol)) {
        const int side = int(std::ceil(m_pixelSize));
        return {side, side};
    }
    const QFontMetricsF metrics(Brand::emojiFont(m_pixelSize));
    return {int(std::ceil(metrics.horizontalAdvance(m_symbol))), int(std::ceil(metrics.height()))};
}

void SymbolImage::paint(QPainter& painter, const QRectF& rect, const QString& symbol, qreal pixelSize,
                        const QColor& color)
{
    if (SymbolIcons::isSymbolName(symbol)) {
        const int side = qMax(1, qRound(pixelSize));
        const QPixmap picture = SymbolIcons::picture(symbol, side, color, painter.device()->devicePixelRatioF());
        // Centres on the rounded side: 14 in a rectangle 20 wide starts 10 - 7 = 3 from its left
        // edge.
        const QRectF target(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0, side, side);
        painter.drawPixmap(target.topLeft(), picture);
        return;
    }
    // The painter may belong to a caller, so its font and pen are put back afterwards.
    painter.save();
    painter.setFont(Brand::emojiFont(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, symbol);
    painter.restore();
}

void SymbolImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The palette is read at each paint, so a symbol without its own colour follows a change of
    // appearance.
    paint(painter, QRectF(rect()), m_symbol, m_pixelSize, m_color.value_or(Brand::secondary(palette())));
}
