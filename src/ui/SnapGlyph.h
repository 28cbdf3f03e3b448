#pragma once

#include "modes/SnapAction.h"

#include <QWidget>

// The glyph of a snap action: only its target area, in the accent colour, inside a 3-pixel
// inset of whatever box the caller draws around it.
class SnapGlyph : public QWidget {
public:
    explicit SnapGlyph(SnapAction action, QWidget* parent = nullptr);

    // The target's rectangle in a box of `size`; at least 2 × 2 however small the box.
    static QRectF targetRect(SnapAction action, const QSizeF& size);

    QSize sizeHint() const override { return {60, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SnapAction m_action;
};
