/*
 * Paints an on/off switch and leaves clicks, keys and the checked state to QAbstractButton.
 * paintEvent() reads that state afresh at each repaint, so the look has no state of its own.
 */
#include "settings/FormSwitch.h"

#include "ui/Brand.h"

#include <QPainter>

FormSwitch::FormSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus); // a click does not leave a focus ring behind
}

void FormSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette colours = palette();
    // Half a pixel in on each side makes the track 33 by 19 and keeps its smoothed edge inside the
    // widget.
    const QRectF track(0.5, 0.5, trackWidth - 1, trackHeight - 1);
    const qreal radius = track.height() / 2;
    const QColor on = Brand::purple();
    QColor face = isChecked() ? on : Brand::primary(colours, 0.22);
    if (!isEnabled())
        face = Brand::withOpacity(face, 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawRoundedRect(track, radius, radius);
    if (hasFocus()) {
        painter.setPen(QPen(Brand::withOpacity(on, 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-0.25, -0.25, 0.25, 0.25), radius, radius);
    }

    // With a track height of 19 the knob is 15 wide and stays 2 from the track's edge: x is 2.5
    // when off and 16.5 when on.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    const QRectF knobRect(x, track.top() + 2, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.18f));
    painter.drawEllipse(knobRect.translated(0, 0.75));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
}
