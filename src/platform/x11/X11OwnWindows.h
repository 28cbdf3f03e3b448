#pragma once

#include "platform/OwnWindows.h"

// The program's own windows on the X display Qt uses: activation through the window manager
// (_NET_ACTIVE_WINDOW with the pager's source) and presence on every desktop (_NET_WM_DESKTOP).
// Nothing happens when Qt does not run on xcb.
class X11OwnWindows final : public OwnWindows {
public:
    void activate(quintptr window) override;
    std::optional<bool> isActive(quintptr window) override;
    void showOnAllDesktops(quintptr window) override;
    void keepOffTaskbar(quintptr window) override;
    bool compositing() override;
};
