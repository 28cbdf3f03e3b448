#pragma once

#include "platform/HotKeyGrabber.h"

#include <QByteArray>
#include <QObject>

#include <memory>

// Hot keys on an X display: each registration is a passive key grab on the root window, made on
// a connection of this grabber's own. The grab is made for the modifier set alone and with
// NumLock, CapsLock and both added, so the locks do not disable the hot keys. Key codes come from
// the key symbols through the keyboard mapping in force, and are looked up again when the mapping
// changes; a key that still produces its symbol stays grabbed all the while.
//
// A combination that another client already grabbed is refused by the server (BadAccess); that
// registration fails with status `taken` and leaves no grab behind, the others are unaffected.
// A registered hot key whose keys cannot be had after a mapping change is told to the change
// handler, and tried again at every later change.
//
// Presses are read on the main thread from the connection's socket. A held key is reported once:
// the server is asked for detectable auto-repeat (repeats then come as presses without releases),
// and only the first press until the key's release is passed on; where the server cannot do
// that, the release + press pairs of a repeat share one timestamp and are passed over as well.
class X11HotKeyGrabber final : public QObject, public HotKeyGrabber {
public:
    // Empty: $DISPLAY. A display that cannot be reached gives a grabber whose every call fails
    // with noDisplay.
    explicit X11HotKeyGrabber(const QByteArray& displayName);
    ~X11HotKeyGrabber() override;
    X11HotKeyGrabber(const X11HotKeyGrabber&) = delete;
    X11HotKeyGrabber& operator=(const X11HotKeyGrabber&) = delete;

    bool isOpen() const;

    // Needs the application object: presses are read from the main thread's event loop.
    int installPressHandler(PressHandler handler) override;
    void installChangeHandler(ChangeHandler handler) override;
    Registration registerHotKey(int identifier, quint32 keySymbol, Modifiers modifiers) override;
    void unregisterAll() override;

private:
    struct State;

    void readEvents();
    void readEventsSoon();
    void refreshMappingSoon();

    std::unique_ptr<State> m_state;
};
