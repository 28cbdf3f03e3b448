#pragma once

#include <QtGlobal>

#include <optional>

// The program's own windows on the X display Qt uses: activation through the window manager
// (_NET_ACTIVE_WINDOW with the pager's source) and presence on every desktop (_NET_WM_DESKTOP).
// Nothing happens when Qt does not run on xcb.
class X11OwnWindows {
public:
    static void activate(quintptr window);
    static std::optional<bool> isActive(quintptr window);
    static void showOnAllDesktops(quintptr window);
    static void keepOffTaskbar(quintptr window);
};
