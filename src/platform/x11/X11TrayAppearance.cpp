#include "platform/x11/X11TrayAppearance.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11SocketReader.h"
#include "platform/x11/X11TrayPanel.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstring>

namespace {

// How long a request to the display may take before the tray counts as unknown.
constexpr std::chrono::milliseconds answerTimeout{1000};

} // namespace

struct X11TrayAppearance::State {
    explicit State(const QByteArray& displayName)
        : connection(displayName, answerTimeout)
    {
    }

    X11Connection connection;
    // Declared after the connection, so it goes first: it watches the connection's socket.
    std::unique_ptr<X11SocketReader> reader;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_window_t owner = XCB_WINDOW_NONE;
    std::optional<QColor> color;

    bool usable() const { return connection.isOpen() && selection != XCB_ATOM_NONE; }

    xcb_atom_t internSelection() const
    {
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(connection.screenNumber());
        const auto cookie = xcb_intern_atom(connection.raw(), 0, static_cast<uint16_t>(name.size()), name.constData());
        const auto answer = connection.reply<xcb_intern_atom_reply_t>(cookie.sequence, connection.deadline());
        return answer ? answer->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // Whether the event tells of a new tray, its colours or its going.
    bool asksForLook(const xcb_generic_event_t& event) const
    {
        switch (event.response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            return message.type == connection.atom(X11Connection::MANAGER) && message.format == 32
                && message.data.data32[1] == selection;
        }
        case XCB_DESTROY_NOTIFY:
            return reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == owner;
        case XCB_PROPERTY_NOTIFY: {
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            return change.window == owner && change.atom == connection.atom(X11Connection::NET_SYSTEM_TRAY_COLORS);
        }
        default:
            return false;
        }
    }

    // The selection's owner now; none without a tray or when the server does not answer.
    xcb_window_t currentOwner() const
    {
        const auto cookie = xcb_get_selection_owner(connection.raw(), selection);
        const auto answer = connection.reply<xcb_get_selection_owner_reply_t>(cookie.sequence, connection.deadline());
        return answer ? answer->owner : xcb_window_t{XCB_WINDOW_NONE};
    }

    // Reads the owner and its colours; whether either changed (a new tray has a panel of its
    // own, though it publishes the same colours or none).
    bool look()
    {
        const xcb_window_t before = owner;
        owner = currentOwner();
        std::optional<QColor> now;
        if (owner != XCB_WINDOW_NONE) {
            // Watched before its colours are read, so that no change falls between. An owner
            // gone meanwhile answers with nothing, and its successor announces itself.
            connection.watchProperties(owner, X11Connection::AlsoDestruction::yes);
            const auto answer = connection.propertyReply(
                connection.requestProperty(owner, connection.atom(X11Connection::NET_SYSTEM_TRAY_COLORS), 12),
                connection.deadline());
            now = iconColorFrom(X11Connection::cardinals(answer.get()));
        }
        if (owner == before && now == color)
            return false;
        color = now;
        return true;
    }

    // Connects, asks for the tray's announcements and reads the tray once. Any thread; touches
    // nothing but its own connection.
    static std::unique_ptr<State> open(const QByteArray& displayName)
    {
        auto state = std::make_unique<State>(displayName);
        if (!state->connection.isOpen())
            return state;
        state->selection = state->internSelection();
        if (!state->usable())
            return state;
        // A tray that takes the selection says so to the root window's structure watchers.
        // Other clients' masks on the root window are their own. (Flushed by hand: the
        // connection's own flush would throw away the events read here.)
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(state->connection.raw(), state->connection.root(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(state->connection.raw());
        state->look();
        return state;
    }
};

X11TrayAppearance::X11TrayAppearance(const QByteArray& displayName, QObject* parent)
    : TrayAppearance(parent)
    , m_firstReading(std::async(std::launch::async, [displayName] { return State::open(displayName); }))
{
}

X11TrayAppearance::~X11TrayAppearance()
{
    // A reading still under way is waited for (its time-outs bound it) by the future's end. The
    // reader goes before the connection whose socket it watches.
    if (m_state)
        m_state->reader.reset();
}

X11TrayAppearance::State& X11TrayAppearance::state()
{
    if (m_state)
        return *m_state;
    m_state = m_firstReading.get();
    State& state = *m_state;
    if (state.usable()) {
        // A new tray usually sets its colours right after it announces itself: one look for
        // both. Other events are errors of requests without answers: an owner that went away
        // meanwhile. What came while the reading ran waits in the connection for the reader.
        state.reader = std::make_unique<X11SocketReader>(
            state.connection.raw(), [&state](const xcb_generic_event_t& event) { return state.asksForLook(event); },
            [this] { look(); });
    }
    return state;
}

std::optional<QColor> X11TrayAppearance::iconColor()
{
    return state().color;
}

std::optional<QColor> X11TrayAppearance::panelColor(const QRect& iconPlace)
{
    State& state = this->state();
    if (iconPlace.isEmpty())
        return std::nullopt;
    const std::optional<QColor> color = X11TrayPanel::colorAround(state.connection, iconPlace, state.connection.deadline());
    // The round trips may have read events the socket will not announce again.
    if (state.reader)
        state.reader->readEvents();
    return color;
}

std::optional<QColor> X11TrayAppearance::iconColorFrom(const QList<uint32_t>& cardinals)
{
    if (cardinals.size() < 3)
        return std::nullopt;
    QColor color;
    color.setRgbF(float(cardinals[0] & 0xFFFF) / 65535.0F, float(cardinals[1] & 0xFFFF) / 65535.0F,
                  float(cardinals[2] & 0xFFFF) / 65535.0F);
    return color;
}

void X11TrayAppearance::look()
{
    if (state().look())
        Q_EMIT changed();
}
