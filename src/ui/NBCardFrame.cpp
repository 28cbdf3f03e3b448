/*
 * Stacks a card from three layers: the frame paints shadow and face, the content widget lies on
 * them, and a sibling overlay paints the border. The layout margins and contentRect() use the same
 * rounded shadow room, which keeps the layers aligned.
 */
#include "ui/NBCardFrame.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Draws the card's border above the content, which would otherwise cover it.
class BorderLayer final : public QWidget {
public:
    BorderLayer(const NBCard& card, QWidget* parent)
        : QWidget(parent)
        , m_card(card)
    {
        // The overlay covers the whole content, so without this it would swallow the clicks meant
        // for it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_card.paintFront(painter, QRectF(rect()), palette());
    }

private:
    NBCard m_card;
};

} // namespace

NBCardFrame::NBCardFrame(const NBCard& card, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_card(card)
    , m_content(content)
{
    const int room = int(std::ceil(qMax<qreal>(0, card.shadow)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, room, room);
    layout->setSpacing(0);
    layout->addWidget(content);
    m_border = new BorderLayer(card, this);
    m_border->raise();
}

// The border layer keeps its own copy of the card with the old fill, which does no harm because
// paintFront() never reads the fill.
void NBCardFrame::setFill(const QColor& fill)
{
    m_card.fill = fill;
    update();
}

QRect NBCardFrame::contentRect() const
{
    const int room = int(std::ceil(qMax<qreal>(0, m_card.shadow)));
    return rect().adjusted(0, 0, -room, -room);
}

void NBCardFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_card.paintBehind(painter, QRectF(contentRect()), palette());
}

void NBCardFrame::resizeEvent(QResizeEvent* event)
{
    // The border is outside the layout, so it has to be placed by hand on each resize.
    QWidget::resizeEvent(event);
    m_border->setGeometry(contentRect());
    m_border->raise();
}
