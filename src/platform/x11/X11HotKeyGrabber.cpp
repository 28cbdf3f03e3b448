#include "platform/x11/X11HotKeyGrabber.h"

#include "platform/x11/X11Connection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// The XKB header names a structure member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <chrono>

namespace {

// How long a request to the display may take before the display counts as not answering.
constexpr std::chrono::milliseconds answerTimeout{3000};

constexpr xcb_keysym_t numLockSymbol = 0xff7f; // XK_Num_Lock

// The modifier bits a hot key is told apart by; the lock keys and the rest are ignored.
constexpr uint16_t relevantModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

template <typename T>
using Owned = X11Connection::ReplyPtr<T>;

uint16_t modifierMask(HotKeyGrabber::Modifiers modifiers)
{
    uint16_t mask = 0;
    if (modifiers & HotKeyGrabber::control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & HotKeyGrabber::alt)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & HotKeyGrabber::super)
        mask |= XCB_MOD_MASK_4;
    if (modifiers & HotKeyGrabber::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    return mask;
}

} // namespace

struct X11HotKeyGrabber::State {
    // One passive grab: a key with a modifier set.
    struct Combination {
        xcb_keycode_t code = 0;
        uint16_t modifiers = 0;
        bool operator==(const Combination&) const = default;
    };

    struct Grab {
        int identifier = 0;
        quint32 keySymbol = 0;
        uint16_t mask = 0;
        quint64 handle = 0;
        // The combinations its presses come by; none while its keys cannot be had.
        QList<Combination> keys;
        // ok, or why its keys could not be had when the keyboard mapping last changed.
        int status = ok;
    };

    explicit State(const QByteArray& displayName)
        : connection(displayName, answerTimeout)
    {
    }

    // Only its replies are waited for through it; requests are flushed with xcb_flush, since
    // the connection's own flush would throw away the key events this grabber reads.
    X11Connection connection;
    xcb_key_symbols_t* keySymbols = nullptr;
    uint16_t numLock = 0;  // the modifier bit NumLock sets; 0 when no modifier carries it
    bool broken = false;   // the display stopped answering
    uint8_t xkbEvents = 0; // the first event code of the keyboard extension; 0 without it
    bool refreshQueued = false;

    std::unique_ptr<QSocketNotifier> notifier;
    PressHandler handler;
    ChangeHandler changeHandler;
    QList<Grab> grabs;
    // Every combination grabbed on the connection. The server keeps a grab by key and modifiers
    // alone, whichever hot key it was made for: two hot keys can share one.
    QList<Combination> held;
    quint64 nextHandle = 1;

    QSet<xcb_keycode_t> down;                       // keys pressed and not yet released
    QHash<xcb_keycode_t, xcb_timestamp_t> released; // time of each key's last release

    bool usable() const { return !broken && connection.isOpen(); }

    // The answer to request `sequence`; nothing on an error or when the time runs out (the
    // display then counts as broken).
    template <typename Reply>
    X11Connection::ReplyPtr<Reply> reply(unsigned int sequence)
    {
        if (!usable())
            return nullptr;
        const X11Connection::Clock::time_point deadline = connection.deadline();
        auto answer = connection.reply<Reply>(sequence, deadline);
        if (!answer && X11Connection::Clock::now() >= deadline)
            broken = true;
        return answer;
    }

    // A round trip: once it is answered, the errors of every earlier request have arrived.
    bool sync()
    {
        return bool(reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus(connection.raw()).sequence));
    }

    // Asks the keyboard extension for detectable auto-repeat, and for word of keyboard mapping
    // changes: a client that uses the extension no longer gets the core MappingNotify for them
    // unless it asks.
    void useKeyboardExtension()
    {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection.raw(), &xcb_xkb_id);
        if (!extension || !extension->present)
            return;
        auto use = reply<xcb_xkb_use_extension_reply_t>(
            xcb_xkb_use_extension(connection.raw(), XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION).sequence);
        if (!use || !use->supported)
            return;
        const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        reply<xcb_xkb_per_client_flags_reply_t>(
            xcb_xkb_per_client_flags(connection.raw(), XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0).sequence);

        const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
        const uint16_t parts = XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
        const xcb_xkb_select_events_details_t noDetails{};
        xcb_xkb_select_events_aux(connection.raw(), XCB_XKB_ID_USE_CORE_KBD, events, 0, events, parts, parts, &noDetails);
        xkbEvents = extension->first_event;
    }

    QList<xcb_keycode_t> keyCodes(xcb_keysym_t symbol) const
    {
        QList<xcb_keycode_t> codes;
        if (!keySymbols)
            return codes;
        Owned<xcb_keycode_t> list(xcb_key_symbols_get_keycode(keySymbols, symbol));
        for (const xcb_keycode_t* code = list.get(); code && *code != XCB_NO_SYMBOL; ++code) {
            if (!codes.contains(*code))
                codes.append(*code);
        }
        return codes;
    }

    void readKeyboardMapping()
    {
        if (keySymbols)
            xcb_key_symbols_free(keySymbols);
        keySymbols = xcb_key_symbols_alloc(connection.raw());

        numLock = 0;
        const QList<xcb_keycode_t> numLockCodes = keyCodes(numLockSymbol);
        auto mapping = reply<xcb_get_modifier_mapping_reply_t>(xcb_get_modifier_mapping(connection.raw()).sequence);
        if (!mapping)
            return;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                if (numLockCodes.contains(codes[modifier * perModifier + i]))
                    numLock = uint16_t(1u << modifier);
            }
        }
    }

    // Every key that produces `symbol`, each with the modifier set alone and with the lock keys
    // added.
    QList<Combination> combinations(xcb_keysym_t symbol, uint16_t mask) const
    {
        QList<Combination> result;
        for (const xcb_keycode_t code : keyCodes(symbol)) {
            for (const uint16_t locks : {uint16_t(0), uint16_t(XCB_MOD_MASK_LOCK), numLock,
                                         uint16_t(XCB_MOD_MASK_LOCK | numLock)}) {
                const Combination combination{code, uint16_t(mask | locks)};
                if (!result.contains(combination))
                    result.append(combination);
            }
        }
        return result;
    }

    void release(const QList<Combination>& combinations)
    {
        for (const Combination& combination : combinations)
            xcb_ungrab_key(connection.raw(), combination.code, connection.root(), combination.modifiers);
    }

    // Grabs those of `combinations` that are not held yet; ok once all of them are held, else
    // the first failure. What was had of a failure stays held: the caller lets go of it with
    // releaseUnused().
    int take(const QList<Combination>& combinations)
    {
        if (!usable())
            return noDisplay;
        QList<Combination> asked;
        QList<xcb_void_cookie_t> cookies;
        for (const Combination& combination : combinations) {
            if (held.contains(combination))
                continue;
            asked.append(combination);
            cookies.append(xcb_grab_key_checked(connection.raw(), 0, connection.root(), combination.modifiers,
                                                combination.code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
        if (asked.isEmpty())
            return ok;
        const bool answered = sync();
        int status = ok;
        for (qsizetype i = 0; i < asked.size(); ++i) {
            int result = noDisplay;
            if (answered) {
                // Answered already: the round trip above came after these requests.
                Owned<xcb_generic_error_t> error(xcb_request_check(connection.raw(), cookies[i]));
                result = error ? int(error->error_code) : int(ok);
            }
            if (result == ok)
                held.append(asked[i]);
            else if (status == ok)
                status = result;
        }
        // A display that did not answer may still make the grabs later.
        if (!answered)
            release(asked);
        return status;
    }

    // Lets go of every held combination that no working grab uses.
    void releaseUnused()
    {
        QList<Combination> used;
        for (const Grab& grab : std::as_const(grabs))
            used.append(grab.keys);
        QList<Combination> unused;
        for (const Combination& combination : std::as_const(held)) {
            if (!used.contains(combination))
                unused.append(combination);
        }
        release(unused);
        held.removeIf([&](const Combination& combination) { return unused.contains(combination); });
        xcb_flush(connection.raw());
    }

    // Grabs the grab's key (every key that produces its symbol) in every lock variant; ok, or
    // the failure, after which the grab has no keys.
    int grabKeys(Grab& grab)
    {
        grab.keys.clear();
        if (!usable())
            return noDisplay;
        const QList<Combination> wanted = combinations(grab.keySymbol, grab.mask);
        if (wanted.isEmpty())
            return noKeyCode;
        const int status = take(wanted);
        if (status == ok)
            grab.keys = wanted;
        return status;
    }

    // The identifier of the hot key a press belongs to; 0 when it matches none.
    int identify(xcb_keycode_t code, uint16_t state) const
    {
        const uint16_t modifiers = state & relevantModifiers;
        for (const Grab& grab : grabs) {
            if (grab.mask != modifiers)
                continue;
            for (const Combination& combination : grab.keys) {
                if (combination.code == code)
                    return grab.identifier;
            }
        }
        return 0;
    }

    // Moves the grabs to the keys that produce their symbols now. A key that still does stays
    // grabbed throughout: the server tells of a new mapping also when the hot keys' keys have
    // not moved (whenever the core keyboard takes the keymap of another device, as on the first
    // key typed through XTEST or on a laptop's own keyboard after an external one), and a key
    // let go and grabbed again would give a press typed in between to the focused window. So
    // the keys every hot key needs now are grabbed first, and only then those that none needs
    // any more are let go: one hot key's new key may be another's old one. A hot key whose keys
    // cannot be had keeps none, as a registration that failed, and is tried again at the next
    // change; the change handler hears of each one that stopped or started working.
    void refreshMapping()
    {
        readKeyboardMapping();
        QList<Change> changes;
        for (Grab& grab : grabs) {
            if (grab.status == ok && grab.keys == combinations(grab.keySymbol, grab.mask))
                continue;
            const int status = grabKeys(grab);
            if (status != grab.status)
                changes.append(Change{grab.identifier, status});
            grab.status = status;
        }
        releaseUnused();
        if (!changes.isEmpty() && changeHandler)
            changeHandler(changes);
    }
};

X11HotKeyGrabber::X11HotKeyGrabber(const QByteArray& displayName)
    : m_state(std::make_unique<State>(displayName))
{
    if (!m_state->usable())
        return;
    m_state->useKeyboardExtension();
    m_state->readKeyboardMapping();
}

X11HotKeyGrabber::~X11HotKeyGrabber()
{
    m_state->notifier.reset();
    if (m_state->keySymbols)
        xcb_key_symbols_free(m_state->keySymbols);
    // Closing the connection (with the state) releases every grab made on it.
}

bool X11HotKeyGrabber::isOpen() const
{
    return m_state->usable();
}

int X11HotKeyGrabber::installPressHandler(PressHandler handler)
{
    if (!isOpen())
        return noDisplay;
    if (!m_state->notifier) {
        m_state->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_state->connection.raw()),
                                                              QSocketNotifier::Read);
        QObject::connect(m_state->notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    }
    m_state->handler = std::move(handler);
    // Events may have been read into the connection's queue before the notifier watched it.
    readEventsSoon();
    return ok;
}

void X11HotKeyGrabber::installChangeHandler(ChangeHandler handler)
{
    m_state->changeHandler = std::move(handler);
}

HotKeyGrabber::Registration X11HotKeyGrabber::registerHotKey(int identifier, quint32 keySymbol, Modifiers modifiers)
{
    State::Grab grab;
    grab.identifier = identifier;
    grab.keySymbol = keySymbol;
    grab.mask = modifierMask(modifiers);
    const int status = m_state->grabKeys(grab);
    // Waiting for the server's answer reads events that the socket will not announce again.
    readEventsSoon();
    if (status != ok) {
        // What was had of its keys, unless another hot key has it too.
        if (m_state->usable())
            m_state->releaseUnused();
        return Registration{status, std::nullopt};
    }
    grab.handle = m_state->nextHandle++;
    m_state->grabs.append(grab);
    return Registration{ok, grab.handle};
}

void X11HotKeyGrabber::unregisterAll()
{
    m_state->grabs.clear();
    if (m_state->usable())
        m_state->releaseUnused();
    m_state->held.clear();
    m_state->down.clear();
}

void X11HotKeyGrabber::refreshMappingSoon()
{
    // One change often comes as several notifications: one refresh for all of them, after the
    // events read with them.
    if (m_state->refreshQueued)
        return;
    m_state->refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_state->refreshQueued = false;
        if (m_state->usable())
            m_state->refreshMapping();
        readEvents();
    });
}

void X11HotKeyGrabber::readEventsSoon()
{
    if (m_state->notifier)
        QTimer::singleShot(0, this, [this] { readEvents(); });
}

void X11HotKeyGrabber::readEvents()
{
    State& state = *m_state;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(state.connection.raw())) {
        Owned<xcb_generic_event_t> event(raw);
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
            const bool repeat = state.down.contains(press->detail)
                             || (state.released.contains(press->detail) && state.released.value(press->detail) == press->time);
            state.down.insert(press->detail);
            if (!repeat && state.handler)
                state.handler(state.identify(press->detail, press->state));
            break;
        }
        case XCB_KEY_RELEASE: {
            const auto* release = reinterpret_cast<const xcb_key_release_event_t*>(event.get());
            state.down.remove(release->detail);
            state.released.insert(release->detail, release->time);
            break;
        }
        case XCB_MAPPING_NOTIFY: {
            const auto* mapping = reinterpret_cast<const xcb_mapping_notify_event_t*>(event.get());
            if (mapping->request == XCB_MAPPING_KEYBOARD || mapping->request == XCB_MAPPING_MODIFIER)
                refreshMappingSoon();
            break;
        }
        default:
            // The keyboard extension's events share one code; the second byte tells them apart.
            if (state.xkbEvents && (event->response_type & 0x7f) == state.xkbEvents
                && (event->pad0 == XCB_XKB_MAP_NOTIFY || event->pad0 == XCB_XKB_NEW_KEYBOARD_NOTIFY))
                refreshMappingSoon();
            break; // otherwise errors of requests without answers: nothing else is asked for
        }
    }
    // A display that went away would keep the socket readable for ever.
    if (xcb_connection_has_error(state.connection.raw()) && state.notifier)
        state.notifier->setEnabled(false);
}
