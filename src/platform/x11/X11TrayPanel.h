#pragma once

#include "platform/x11/X11Connection.h"

#include <QColor>
#include <QRect>

#include <optional>

// The colour of the panel around a tray icon, read from the tray's own pixels. The icon's
// window is found at its place from the root down; of the windows it is embedded in, up to the
// tray's top-level window (never a window manager's frame), the nearest one larger than the
// icon is read in a band around the icon's place. Whichever colour more than half of that band's
// pixels have is the panel's.
namespace X11TrayPanel {

// Nothing when no viewable window covers exactly `iconPlace` (root coordinates), that window is
// not embedded in another (a top-level window of its own), none it is embedded in is larger,
// the pixels cannot be read (a window gone meanwhile, a pixel layout other than 32 bits a
// pixel) or no one colour covers more than half of them. Every wait ends by `deadline`. Round trips on
// `connection`: they may read events off its socket.
std::optional<QColor> colorAround(const X11Connection& connection, const QRect& iconPlace,
                                  X11Connection::Clock::time_point deadline);

} // namespace X11TrayPanel
