#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

// The popover under the tray icon: a frameless popup that holds the popover's content and
// closes when the user clicks anywhere else. It is a popup, so it takes no taskbar entry and
// grabs the keyboard while it is shown.
//
// A click on the tray icon while the popover is shown closes it (the click outside) and is
// not handed on, so the same click does not open it again.
//
// Main thread only.
class StatusPopover : public QWidget {
    Q_OBJECT

public:
    // Distance between the anchor (the tray icon, or the cursor) and the popover.
    static constexpr int anchorGap = 6;
    // Distance kept from the edges of the usable screen area.
    static constexpr int screenMargin = 4;
    // The ink border that sets the popover off from the windows under it.
    static constexpr int borderWidth = 2;

    explicit StatusPopover(QWidget* parent = nullptr);
    ~StatusPopover() override;

    // Takes ownership of the content, which decides the popover's size.
    void setContent(std::unique_ptr<QWidget> content);
    QWidget* content() const { return m_content; }

    // Shows the popover next to `anchor` (global coordinates) on the screen that holds it:
    // below it when there is room (a tray at the top), else above it (a tray at the bottom),
    // aligned with the anchor's right edge and kept inside the usable area.
    void showAt(const QRect& anchor);
    // Whether the popover is shown now.
    bool isShown() const { return isVisible(); }

    // Where a popover of `size` stands for `anchor` within `area` (the usable screen area).
    static QPoint position(const QRect& anchor, const QSize& size, const QRect& area);

Q_SIGNALS:
    // Sent each time the popover closes, however it was closed.
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_content;
};
