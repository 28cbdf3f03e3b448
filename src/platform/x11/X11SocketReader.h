#pragma once

#include <QObject>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

class QSocketNotifier;

// Reads a watching connection's events on the main thread as its socket announces them, and
// runs the watcher's look once, in a later turn, however many events asked for it. The look's
// round trips may read events the socket will not announce again: they are read right after it.
// A display that went away stops the reading.
class X11SocketReader final : public QObject {
public:
    // Whether an event asks for a look.
    using Filter = std::function<bool(const xcb_generic_event_t& event)>;

    // `connection` must outlive the reader. Events already read are looked at in a later turn.
    X11SocketReader(xcb_connection_t* connection, Filter asksForLook, std::function<void()> look);
    ~X11SocketReader() override;
    X11SocketReader(const X11SocketReader&) = delete;
    X11SocketReader& operator=(const X11SocketReader&) = delete;

    // Takes the events read so far (and what the socket holds now) off the connection.
    void readEvents();
    // Runs the look in a later turn, once for all the asks until then.
    void lookSoon();

private:
    xcb_connection_t* m_connection;
    Filter m_asksForLook;
    std::function<void()> m_look;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_lookQueued = false;
};
