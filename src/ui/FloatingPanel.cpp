/*
 * Creates bare top-level panels owned by the caller and cuts them to a card's outline where no
 * compositor blends their corners.
 */
#include "ui/FloatingPanel.h"

#include <QPolygon>
#include <QRegion>
#include <QWidget>

namespace FloatingPanel {

std::unique_ptr<QWidget> create(const QString& objectName, Qt::WindowFlags flags)
{
    auto panel =
        std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | flags);
    panel->setObjectName(objectName);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    return panel;
}

void fitShape(QWidget& panel, bool compositing, QPainterPath (*shape)(const QSize&))
{
    if (compositing) {
        panel.clearMask();
        return;
    }
    // A region is made of whole pixels, so the curves are flattened and their points rounded to
    // integers first.
    const QPolygon outline = shape(panel.size()).toFillPolygon().toPolygon();
    panel.setMask(QRegion(outline));
}

} // namespace FloatingPanel
