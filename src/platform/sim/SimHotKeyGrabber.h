#pragma once

#include "platform/HotKeyGrabber.h"

#include <QList>
#include <QPair>

// An in-memory grabber for tests: keeps the registrations it was given, refuses combinations it
// was told are taken, and delivers presses and keyboard changes that the test simulates,
// synchronously from simulatePress() and simulateChanges() as a real event source would from its
// event handling. Main thread.
class SimHotKeyGrabber final : public HotKeyGrabber {
public:
    struct Entry {
        int identifier = 0;
        quint32 keySymbol = 0;
        Modifiers modifiers = 0;
        quint64 handle = 0;
    };

    // The registrations in force, in the order they were made.
    const QList<Entry>& registrations() const { return m_registrations; }
    // How many times a handler was installed (also the failed attempts).
    int installCount() const { return m_installCount; }

    // Another program holds key + modifiers: registering it gives `status`.
    void setTaken(quint32 keySymbol, Modifiers modifiers, int status = taken);
    // The status the next installations of the handler give.
    void setInstallStatus(int status) { m_installStatus = status; }

    // Hands a press with this identifier to the installed handler (nothing without one).
    void simulatePress(int identifier);
    // Tells the installed change handler of hot keys a keyboard change took or gave back.
    void simulateChanges(const QList<Change>& changes);

    int installPressHandler(PressHandler handler) override;
    void installChangeHandler(ChangeHandler handler) override;
    Registration registerHotKey(int identifier, quint32 keySymbol, Modifiers modifiers) override;
    void unregisterAll() override;

private:
    struct Taken {
        quint32 keySymbol;
        Modifiers modifiers;
        int status;
    };

    QList<Entry> m_registrations;
    QList<Taken> m_taken;
    PressHandler m_handler;
    ChangeHandler m_changeHandler;
    int m_installStatus = ok;
    int m_installCount = 0;
    quint64 m_nextHandle = 1;
};
