#pragma once

#include <QPushButton>

// A button drawn as a link: its text alone, in the link colour, with the pointing hand over
// it and a focus ring while it has the keyboard. It never takes Return over from the
// window's default button.
class LinkButton final : public QPushButton {
public:
    LinkButton(const QString& text, const QFont& font, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
