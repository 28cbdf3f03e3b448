/*
 * Shows a content widget in a bordered popup beside an anchor rectangle. setContent() puts the
 * widget into the layout, which ties the window to the content's size; showAt() settles that size,
 * has position() work out the corner from it, and only then shows the window and moves the focus
 * into it. Hiding in whatever way passes through hideEvent(), which sends closed().
 */
#include "ui/StatusPopover.h"

#include "ui/Brand.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

StatusPopover::StatusPopover(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    // The click on the tray icon that closes the popover must not reach the icon again.
    setAttribute(Qt::WA_NoMouseReplay);
    // Closing the popover must not end the program when no other window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(borderWidth, borderWidth, borderWidth, borderWidth);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

StatusPopover::~StatusPopover() = default;

void StatusPopover::setContent(std::unique_ptr<QWidget> content)
{
    // The pointer turns null by itself if the old content was destroyed elsewhere, and deleting
    // null does nothing. Passing null as the new content just empties the popover.
    delete m_content.data();
    m_content = content.release();
    if (m_content) {
        m_content->setParent(this);
        layout()->addWidget(m_content);
    }
}

void StatusPopover::showAt(const QRect& anchor)
{
    QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Sizes are settled before the move, since position() works from the final size.
    if (m_content)
        m_content->adjustSize();
    adjustSize();
    const QRect area = screen ? screen->availableGeometry() : QRect(anchor.topLeft(), size());
    move(position(anchor, size(), area));
    show();
    raise();
    activateWindow();
    if (m_content)
        m_content->setFocus(Qt::PopupFocusReason);
}

// A 300 × 400 popover for a 24 × 24 anchor at (1800, 0) in a 1920 × 1080 area gets y = 23 + 1 + 6
// = 30 and x = 1823 + 1 - 300 = 1524. The + 1 is needed because QRect's right() and bottom() name
// the last pixel inside.
QPoint StatusPopover::position(const QRect& anchor, const QSize& size, const QRect& area)
{
    const QRect inner = area.adjusted(screenMargin, screenMargin, -screenMargin, -screenMargin);
    int y = anchor.bottom() + 1 + anchorGap;
    if (y + size.height() > inner.bottom() + 1) {
        // No room below: a tray at the bottom of the screen, so the popover stands above it.
        const int above = anchor.top() - anchorGap - size.height();
        y = above >= inner.top() ? above : inner.bottom() + 1 - size.height();
    }
    int x = anchor.right() + 1 - size.width();
    // The inner max keeps the upper bound from falling below the lower one when the popover is
    // wider than the area, which std::clamp does not allow.
    x = std::clamp(x, inner.left(), std::max(inner.left(), inner.right() + 1 - size.width()));
    // A popover taller than the area keeps its top in view and runs over at the bottom.
    y = std::max(y, inner.top());
    return {x, y};
}

void StatusPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Q_EMIT closed();
}

void StatusPopover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StatusPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // A pen is centred on its line, so moving the rectangle in by half its width keeps the whole
    // border inside the widget.
    const qreal half = borderWidth / 2.0;
    painter.setPen(QPen(Brand::ink(palette()), borderWidth));
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}
