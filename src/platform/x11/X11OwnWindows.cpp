#include "platform/x11/X11OwnWindows.h"

#include "platform/x11/X11Compositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

xcb_connection_t* qtConnection()
{
    if (!qGuiApp)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

// The root window of the screen `window` lies on.
xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return XCB_WINDOW_NONE;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    return root;
}

// A CARDINAL property of `window`; nothing when it is not set.
std::optional<uint32_t> cardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<uint32_t> result;
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        result = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return result;
}

// Sends the window manager a client message of `type` about `window` (EWMH: to the root window,
// with the substructure masks); false when the type has no atom. Not flushed.
bool askWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, const char* type,
                      std::initializer_list<uint32_t> data)
{
    const xcb_atom_t typeAtom = atom(connection, type);
    if (typeAtom == XCB_ATOM_NONE)
        return false;
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = typeAtom;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    return true;
}

} // namespace

void X11OwnWindows::activate(quintptr window)
{
    xcb_connection_t* connection = qtConnection();
    if (!connection || window == 0)
        return;
    const auto target = static_cast<xcb_window_t>(window);
    const xcb_window_t root = rootOf(connection, target);
    if (root == XCB_WINDOW_NONE)
        return;
    // Source 2: a pager, which the window manager obeys; no timestamp; no active window of ours.
    if (askWindowManager(connection, root, target, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, XCB_WINDOW_NONE}))
        xcb_flush(connection);
}

std::optional<bool> X11OwnWindows::isActive(quintptr window)
{
    xcb_connection_t* connection = qtConnection();
    if (!connection || window == 0)
        return std::nullopt;
    const xcb_window_t root = rootOf(connection, static_cast<xcb_window_t>(window));
    const xcb_atom_t activeWindow = atom(connection, "_NET_ACTIVE_WINDOW");
    if (root == XCB_WINDOW_NONE || activeWindow == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, activeWindow, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<bool> result;
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        const auto* value = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        result = *value == static_cast<xcb_window_t>(window);
    }
    std::free(reply);
    return result;
}

void X11OwnWindows::showOnAllDesktops(quintptr window, const std::function<void()>& show)
{
    xcb_connection_t* connection = qtConnection();
    const auto target = static_cast<xcb_window_t>(window);
    const xcb_window_t root = connection && window != 0 ? rootOf(connection, target) : xcb_window_t{XCB_WINDOW_NONE};
    if (root == XCB_WINDOW_NONE) {
        show();
        return;
    }

    // A window that asks for every desktop (0xFFFFFFFF) before it is mapped is put on another
    // desktop, unmapped, by some window managers (xfwm4 takes it for its last one). So it is
    // mapped on the desktop the user is on, and every desktop is asked for afterwards.
    const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    if (desktop != XCB_ATOM_NONE) {
        if (const std::optional<uint32_t> current = cardinal(connection, root, atom(connection, "_NET_CURRENT_DESKTOP")))
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, target, desktop, XCB_ATOM_CARDINAL, 32, 1, &*current);
        else
            xcb_delete_property(connection, target, desktop);
    }
    show();

    // Requests for a mapped window: the window manager takes them after the map request, which
    // went out earlier on this same connection. Both forms, as window managers know one or the
    // other: every desktop, and the sticky state. Source 2: a pager.
    constexpr uint32_t everyDesktop = 0xFFFFFFFF;
    constexpr uint32_t addState = 1;
    askWindowManager(connection, root, target, "_NET_WM_DESKTOP", {everyDesktop, 2});
    const xcb_atom_t sticky = atom(connection, "_NET_WM_STATE_STICKY");
    if (sticky != XCB_ATOM_NONE)
        askWindowManager(connection, root, target, "_NET_WM_STATE", {addState, sticky, XCB_ATOM_NONE, 2});
    xcb_flush(connection);
}

void X11OwnWindows::keepOffTaskbar(quintptr window)
{
    xcb_connection_t* connection = qtConnection();
    if (!connection || window == 0)
        return;
    const auto target = static_cast<xcb_window_t>(window);
    // Set on the unmapped window; the toolkit keeps states it does not manage when it maps it.
    // A state already there is not added again.
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t wanted[] = {atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"), atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE || wanted[0] == XCB_ATOM_NONE || wanted[1] == XCB_ATOM_NONE)
        return;
    std::vector<xcb_atom_t> states;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, target, state, XCB_ATOM_ATOM, 0, 64), nullptr)) {
        if (reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            states.assign(atoms, atoms + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    for (const xcb_atom_t add : wanted) {
        if (std::find(states.begin(), states.end(), add) == states.end())
            states.push_back(add);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, target, state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.data());
    xcb_flush(connection);
}

bool X11OwnWindows::compositing()
{
    return X11Compositing::isActive();
}
