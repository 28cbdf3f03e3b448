#include "platform/x11/X11Connection.h"

#include <xcb/xcbext.h>

#include <poll.h>

#include <algorithm>
#include <cstring>

namespace {

const char* const atomNames[X11Connection::AtomCount] = {
    "UTF8_STRING",
    "WM_STATE",
    "WM_CHANGE_STATE",
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_SUPPORTED",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_ACTIVE_WINDOW",
    "_NET_CLOSE_WINDOW",
    "_NET_MOVERESIZE_WINDOW",
    "_NET_RESTACK_WINDOW",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_FRAME_EXTENTS",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_GTK_APPLICATION_ID",
    "_GTK_FRAME_EXTENTS",
    "_QUORVANT_HIDDEN",
};

// How long one poll() sleeps before the reply queue is looked at again. Another thread may
// read our reply off the socket while we sleep, so the slice must stay short.
constexpr std::chrono::milliseconds pollSlice{5};

} // namespace

X11Connection::X11Connection(const QByteArray& displayName, std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
    int screenNumber = 0;
    m_connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    m_resourceMask = setup->resource_id_mask;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem <= 0)
        return;
    m_root = it.data->root;
    m_ready = internAtoms();
}

X11Connection::~X11Connection()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool X11Connection::isOpen() const
{
    return m_ready && !xcb_connection_has_error(m_connection);
}

bool X11Connection::internAtoms()
{
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
    for (int i = 0; i < AtomCount; ++i)
        cookies[i] = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(atomNames[i])), atomNames[i]);
    const Clock::time_point until = deadline();
    bool complete = true;
    for (int i = 0; i < AtomCount; ++i) {
        const auto answer = reply<xcb_intern_atom_reply_t>(cookies[i].sequence, until);
        if (answer)
            m_atoms[i] = answer->atom;
        else
            complete = false;
    }
    return complete;
}

void* X11Connection::waitForReply(unsigned int sequence, Clock::time_point deadline) const
{
    if (!m_connection || xcb_connection_has_error(m_connection))
        return nullptr;
    xcb_flush(m_connection);
    const int fd = xcb_get_file_descriptor(m_connection);
    while (true) {
        void* answer = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(m_connection, sequence, &answer, &error)) {
            std::free(error);
            return answer; // null after an error
        }
        if (xcb_connection_has_error(m_connection))
            return nullptr;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            xcb_discard_reply(m_connection, sequence);
            return nullptr;
        }
        pollfd descriptor{fd, POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(std::min(left, pollSlice).count()) + 1);
    }
}

xcb_get_property_cookie_t X11Connection::requestProperty(xcb_window_t window, xcb_atom_t property,
                                                         uint32_t longLength) const
{
    return xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longLength);
}

X11Connection::ReplyPtr<xcb_get_property_reply_t> X11Connection::propertyReply(xcb_get_property_cookie_t cookie,
                                                                               Clock::time_point deadline) const
{
    return reply<xcb_get_property_reply_t>(cookie.sequence, deadline);
}

QList<uint32_t> X11Connection::cardinals(const xcb_get_property_reply_t* answer)
{
    QList<uint32_t> values;
    if (!answer || answer->format != 32)
        return values;
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(answer));
    const int count = xcb_get_property_value_length(answer) / 4;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(data[i]);
    return values;
}

QByteArray X11Connection::bytes(const xcb_get_property_reply_t* answer)
{
    if (!answer || answer->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(answer)),
                      xcb_get_property_value_length(answer));
}

void X11Connection::sendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data) const
{
    if (!isOpen())
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    flush();
}

void X11Connection::setCardinal(xcb_window_t window, xcb_atom_t property, uint32_t value) const
{
    if (!isOpen())
        return;
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL, 32, 1, &value);
    flush();
}

void X11Connection::deleteProperty(xcb_window_t window, xcb_atom_t property) const
{
    if (!isOpen())
        return;
    xcb_delete_property(m_connection, window, property);
    flush();
}

void X11Connection::mapWindow(xcb_window_t window) const
{
    if (!isOpen())
        return;
    xcb_map_window(m_connection, window);
    flush();
}

void X11Connection::flush() const
{
    if (!m_connection || xcb_connection_has_error(m_connection))
        return;
    xcb_flush(m_connection);
    // Only errors of requests without answers land here (this connection selects no
    // events); a window that vanished meanwhile is not worth reporting.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_connection))
        std::free(event);
}
