#pragma once

#include <QtGlobal>

#include <optional>

// Requests about the program's own top-level windows that the toolkit does not make itself,
// and whether the desktop composites them. Main thread (they go through the display connection
// Qt uses). A platform that cannot make a request does nothing.
class OwnWindows {
public:
    virtual ~OwnWindows() = default;

    // Asks the window manager to make `window` (a mapped window of ours, by its native id)
    // the active one as a pager would, which focus-stealing prevention lets through even when
    // the program has had no input of late (a global hot key is grabbed elsewhere).
    virtual void activate(quintptr window) = 0;
    // Whether the window manager names `window` as the active window; nothing when that
    // cannot be known (no window manager, another platform).
    virtual std::optional<bool> isActive(quintptr window) = 0;
    // Keeps `window` on every virtual desktop; call before it is first shown.
    virtual void showOnAllDesktops(quintptr window) = 0;
    // Keeps `window` out of taskbars and pagers (the program is a tray utility); call before
    // it is first shown.
    virtual void keepOffTaskbar(quintptr window) = 0;
    // Whether the desktop composites windows, so that translucent windows show what lies
    // behind them and rounded corners come out clean.
    virtual bool compositing() = 0;
};
