#pragma once

#include "platform/OwnWindows.h"

// The program's own windows on the X display Qt uses: activation through the window manager
// (_NET_ACTIVE_WINDOW with the pager's source) and presence on every desktop (_NET_WM_DESKTOP
// and the sticky state, asked for once the window is mapped). Nothing happens when Qt does not
// run on xcb.
class X11OwnWindows final : public OwnWindows {
public:
    void activate(quintptr window) override;
    std::optional<bool> isActive(quintptr window) override;
    void showOnAllDesktops(quintptr window, const std::function<void()>& show) override;
    void keepOffTaskbar(quintptr window) override;
    bool compositing() override;
};
