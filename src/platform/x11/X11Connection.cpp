/*
 * Wraps one xcb connection so that several threads can wait for replies on it, each against its
 * own deadline. One waiter at a time sleeps on the socket while the others sleep on a condition
 * variable; whoever reads the socket wakes them, since xcb may have queued their replies in the
 * same read. Atoms are interned once at construction, and the connection counts as open only when
 * that succeeded. Events read along the way wait in xcb's queue until flush() or readEvents()
 * hands them to the event handler.
 */
#include "platform/x11/X11Connection.h"

#include <xcb/xcbext.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// A name's position is its Atom value: internAtoms() stores the server's answer at the same index.
// Names and enum must change together, and the window types must stay in one run, because
// WindowBatch walks them as a range.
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
    "_NET_WM_DESKTOP",
    "_NET_CURRENT_DESKTOP",
    "_NET_DESKTOP_NAMES",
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
    "_NET_WORKAREA",
    "_NET_WM_STRUT",
    "_NET_WM_STRUT_PARTIAL",
    "MANAGER",
    "_NET_SYSTEM_TRAY_COLORS",
};

// How long a waiter sleeps before it looks at the reply queue again, should a wake-up be lost.
constexpr std::chrono::milliseconds pollSlice{50};

} // namespace

// A failing step returns before m_ready is set, which leaves an object whose isOpen() is false.
X11Connection::X11Connection(const QByteArray& displayName, std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
    int screenNumber = 0;
    // xcb_connect returns an object even on failure, so the error has to be asked for separately.
    // The screen number comes from the display name: ":0.1" gives 1.
    m_connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    m_resourceMask = setup->resource_id_mask;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // Screens can be reached only by stepping through them; for screen 1 this takes one step.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem <= 0)
        return;
    m_root = it.data->root;
    m_screenNumber = screenNumber;
    // Created before internAtoms(), which already waits for replies. Should it fail, waiters poll
    // the socket alone and the short slices bound their sleep.
    m_wakeSleeper = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_ready = internAtoms();
}

X11Connection::~X11Connection()
{
    // A failed connection must be released too.
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_wakeSleeper >= 0)
        close(m_wakeSleeper);
}

bool X11Connection::isOpen() const
{
    return m_ready && !xcb_connection_has_error(m_connection);
}

// Sends all the requests before reading a reply, so the whole table costs about one round trip. A
// single missing atom makes the result false.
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

// Returns the reply, which the caller must free, or null after an error, a broken connection or a
// passed deadline. m_waitMutex guards m_sleeperOnSocket and is held except while sleeping.
void* X11Connection::waitForReply(unsigned int sequence, Clock::time_point deadline) const
{
    if (!m_connection || xcb_connection_has_error(m_connection))
        return nullptr;
    // Requests may still sit in xcb's buffer; unsent, they would leave the wait to run into its
    // deadline.
    xcb_flush(m_connection);
    const int fd = xcb_get_file_descriptor(m_connection);
    std::unique_lock lock(m_waitMutex);
    while (true) {
        void* answer = nullptr;
        xcb_generic_error_t* error = nullptr;
        // Reads the socket when xcb's queue does not hold the answer, and may read other
        // waiters' answers with it.
        const bool done = xcb_poll_for_reply(m_connection, sequence, &answer, &error);
        socketWasRead();
        if (done) {
            std::free(error);
            return answer; // null after an error
        }
        if (xcb_connection_has_error(m_connection))
            return nullptr;
        // Checked after the poll, so a reply that is already there is taken even when the deadline
        // has passed.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            // Tells xcb to drop the reply if it still comes, instead of keeping it queued for
            // nobody.
            xcb_discard_reply(m_connection, sequence);
            return nullptr;
        }
        // With 200 ms left this sleeps at most 51, with 10 left at most 11. The extra millisecond
        // covers the part lost in rounding down.
        const auto slice = std::min(left, pollSlice) + std::chrono::milliseconds(1);
        // Another thread already polls the socket; this one sleeps until a read is announced or
        // the slice ends.
        if (m_sleeperOnSocket) {
            m_socketRead.wait_for(lock, slice);
            continue;
        }
        m_sleeperOnSocket = true;
        // Polling with the lock held would keep other waiters from checking the queue, and
        // socketWasRead() from being called.
        lock.unlock();
        pollfd descriptors[2] = {{fd, POLLIN, 0}, {m_wakeSleeper, POLLIN, 0}};
        poll(descriptors, m_wakeSleeper >= 0 ? 2 : 1, static_cast<int>(slice.count()));
        // Resets the counter; left standing, it would make the next poll return at once. The entry
        // starts with revents 0, so the test also holds when only the socket was polled.
        if (descriptors[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(m_wakeSleeper, &count, sizeof count);
        }
        lock.lock();
        m_sleeperOnSocket = false;
        // This thread may leave with its answer, so another waiter has to take over the socket.
        m_socketRead.notify_all();
    }
}

// Call with m_waitMutex held, after anything that may have read the socket.
void X11Connection::socketWasRead() const
{
    m_socketRead.notify_all();
    // The thread in poll() does not hear the condition variable. Its reply may already be in xcb's
    // queue, and then the socket shows nothing more to read, so the eventfd wakes it.
    if (m_sleeperOnSocket && m_wakeSleeper >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wakeSleeper, &one, sizeof one);
    }
}

// longLength counts 32-bit units; 0 fetches no data but still tells the type, which is enough to
// see whether the property exists.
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

// Serves atoms and window ids as well as numbers, as they share format 32. A missing property has
// format 0 and gives an empty list.
QList<uint32_t> X11Connection::cardinals(const xcb_get_property_reply_t* answer)
{
    QList<uint32_t> values;
    if (!answer || answer->format != 32)
        return values;
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(answer));
    // The length is in bytes: 16 bytes hold 4 values.
    const int count = xcb_get_property_value_length(answer) / 4;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(data[i]);
    return values;
}

// Copies with an explicit length, so the result outlives the reply and keeps null bytes inside it,
// which separate the desktop names.
QByteArray X11Connection::bytes(const xcb_get_property_reply_t* answer)
{
    if (!answer || answer->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(answer)),
                      xcb_get_property_value_length(answer));
}

void X11Connection::sendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data) const
{
    queueToRoot(window, type, data);
    flush();
}

// Leaves the message in xcb's buffer, so several can go out together; a later flush or wait sends
// them.
void X11Connection::queueToRoot(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data) const
{
    if (!isOpen())
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    // The server delivers this to clients that selected one of these masks on the root, as a
    // window manager does.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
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
    // Writing can make xcb read as well, and events queued that way no longer show on the socket.
    // They are handed out here, so the handler may run inside any call that flushes; without a
    // handler they are dropped.
    dispatchEvents();
}

void X11Connection::watchProperties(xcb_window_t window, AlsoDestruction destruction) const
{
    if (!isOpen())
        return;
    // The mask replaces what this connection selected on the window before. Used on the root, it
    // would undo watchRoot().
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE
                        | (destruction == AlsoDestruction::yes ? uint32_t{XCB_EVENT_MASK_STRUCTURE_NOTIFY} : 0u);
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
}

void X11Connection::watchRoot() const
{
    if (!isOpen())
        return;
    const uint32_t mask =
        XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Not flushed here: the selection takes effect once a later flush or wait sends it.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
}

void X11Connection::dispatchEvents() const
{
    if (!m_connection)
        return;
    // Takes what xcb has already queued and does not read the socket, so no waiter needs waking.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_connection)) {
        // Frees the event after the handler returns; a handler that needs it longer must copy it.
        const ReplyPtr<xcb_generic_event_t> owned(event);
        if (m_eventHandler)
            m_eventHandler(*event);
    }
}

void X11Connection::readEvents() const
{
    if (!m_connection || xcb_connection_has_error(m_connection))
        return;
    // Reading the socket for events may read a waiter's answer too.
    xcb_generic_event_t* first = xcb_poll_for_event(m_connection);
    {
        // Held just for the wake-up and released before the handlers run, so a handler may itself
        // wait for a reply without a deadlock.
        const std::lock_guard lock(m_waitMutex);
        socketWasRead();
    }
    // After the one read above, the rest comes from the queue alone.
    for (xcb_generic_event_t* event = first; event; event = xcb_poll_for_queued_event(m_connection)) {
        const ReplyPtr<xcb_generic_event_t> owned(event);
        if (m_eventHandler)
            m_eventHandler(*event);
    }
}
