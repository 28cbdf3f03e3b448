#include "platform/x11/X11AppLaunchWatcher.h"

#include "platform/Desktop.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11SocketReader.h"

#include <xcb/xcb.h>

#include <chrono>

namespace {

// How long a request to the display may take before the watcher gives up on it.
constexpr std::chrono::milliseconds answerTimeout{1000};

} // namespace

struct X11AppLaunchWatcher::State {
    explicit State(const QByteArray& displayName)
        : connection(displayName, answerTimeout)
    {
    }

    X11Connection connection;
    // Declared after the connection, so it goes first: it watches the connection's socket.
    std::unique_ptr<X11SocketReader> reader;

    bool usable() const { return connection.isOpen(); }

    // Whether the window manager publishes a client list now: without one (no window manager,
    // or one that is being replaced) nothing can be said about launches.
    bool clientListReadable() const
    {
        if (!usable())
            return false;
        const auto answer = connection.propertyReply(
            connection.requestProperty(connection.root(), connection.atom(X11Connection::NET_CLIENT_LIST), 0),
            connection.deadline());
        return answer && answer->type != XCB_ATOM_NONE;
    }
};

X11AppLaunchWatcher::X11AppLaunchWatcher(const QByteArray& displayName, Desktop& apps, QObject* parent)
    : AppLaunchWatcher(parent)
    , m_state(std::make_unique<State>(displayName))
    , m_apps(apps)
{
    State& state = *m_state;
    if (!state.usable())
        return;
    xcb_connection_t* connection = state.connection.raw();

    // Other clients may watch the root window's properties as well: the mask is per client.
    // (Flushed by hand: the connection's own flush would throw away the events this watcher
    // reads.)
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, state.connection.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    // What runs now was not launched. Changes from here on are already being watched, so none
    // falls between this reading and the first event.
    if (state.clientListReadable()) {
        for (const RunningApp& app : m_apps.runningApps())
            m_running.insert(app.handle);
    }
    const xcb_window_t root = state.connection.root();
    const xcb_atom_t clientList = state.connection.atom(X11Connection::NET_CLIENT_LIST);
    // A new application's windows usually come as several changes: one look for all of them.
    // Other events are errors of requests without answers: a window that went away meanwhile.
    state.reader = std::make_unique<X11SocketReader>(
        connection,
        [root, clientList](const xcb_generic_event_t& event) {
            if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            return change.window == root && change.atom == clientList;
        },
        [this] { look(); });
}

X11AppLaunchWatcher::~X11AppLaunchWatcher()
{
    // The reader goes before the connection whose socket it watches.
    m_state->reader.reset();
}

bool X11AppLaunchWatcher::isOpen() const
{
    return m_state->usable();
}

void X11AppLaunchWatcher::look()
{
    // Without a client list every application would seem gone, and all of them launched once
    // the list is back: keep what was known.
    if (!m_state->clientListReadable())
        return;
    QSet<AppHandle> running;
    QList<QString> launched;
    for (const RunningApp& app : m_apps.runningApps()) {
        running.insert(app.handle);
        if (!m_running.contains(app.handle) && !app.bundleID().isEmpty())
            launched.append(app.bundleID());
    }
    m_running = running;
    for (const QString& identity : std::as_const(launched))
        Q_EMIT appLaunched(identity);
}
