/*
 * Draws saved windows as small rounded rectangles, scaled from the screens' area into the room
 * offered. The widget's own paintEvent() goes through the static paint(), which takes its frame
 * from fitted() and each window's place in it from windowRect(). The area is asked of m_bounds at
 * every drawing, so a changed area shows at the next repaint.
 */
#include "ui/LayoutThumbnail.h"

#include "ui/Brand.h"
#include "ui/ScreenSpace.h"

#include <QPainter>

LayoutThumbnail::LayoutThumbnail(QList<WindowSnapshot> windows, bool highlighted, QWidget* parent,
                                 std::function<QRectF()> bounds)
    : QWidget(parent)
    , m_windows(std::move(windows))
    , m_highlighted(highlighted)
    , m_bounds(bounds ? std::move(bounds) : std::function<QRectF()>([] { return ScreenSpace::bounds(ScreenList()); }))
{
}

QRectF LayoutThumbnail::fitted(const QSizeF& offered, const QRectF& area)
{
    // Guards the divisions below; paint() takes the empty result as nothing to draw.
    if (area.width() <= 0 || area.height() <= 0 || offered.isEmpty())
        return {};
    // The tighter side decides: 1920 × 1080 offered 64 × 40 is scaled by 1/30 to 64 × 36, with 2
    // left free above and below.
    const qreal scale = qMin(offered.width() / area.width(), offered.height() / area.height());
    const QSizeF size(area.width() * scale, area.height() * scale);
    return {(offered.width() - size.width()) / 2, (offered.height() - size.height()) / 2, size.width(),
            size.height()};
}

QRectF LayoutThumbnail::windowRect(const WindowSnapshot& window, const QSizeF& thumbnail, const QRectF& area)
{
    // `area` must not be empty here; paint() has made sure of that through fitted().
    const qreal sx = thumbnail.width() / area.width();
    const qreal sy = thumbnail.height() / area.height();
    return {sx * (window.x - area.x()), sy * (window.y - area.y()), qMax<qreal>(3, window.width * sx),
            qMax<qreal>(3, window.height * sy)};
}

void LayoutThumbnail::setWindows(QList<WindowSnapshot> windows)
{
    if (windows == m_windows)
        return;
    m_windows = std::move(windows);
    update();
}

void LayoutThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_windows, m_highlighted, m_bounds(), palette());
}

void LayoutThumbnail::paint(QPainter& painter, const QRectF& rect, const QList<WindowSnapshot>& windows,
                            bool highlighted, const QRectF& area, const QPalette& colours)
{
    const QRectF frame = fitted(rect.size(), area);
    if (frame.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft() + frame.topLeft());
    const QRectF local(QPointF(0, 0), frame.size());
    const QPainterPath outline = Brand::roundedRect(local, 3);

    // The inner save confines the clip to the windows, so the border afterwards is drawn
    // unclipped.
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(local, Brand::primary(colours, 0.06));
    const QColor face = highlighted ? Brand::purple() : Brand::primary(colours, 0.32);
    // An edge in the window background's colour keeps overlapping windows apart.
    const QColor separator = colours.color(QPalette::Window);
    for (const WindowSnapshot& window : windows) {
        const QRectF windowFrame = windowRect(window, frame.size(), area);
        Brand::fillRounded(painter, windowFrame, 1.5, face);
        Brand::strokeInside(painter, windowFrame, 1.5, separator, 0.75);
    }
    painter.restore();
    Brand::strokeInside(painter, local, 3, Brand::primary(colours, 0.15), 0.5);
    painter.restore();
}
