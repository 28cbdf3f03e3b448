#pragma once

#include <QAbstractButton>

#include <functional>

class QHBoxLayout;

// A full-width, borderless clickable row that tints itself while the pointer is over it. Its
// content is built by a function of the hover flag, again whenever the flag changes; the whole
// row, empty parts included, takes clicks.
class HoverRow : public QAbstractButton {
public:
    using Content = std::function<QWidget*(bool hovering)>;

    HoverRow(std::function<void()> action, Content content, QWidget* parent = nullptr);

    bool isHovering() const { return m_hovering; }
    // What the pointer does, for callers and tests that drive the row directly.
    void setHovering(bool hovering);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void rebuild();

    Content m_content;
    QHBoxLayout* m_layout;
    QWidget* m_current = nullptr;
    bool m_hovering = false;
};
