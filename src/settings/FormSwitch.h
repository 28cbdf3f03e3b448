#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track, in the accent colour while on, with a round knob at the
// end it is switched to. A click flips it and reports the new state through clicked(bool);
// setChecked() shows a state without reporting it as the user's.
class FormSwitch : public QAbstractButton {
public:
    explicit FormSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {trackWidth, trackHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int trackWidth = 34;
    static constexpr int trackHeight = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
};
