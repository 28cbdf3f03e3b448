#pragma once

#include "modes/LayoutTemplate.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

// A ready-made mode's miniature: its template's slots for `count` windows on a faint rounded
// background with a thin border, the first slot in the accent colour and the others paler.
// It fills the size it is given.
class RecipeThumbnail : public QWidget {
public:
    RecipeThumbnail(LayoutTemplate layout, int count, QWidget* parent = nullptr);

    // The tiles in a thumbnail of `size`: each slot less a 1-point margin on every side, but
    // never narrower or lower than 2 points. `count` below 1 counts as 1.
    static QList<QRectF> tileRects(LayoutTemplate layout, int count, const QSizeF& size);

    LayoutTemplate layout() const { return m_layout; }
    int count() const { return m_count; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LayoutTemplate m_layout;
    int m_count;
};
