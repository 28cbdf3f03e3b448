#pragma once

#include "modes/WindowSnapshot.h"

#include <QList>
#include <QPalette>
#include <QRectF>
#include <QWidget>

#include <functional>

class QPainter;

// A miniature of saved windows on the screens' area: the area as a faint rectangle of the
// screens' aspect ratio, each window a small rounded rectangle (accent-coloured when
// highlighted), later windows above earlier ones. Only rectangles: no icons, no titles.
class LayoutThumbnail : public QWidget {
public:
    // `bounds` gives the reference area at each drawing; the area of no screen by default.
    LayoutThumbnail(QList<WindowSnapshot> windows, bool highlighted, QWidget* parent = nullptr,
                    std::function<QRectF()> bounds = {});

    // The largest rectangle of the area's aspect ratio that fits `offered`, centred in it.
    static QRectF fitted(const QSizeF& offered, const QRectF& area);
    // A window's rectangle in a thumbnail of `thumbnail` size showing `area`; at least 3 × 3.
    static QRectF windowRect(const WindowSnapshot& window, const QSizeF& thumbnail, const QRectF& area);

    // Shows other windows, in place.
    void setWindows(QList<WindowSnapshot> windows);
    const QList<WindowSnapshot>& windows() const { return m_windows; }

    // Draws a thumbnail into `rect` (for views that paint themselves).
    static void paint(QPainter& painter, const QRectF& rect, const QList<WindowSnapshot>& windows, bool highlighted,
                      const QRectF& area, const QPalette& palette);

    QSize sizeHint() const override { return {64, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<WindowSnapshot> m_windows;
    bool m_highlighted;
    std::function<QRectF()> m_bounds;
};
