#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// One xcb connection to an X display with the atoms the desktop layer uses. Every wait for an
// answer is bounded by a deadline, so a server that stops answering delays a caller by the
// time-out at most. xcb itself is thread-safe and nothing here changes after construction (the
// event handler is set before the connection is shared), so all threads may share one
// connection. Of the threads waiting at one time, one sleeps on the socket and wakes the others
// whenever it has read something; a thread that reads the socket otherwise wakes the sleeper,
// so no answer waits in xcb's queue while its thread sleeps.
//
// Events, and the errors of requests without answers, reach the event handler whenever they are
// taken off the connection: by flush(), dispatchEvents() and readEvents(), on whichever thread
// calls them. Without a handler they are thrown away.
class X11Connection {
public:
    using Clock = std::chrono::steady_clock;

    enum Atom {
        UTF8_STRING,
        WM_STATE,
        WM_CHANGE_STATE,
        WM_PROTOCOLS,
        WM_DELETE_WINDOW,
        NET_SUPPORTED,
        NET_SUPPORTING_WM_CHECK,
        NET_CLIENT_LIST,
        NET_CLIENT_LIST_STACKING,
        NET_ACTIVE_WINDOW,
        NET_CLOSE_WINDOW,
        NET_MOVERESIZE_WINDOW,
        NET_RESTACK_WINDOW,
        NET_WM_DESKTOP,
        NET_CURRENT_DESKTOP,
        NET_DESKTOP_NAMES,
        NET_WM_NAME,
        NET_WM_PID,
        NET_WM_STATE,
        NET_WM_STATE_HIDDEN,
        NET_WM_STATE_MAXIMIZED_VERT,
        NET_WM_STATE_MAXIMIZED_HORZ,
        NET_WM_STATE_FULLSCREEN,
        NET_FRAME_EXTENTS,
        NET_WM_WINDOW_TYPE,
        NET_WM_WINDOW_TYPE_DESKTOP,
        NET_WM_WINDOW_TYPE_DOCK,
        NET_WM_WINDOW_TYPE_TOOLBAR,
        NET_WM_WINDOW_TYPE_MENU,
        NET_WM_WINDOW_TYPE_UTILITY,
        NET_WM_WINDOW_TYPE_SPLASH,
        NET_WM_WINDOW_TYPE_DIALOG,
        NET_WM_WINDOW_TYPE_DROPDOWN_MENU,
        NET_WM_WINDOW_TYPE_POPUP_MENU,
        NET_WM_WINDOW_TYPE_TOOLTIP,
        NET_WM_WINDOW_TYPE_NOTIFICATION,
        NET_WM_WINDOW_TYPE_COMBO,
        NET_WM_WINDOW_TYPE_DND,
        NET_WM_WINDOW_TYPE_NORMAL,
        GTK_APPLICATION_ID,
        GTK_FRAME_EXTENTS,
        QUORVANT_HIDDEN,
        NET_WORKAREA,
        NET_WM_STRUT,
        NET_WM_STRUT_PARTIAL,
        MANAGER,
        NET_SYSTEM_TRAY_COLORS,
        AtomCount
    };

    // Frees an xcb reply.
    struct ReplyDeleter {
        void operator()(void* reply) const { std::free(reply); }
    };
    template <typename Reply>
    using ReplyPtr = std::unique_ptr<Reply, ReplyDeleter>;

    // Called with each event (or error of a request without an answer) taken off the connection;
    // it must be safe to call from any thread that uses the connection.
    using EventHandler = std::function<void(const xcb_generic_event_t& event)>;

    // An empty display name means $DISPLAY. A connection that cannot be opened, or whose
    // atoms cannot be had within the time-out, is not open; every request on it fails.
    X11Connection(const QByteArray& displayName, std::chrono::milliseconds timeout);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    bool isOpen() const;
    xcb_connection_t* raw() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    // The number of the display's screen the connection uses (the root window's).
    int screenNumber() const { return m_screenNumber; }
    xcb_atom_t atom(Atom atom) const { return m_atoms[atom]; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    Clock::time_point deadline() const { return Clock::now() + m_timeout; }
    // The bits of a resource id that name the client connection that created it.
    uint32_t clientBits(uint32_t resource) const { return resource & ~m_resourceMask; }

    // Waits until `deadline` for the answer to the request with this sequence number. Nothing
    // on an error or when the time runs out (the late answer is then thrown away).
    template <typename Reply>
    ReplyPtr<Reply> reply(unsigned int sequence, Clock::time_point deadline) const
    {
        return ReplyPtr<Reply>(static_cast<Reply*>(waitForReply(sequence, deadline)));
    }

    // --- Properties ---------------------------------------------------------------------
    // Sends a GetProperty request for up to `longLength` 32-bit units of any type.
    xcb_get_property_cookie_t requestProperty(xcb_window_t window, xcb_atom_t property, uint32_t longLength = 1024) const;
    // Nothing when the window is gone or the time ran out; an empty reply (type None) when the
    // property is not set.
    ReplyPtr<xcb_get_property_reply_t> propertyReply(xcb_get_property_cookie_t cookie,
                                                     Clock::time_point deadline) const;

    static QList<uint32_t> cardinals(const xcb_get_property_reply_t* reply);
    static QByteArray bytes(const xcb_get_property_reply_t* reply);

    // --- Requests without an answer ------------------------------------------------------
    // A client message to the root window, as EWMH asks for window-manager requests.
    void sendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data) const;
    // The same, left in xcb's buffer until the next flush (or wait for an answer).
    void queueToRoot(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data) const;
    void setCardinal(xcb_window_t window, xcb_atom_t property, uint32_t value) const;
    void deleteProperty(xcb_window_t window, xcb_atom_t property) const;
    void mapWindow(xcb_window_t window) const;
    // Sends what is queued and hands the events read so far to the handler (xcb would
    // otherwise keep them for an event loop this connection does not have).
    void flush() const;

    // --- Events ---------------------------------------------------------------------------
    // Set before the connection is used from more than one thread.
    void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }
    // Asks for PropertyNotify events about `window`'s properties on this connection (other
    // clients' choices on the window are their own), and with `yes` for its DestroyNotify
    // too. Not flushed.
    enum class AlsoDestruction {
        no,
        yes
    };
    void watchProperties(xcb_window_t window, AlsoDestruction destruction = AlsoDestruction::no) const;
    // Asks for PropertyNotify about the root window's properties and for word of its own
    // changes and its children's (created, mapped, unmapped, reparented, destroyed, moved). Not
    // flushed.
    void watchRoot() const;
    // Hands the events already read off the socket to the handler. Once the answer to a
    // request has been read, every event the server sent before that answer has been too.
    void dispatchEvents() const;
    // Reads what the socket holds now, without waiting, and hands the events to the handler;
    // for a socket notifier.
    void readEvents() const;

private:
    void* waitForReply(unsigned int sequence, Clock::time_point deadline) const;
    // After the socket was read: the waiters look at xcb's queue again. Under m_waitMutex.
    void socketWasRead() const;
    bool internAtoms();

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    int m_screenNumber = 0;
    uint32_t m_resourceMask = 0;
    std::chrono::milliseconds m_timeout;
    std::array<xcb_atom_t, AtomCount> m_atoms{};
    bool m_ready = false;
    EventHandler m_eventHandler;

    mutable std::mutex m_waitMutex;
    mutable std::condition_variable m_socketRead;
    mutable bool m_sleeperOnSocket = false;
    int m_wakeSleeper = -1; // an eventfd the sleeper watches beside the socket
};
