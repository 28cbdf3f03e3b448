#include "platform/x11/X11AppLaunchWatcher.h"

#include "platform/Desktop.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long a request to the display may take before the watcher gives up on it.
constexpr std::chrono::milliseconds answerTimeout{1000};

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

} // namespace

struct X11AppLaunchWatcher::State {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t clientList = XCB_ATOM_NONE;
    std::unique_ptr<QSocketNotifier> notifier;

    bool usable() const { return connection && root != XCB_WINDOW_NONE && !xcb_connection_has_error(connection); }

    // The answer to request `sequence`; nothing on an error or when the time runs out.
    void* waitForReply(unsigned int sequence)
    {
        if (!usable())
            return nullptr;
        xcb_flush(connection);
        const auto deadline = SteadyClock::now() + answerTimeout;
        const int fd = xcb_get_file_descriptor(connection);
        while (true) {
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (xcb_poll_for_reply(connection, sequence, &reply, &error)) {
                std::free(error);
                return reply;
            }
            if (xcb_connection_has_error(connection))
                return nullptr;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
            if (left.count() <= 0) {
                xcb_discard_reply(connection, sequence);
                return nullptr;
            }
            pollfd descriptor{fd, POLLIN, 0};
            poll(&descriptor, 1, int(std::min<qint64>(left.count(), 50)) + 1);
        }
    }

    template <typename Reply>
    Owned<Reply> reply(unsigned int sequence)
    {
        return Owned<Reply>(static_cast<Reply*>(waitForReply(sequence)));
    }

    // Whether the window manager publishes a client list now: without one (no window manager,
    // or one that is being replaced) nothing can be said about launches.
    bool clientListReadable()
    {
        if (!usable() || clientList == XCB_ATOM_NONE)
            return false;
        const auto answer = reply<xcb_get_property_reply_t>(
            xcb_get_property(connection, 0, root, clientList, XCB_GET_PROPERTY_TYPE_ANY, 0, 0).sequence);
        return answer && answer->type != XCB_ATOM_NONE;
    }
};

X11AppLaunchWatcher::X11AppLaunchWatcher(const QByteArray& displayName, Desktop& apps, QObject* parent)
    : AppLaunchWatcher(parent)
    , m_state(std::make_unique<State>())
    , m_apps(apps)
{
    State& state = *m_state;
    int screenNumber = 0;
    state.connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(state.connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(state.connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    state.root = screens.data->root;

    static const char name[] = "_NET_CLIENT_LIST";
    const auto atom = state.reply<xcb_intern_atom_reply_t>(
        xcb_intern_atom(state.connection, 0, uint16_t(std::strlen(name)), name).sequence);
    if (!atom) {
        state.root = XCB_WINDOW_NONE;
        return;
    }
    state.clientList = atom->atom;

    // Other clients may watch the root window's properties as well: the mask is per client.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(state.connection, state.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(state.connection);
    state.notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(state.connection), QSocketNotifier::Read);
    connect(state.notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });

    // What runs now was not launched. Changes from here on are already being watched, so none
    // falls between this reading and the first event.
    if (state.clientListReadable()) {
        for (const RunningApp& app : m_apps.runningApps())
            m_running.insert(app.handle);
    }
    // The round trip above may have read events the socket will not announce again.
    QTimer::singleShot(0, this, [this] { readEvents(); });
}

X11AppLaunchWatcher::~X11AppLaunchWatcher()
{
    m_state->notifier.reset();
    if (m_state->connection)
        xcb_disconnect(m_state->connection);
}

bool X11AppLaunchWatcher::isOpen() const
{
    return m_state->usable();
}

void X11AppLaunchWatcher::readEvents()
{
    State& state = *m_state;
    if (!state.connection)
        return;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(state.connection)) {
        Owned<xcb_generic_event_t> event(raw);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            continue; // errors of requests without answers: a window that went away meanwhile
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (change->window == state.root && change->atom == state.clientList)
            lookSoon();
    }
    // A display that went away would keep the socket readable for ever.
    if (xcb_connection_has_error(state.connection) && state.notifier)
        state.notifier->setEnabled(false);
}

void X11AppLaunchWatcher::lookSoon()
{
    // A new application's windows usually come as several changes: one look for all of them.
    if (m_lookQueued)
        return;
    m_lookQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_lookQueued = false;
        look();
        // Waiting for answers reads events that the socket will not announce again.
        readEvents();
    });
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
