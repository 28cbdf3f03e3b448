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
    if (area.width() <= 0 || area.height() <= 0 || offered.isEmpty())
        return {};
    const qreal scale = qMin(offered.width() / area.width(), offered.height() / area.height());
    const QSizeF size(area.width() * scale, area.height() * scale);
    return {(offered.width() - size.width()) / 2, (offered.height() - size.height()) / 2, size.width(),
            size.height()};
}

QRectF LayoutThumbnail::windowRect(const WindowSnapshot& window, const QSizeF& thumbnail, const QRectF& area)
{
    const qreal sx = thumbnail.width() / area.width();
    const qreal sy = thumbnail.height() / area.height();
    return {sx * (window.x - area.x()), sy * (window.y - area.y()), qMax<qreal>(3, window.width * sx),
            qMax<qreal>(3, window.height * sy)};
}

void LayoutThumbnail::paintEvent(QPaintEvent*)
{
    const QRectF area = m_bounds();
    const QRectF frame = fitted(QSizeF(size()), area);
    if (frame.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette colours = palette();
    painter.translate(frame.topLeft());
    const QRectF local(QPointF(0, 0), frame.size());
    const QPainterPath outline = Brand::roundedRect(local, 3);

    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(local, Brand::primary(colours, 0.06));
    const QColor face = m_highlighted ? Brand::purple() : Brand::primary(colours, 0.32);
    const QColor separator = colours.color(QPalette::Window);
    for (const WindowSnapshot& window : m_windows) {
        const QRectF rect = windowRect(window, frame.size(), area);
        Brand::fillRounded(painter, rect, 1.5, face);
        Brand::strokeInside(painter, rect, 1.5, separator, 0.75);
    }
    painter.restore();
    Brand::strokeInside(painter, local, 3, Brand::primary(colours, 0.15), 0.5);
}
