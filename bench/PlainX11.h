#pragma once

// The yardsticks the benchmarks hold the program against: the least an X client can do for
// the same result, written straight on xcb with nothing of the program's. A reader that sends
// every request for every client window before it waits for the first answer, and a loop that
// moves windows with one _NET_MOVERESIZE_WINDOW message each.

#include <QByteArray>
#include <QList>
#include <QRectF>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

class PlainX11 {
public:
    explicit PlainX11(const QByteArray& displayName)
    {
        int screen = 0;
        m_connection = xcb_connect(displayName.constData(), &screen);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screen && it.rem > 0; ++i)
            xcb_screen_next(&it);
        m_root = it.data->root;
        const char* names[atomCount] = {"_NET_CLIENT_LIST", "_NET_FRAME_EXTENTS", "_NET_WM_STATE",
                                        "_NET_WM_NAME", "_NET_WM_PID", "_NET_MOVERESIZE_WINDOW"};
        std::array<xcb_intern_atom_cookie_t, atomCount> cookies{};
        for (int i = 0; i < atomCount; ++i)
            cookies[i] = xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(names[i])), names[i]);
        for (int i = 0; i < atomCount; ++i) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookies[i], nullptr);
            m_atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
        }
    }
    ~PlainX11() { xcb_disconnect(m_connection); }
    PlainX11(const PlainX11&) = delete;
    PlainX11& operator=(const PlainX11&) = delete;

    // Reads the client list, then for every client window its geometry, its position on the
    // root, its frame extents, state, class, title and pid, all sent before the first answer
    // is waited for. Returns the number of windows whose geometry came back.
    int readClients()
    {
        xcb_get_property_reply_t* list = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_root, m_atoms[clientList], XCB_ATOM_WINDOW, 0, 4096), nullptr);
        if (!list)
            return 0;
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
        const int count = xcb_get_property_value_length(list) / 4;
        struct Cookies {
            xcb_get_geometry_cookie_t geometry;
            xcb_translate_coordinates_cookie_t origin;
            xcb_get_property_cookie_t properties[5];
        };
        std::vector<Cookies> cookies(static_cast<size_t>(count));
        const xcb_atom_t properties[5] = {m_atoms[frameExtents], m_atoms[state], XCB_ATOM_WM_CLASS, m_atoms[name],
                                          m_atoms[pid]};
        for (int i = 0; i < count; ++i) {
            cookies[size_t(i)].geometry = xcb_get_geometry(m_connection, ids[i]);
            cookies[size_t(i)].origin = xcb_translate_coordinates(m_connection, ids[i], m_root, 0, 0);
            for (int p = 0; p < 5; ++p)
                cookies[size_t(i)].properties[p] =
                    xcb_get_property(m_connection, 0, ids[i], properties[p], XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
        }
        int read = 0;
        for (const Cookies& c : cookies) {
            xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_connection, c.geometry, nullptr);
            read += geometry ? 1 : 0;
            std::free(geometry);
            std::free(xcb_translate_coordinates_reply(m_connection, c.origin, nullptr));
            for (const xcb_get_property_cookie_t property : c.properties)
                std::free(xcb_get_property_reply(m_connection, property, nullptr));
        }
        std::free(list);
        return read;
    }

    // What the move loop needs to know of a window beforehand, read once: its decorations.
    struct Frame {
        xcb_window_t window = XCB_WINDOW_NONE;
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    Frame decorations(xcb_window_t window)
    {
        Frame frame{window};
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_atoms[frameExtents], XCB_ATOM_CARDINAL, 0, 4), nullptr);
        if (reply && xcb_get_property_value_length(reply) == 16) {
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            frame.left = int(values[0]);
            frame.right = int(values[1]);
            frame.top = int(values[2]);
            frame.bottom = int(values[3]);
        }
        std::free(reply);
        return frame;
    }

    // One _NET_MOVERESIZE_WINDOW per window (outer frames, north-west gravity, as a pager),
    // then one flush.
    void move(const std::vector<Frame>& windows, const QList<QRectF>& frames)
    {
        for (size_t i = 0; i < windows.size(); ++i) {
            const Frame& w = windows[i];
            const QRectF& f = frames.at(qsizetype(i));
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = w.window;
            message.type = m_atoms[moveResize];
            message.data.data32[0] = 1 | (0xfu << 8) | (2u << 12);
            message.data.data32[1] = uint32_t(std::lround(f.x()));
            message.data.data32[2] = uint32_t(std::lround(f.y()));
            message.data.data32[3] = uint32_t(std::max(1L, std::lround(f.width()) - w.left - w.right));
            message.data.data32[4] = uint32_t(std::max(1L, std::lround(f.height()) - w.top - w.bottom));
            xcb_send_event(m_connection, 0, m_root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&message));
        }
        xcb_flush(m_connection);
    }

private:
    enum {
        clientList,
        frameExtents,
        state,
        name,
        pid,
        moveResize,
        atomCount
    };

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_atoms[atomCount] = {};
};
