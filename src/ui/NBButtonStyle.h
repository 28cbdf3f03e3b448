#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// The look of the program's action buttons: a label in bold monospaced type on a flat face
// with an ink border and a hard shadow. Pressing moves face, border and label onto the
// shadow, which then no longer shows; the button's frame does not move.
struct NBButtonStyle {
    // An invalid colour follows the appearance: the card colour for the face, the ink for
    // the label (the secondary buttons).
    QColor fill; // the face
    QColor ink;  // the label

    static constexpr qreal radius = 8;
    static constexpr qreal border = 2;
    static constexpr qreal shadow = 3;
    static constexpr qreal verticalPadding = 9;

    static QFont font();
    // The smallest size that shows `text`: label height plus padding and the shadow's room.
    static QSize sizeHint(const QString& text);
    // The face's rectangle inside a button of `bounds`, pressed or not.
    static QRectF faceRect(const QRectF& bounds, bool pressed);
    void paint(QPainter& painter, const QRectF& bounds, const QString& text, bool pressed,
               const QPalette& palette) const;
};
