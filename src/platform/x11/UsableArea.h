#pragma once

#include "platform/x11/X11Connection.h"

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

// Where windows may go on each monitor: the monitor without what panels and docks reserve.
//
// A window manager that publishes a work area (_NET_WORKAREA) has already worked it out, but
// as one rectangle for all monitors together; one that publishes none (i3) leaves it to the
// docks' struts. So the work area decides on a single monitor, and the struts of the docks
// shown decide wherever the work area is missing or spans several monitors.
namespace UsableArea {

// What the server says about reserved space.
struct Reservations {
    QSize root;                    // the root window's size
    std::optional<QRect> workArea; // the current desktop's; none when it is not published
    // Each shown dock's _NET_WM_STRUT_PARTIAL (12 values), or its _NET_WM_STRUT (4 values).
    QList<QList<uint32_t>> struts;
    // The windows the struts were read from, so that their changes can be watched.
    QList<xcb_window_t> docks;
};

// The usable area of each of `monitors` (X11 pixels), in their order. A strut counts on a
// monitor when the space it reserves overlaps it and its inner edge falls inside it; a monitor
// that struts would leave empty keeps its whole area.
QList<QRect> areas(const QList<QRect>& monitors, const Reservations& reservations);

// Reads the reservations: the work area, and the struts of the shown windows among the root's
// children and their children (window managers put docks in frames of their own). Three round
// trips, each request of a round pipelined. Nothing when the root cannot be read in time.
std::optional<Reservations> read(const X11Connection& connection, X11Connection::Clock::time_point deadline);

} // namespace UsableArea
