/*
 * A push button that takes font, size and painting from NBButtonStyle and leaves click handling
 * and the pressed state to QPushButton.
 */
#include "ui/NBButton.h"

#include <QPainter>

NBButton::NBButton(const QString& text, const NBButtonStyle& style, QWidget* parent)
    : QPushButton(parent)
    , m_style(style)
{
    setText(text);
    setFlat(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(NBButtonStyle::font());
}

QSize NBButton::sizeHint() const
{
    return NBButtonStyle::sizeHint(text());
}

QSize NBButton::minimumSizeHint() const
{
    return sizeHint();
}

void NBButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_style.paint(painter, QRectF(rect()), text(), isDown(), palette());
}

// The strip a pressed face leaves uncovered counts too, so a press there is not lost.
bool NBButton::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}
