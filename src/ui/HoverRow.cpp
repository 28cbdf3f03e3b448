#include "ui/HoverRow.h"

#include "ui/Brand.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>

HoverRow::HoverRow(std::function<void()> action, Content content, QWidget* parent)
    : QAbstractButton(parent)
    , m_content(std::move(content))
    , m_layout(new QHBoxLayout(this))
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    m_layout->setContentsMargins(8, 6, 8, 6);
    m_layout->setSpacing(0);
    m_layout->addStretch(1); // content aligned leading, the row as wide as offered
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    rebuild();
}

void HoverRow::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    rebuild();
    update();
}

QSize HoverRow::sizeHint() const
{
    return m_layout->sizeHint();
}

void HoverRow::rebuild()
{
    if (m_current) {
        m_layout->removeWidget(m_current);
        m_current->deleteLater();
        m_current = nullptr;
    }
    if (!m_content)
        return;
    m_current = m_content(m_hovering);
    if (!m_current)
        return;
    // Clicks land on the row, wherever the content lies.
    m_current->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Content that asks to expand (a line with a hint at its end) takes the row's full width;
    // other content keeps its own width at the leading edge.
    const bool fills = m_current->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    m_layout->insertWidget(0, m_current, fills ? 1 : 0, Qt::AlignVCenter);
    m_layout->setStretch(1, fills ? 0 : 1);
}

void HoverRow::paintEvent(QPaintEvent*)
{
    if (!m_hovering)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Brand::fillRounded(painter, QRectF(rect()), 6, Brand::primary(palette(), 0.08));
}

void HoverRow::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void HoverRow::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

bool HoverRow::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}
