#pragma once

#include <QtGlobal>

#include <optional>

// Requests about the program's own top-level windows that the toolkit does not make itself.
// Main thread (they go through the display connection Qt uses). On a platform other than X11
// they do nothing.
class OwnWindows {
public:
    // Asks the window manager to make `window` (a mapped window of ours, by its native id)
    // the active one as a pager would, which focus-stealing prevention lets through even when
    // the program has had no input of late (a global hot key is grabbed elsewhere).
    static void activate(quintptr window);
    // Whether the window manager names `window` as the active window; nothing when that
    // cannot be known (no window manager, another platform).
    static std::optional<bool> isActive(quintptr window);
    // Keeps `window` on every virtual desktop; call before it is first shown.
    static void showOnAllDesktops(quintptr window);
    // Keeps `window` out of taskbars and pagers (the program is a tray utility); call before
    // it is first shown.
    static void keepOffTaskbar(quintptr window);
};
