#pragma once

#include <QColor>
#include <QPalette>
#include <QRectF>
#include <QSize>

class QPainter;
class QWidget;

// The card look: a flat face, an ink border inside the face and a hard, unblurred ink shadow
// offset down and to the right. The shadow gets room of its own: a card is `shadow` wider and
// taller than its content, so neighbours never overlap it.
struct NBCard {
    QColor fill;
    qreal radius;
    qreal shadow;    // offset of the shadow to the right and downwards, and the room kept for it
    qreal lineWidth; // border width, drawn inside the face

    // The card's size around content of `content` size.
    QSize outerSize(const QSize& content) const;
    // The layers behind the content (shadow, then face) for content occupying `content`.
    void paintBehind(QPainter& painter, const QRectF& content, const QPalette& palette) const;
    // The layer in front of the content: the border.
    void paintFront(QPainter& painter, const QRectF& content, const QPalette& palette) const;

    // Wraps `content` in a card (NBCardFrame); the frame becomes the content's parent.
    QWidget* wrap(QWidget* content, QWidget* parent = nullptr) const;
};
