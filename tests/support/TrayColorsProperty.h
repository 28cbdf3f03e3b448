#pragma once

// The icon colours a system tray publishes on its selection owner window, set as a tray sets
// them, for the tests that play the tray or speak for one.

#include <QColor>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace TrayColorsProperty {

inline xcb_atom_t intern(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* answer = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = answer ? answer->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(answer);
    return atom;
}

// Sets _NET_SYSTEM_TRAY_COLORS on `owner` with `icon` as the icon colour; with nothing,
// deletes it. Flushed.
inline void publish(xcb_connection_t* connection, xcb_window_t owner, const std::optional<QColor>& icon)
{
    const xcb_atom_t colors = intern(connection, "_NET_SYSTEM_TRAY_COLORS");
    if (icon) {
        // Icon, error, warning and success colours, 16 bits a channel.
        std::array<uint32_t, 12> values{};
        values[0] = uint32_t(icon->red()) * 257;
        values[1] = uint32_t(icon->green()) * 257;
        values[2] = uint32_t(icon->blue()) * 257;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, owner, colors, XCB_ATOM_CARDINAL, 32, values.size(),
                            values.data());
    } else {
        xcb_delete_property(connection, owner, colors);
    }
    xcb_flush(connection);
}

} // namespace TrayColorsProperty
