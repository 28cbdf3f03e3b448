#pragma once

#include <QtGlobal>

#include <functional>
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
    // Shows `window` through `show` (the toolkit's showing, which maps it) on the virtual
    // desktop the user is on, then keeps it on every desktop. Call it for every showing: the
    // window manager forgets the window while it is hidden. Without a window manager to ask,
    // it only shows.
    virtual void showOnAllDesktops(quintptr window, const std::function<void()>& show) = 0;
    // Keeps `window` out of taskbars and pagers (the program is a tray utility); call before
    // every showing, as the window manager drops the states of a window it no longer shows.
    virtual void keepOffTaskbar(quintptr window) = 0;
    // Whether the desktop composites windows, so that translucent windows show what lies
    // behind them and rounded corners come out clean.
    virtual bool compositing() = 0;
};
