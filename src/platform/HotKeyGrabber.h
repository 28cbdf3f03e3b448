#pragma once

#include <QList>
#include <QtGlobal>

#include <functional>
#include <optional>

// System-wide keyboard shortcuts: a key pressed together with a set of modifier keys reaches
// this program whichever window has the focus. Each registration carries a whole-number
// identifier, and every press of a registered combination is handed to one press handler
// with that identifier, on the main thread.
//
// The handler is called from the grabber's own event handling: it must not do the work of the
// press there, but queue it (HotKeys does).
class HotKeyGrabber {
public:
    // Modifier keys, combined with |.
    enum Modifier : unsigned {
        control = 1u << 0, // ⌃
        alt = 1u << 1,     // ⌥
        super = 1u << 2,   // Super
        shift = 1u << 3,   // ⇧
    };
    using Modifiers = unsigned;

    // Keys are named by their X key symbols: for the digits and lower-case letters these equal
    // the characters' ASCII codes; the arrow keys have their own.
    struct KeySymbol {
        static constexpr quint32 digit(int n) { return quint32('0' + n); }
        static constexpr quint32 letter(char lowerCase) { return quint32(lowerCase); }
        static constexpr quint32 left = 0xff51;
        static constexpr quint32 up = 0xff52;
        static constexpr quint32 right = 0xff53;
    };

    // Status codes of a registration and of installing the press handler.
    enum Status : int {
        ok = 0,
        // Another program (or the window manager) already holds the combination; the X error
        // code BadAccess. Other X errors are passed on with their own codes (all below 256).
        taken = 10,
        // The current keyboard mapping has no key that produces the key symbol.
        noKeyCode = 256,
        // No connection to the display, or the display stopped answering.
        noDisplay = 257,
    };

    struct Registration {
        int status = ok;
        // Set exactly when the registration succeeded.
        std::optional<quint64> handle;
    };

    using PressHandler = std::function<void(int identifier)>;

    // A registered hot key that stopped or started working again when the keyboard changed:
    // its key could not be had (status: why), or could be had again (status ok).
    struct Change {
        int identifier = 0;
        int status = ok;
    };
    using ChangeHandler = std::function<void(const QList<Change>& changes)>;

    virtual ~HotKeyGrabber() = default;

    // Makes `handler` receive every press from now on; returns a status (ok or a failure, in
    // which case presses are not delivered). Installing again replaces the handler.
    virtual int installPressHandler(PressHandler handler) = 0;

    // Makes `handler` hear, on the main thread, of the registered hot keys that a change of the
    // keyboard mapping took from this program or gave back, once the grabber has followed the
    // change; nothing is told while no hot key's state changed. Installing again replaces it.
    virtual void installChangeHandler(ChangeHandler handler) = 0;

    // Registers key + modifiers under `identifier`. A failure leaves nothing registered for
    // this combination; the other registrations are not affected. A held key is one press:
    // the key's auto-repeat is not reported.
    virtual Registration registerHotKey(int identifier, quint32 keySymbol, Modifiers modifiers) = 0;

    // Removes every registration of this grabber.
    virtual void unregisterAll() = 0;
};
