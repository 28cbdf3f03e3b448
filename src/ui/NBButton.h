#pragma once

#include "ui/NBButtonStyle.h"

#include <QPushButton>

// A push button drawn in NBButtonStyle. It spans the full width offered; the whole frame,
// shadow room included, takes clicks.
class NBButton : public QPushButton {
public:
    NBButton(const QString& text, const NBButtonStyle& style, QWidget* parent = nullptr);

    const NBButtonStyle& buttonStyle() const { return m_style; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    NBButtonStyle m_style;
};
