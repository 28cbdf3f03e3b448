#pragma once

// Whether a compositing manager runs on the display Qt shows its windows on: one owns the
// _NET_WM_CM_S<n> selection of a screen. False on any other platform (offscreen, Wayland).
// Translucent windows have clean rounded corners only with one; without it they need a mask.
class X11Compositing {
public:
    static bool isActive();
};
