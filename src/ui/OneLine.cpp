/*
 * Draws one line of text with an optional emoji before it. Painting and shownText() both subtract
 * symbolWidth() from the width, so the text is shortened to the very room it is drawn in. Setters
 * that alter the wanted size also call updateGeometry(); the others only repaint.
 */
#include "ui/OneLine.h"

#include "ui/Brand.h"
#include "ui/Widgets.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

OneLine::OneLine(std::optional<QString> symbol, QString text, QFont font, QPalette::ColorRole role, QWidget* parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_text(std::move(text))
    , m_font(std::move(font))
    , m_role(role)
{
    // Ignored lets a layout make the line narrower than its hint, so a long name cannot widen the
    // window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(QFontMetricsF(m_font).height())));
}

void OneLine::setText(std::optional<QString> symbol, QString text)
{
    if (symbol == m_symbol && text == m_text)
        return;
    m_symbol = std::move(symbol);
    m_text = std::move(text);
    updateGeometry();
    update();
}

void OneLine::setLineFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    setFixedHeight(int(std::ceil(QFontMetricsF(m_font).height())));
    updateGeometry();
    update();
}

void OneLine::setElideMode(Qt::TextElideMode mode)
{
    if (mode == m_elide)
        return;
    m_elide = mode;
    update();
}

// Functions cannot be compared, so this repaints without the check for an unchanged value.
void OneLine::setFitting(Fitting fitting)
{
    m_fitting = std::move(fitting);
    update();
}

QSize OneLine::sizeHint() const
{
    return {int(std::ceil(symbolWidth() + QFontMetricsF(m_font).horizontalAdvance(m_text))), height()};
}

void OneLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(palette().color(m_role));
    QRectF area(rect());
    if (m_symbol) {
        painter.setFont(Brand::emojiFont(m_font.pixelSize()));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, *m_symbol);
        // The clamp stops the text area from turning negative when the symbol alone fills the
        // line.
        area.setLeft(std::min(area.right(), area.left() + symbolWidth()));
    }
    painter.setFont(m_font);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

// At width 100 with a symbol width of 20, the text gets 80 pixels.
QString OneLine::shownText() const
{
    const qreal room = std::max<qreal>(0, width() - symbolWidth());
    const QFontMetricsF metrics(m_font);
    return Widgets::elided(m_fitting ? m_fitting(metrics, room) : m_text, metrics, room, m_elide);
}

// The line font must be sized in pixels when there is a symbol, since pixelSize() is -1 for a font
// set in points.
qreal OneLine::symbolWidth() const
{
    if (!m_symbol)
        return 0;
    return QFontMetricsF(Brand::emojiFont(m_font.pixelSize())).horizontalAdvance(*m_symbol)
         + QFontMetricsF(m_font).horizontalAdvance(QLatin1Char(' '));
}
