#pragma once

#include <QString>
#include <QtGlobal>

#include <xcb/xcb.h>

// What the desktop layer reads about one managed top-level client window in one pass.
struct ClientWindow {
    xcb_window_t id = XCB_WINDOW_NONE;
    qint64 pid = 0;           // _NET_WM_PID, or the pid of another window of the same X client; 0 when unknown
    bool ownProcess = false;  // one of this program's windows
    QString identity;         // desktop-entry ID (or bare class) of its application
    QString name;             // the application's display name
    bool standard = false;    // normal type (or none) and not transient
    bool minimized = false;   // _NET_WM_STATE_HIDDEN or ICCCM iconic
    quint32 hiddenMark = 0;   // Quorvant's hide mark; 0 when there is none
};
