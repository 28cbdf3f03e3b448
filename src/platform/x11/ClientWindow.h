#pragma once

#include <QString>
#include <QtGlobal>

#include <xcb/xcb.h>

// What the desktop layer knows about one managed top-level client window: who it belongs to
// and what kind it is. None of it changes during a window's life in practice, so it is read
// once per window; changing state (minimised, hidden) is read separately when needed.
struct ClientWindow {
    xcb_window_t id = XCB_WINDOW_NONE;
    qint64 pid = 0;          // _NET_WM_PID, or the pid of another window of the same X client; 0 when unknown
    bool ownProcess = false; // one of this program's windows
    QString identity;        // desktop-entry ID (or bare class) of its application
    QString name;            // the application's display name
    bool standard = false;   // normal type (or none) and not transient
};
