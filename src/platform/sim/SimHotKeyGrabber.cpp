/*
 * Hot keys are plain list entries here: a registration is checked against the combinations marked
 * as taken before it gets a handle, while simulated presses and changes go straight to the stored
 * handlers without consulting the registrations.
 */
#include "platform/sim/SimHotKeyGrabber.h"

void SimHotKeyGrabber::setTaken(quint32 keySymbol, Modifiers modifiers, int status)
{
    m_taken.append(Taken{keySymbol, modifiers, status});
}

void SimHotKeyGrabber::simulatePress(int identifier)
{
    if (m_handler)
        m_handler(identifier);
}

void SimHotKeyGrabber::simulateChanges(const QList<Change>& changes)
{
    if (m_changeHandler)
        m_changeHandler(changes);
}

void SimHotKeyGrabber::installChangeHandler(ChangeHandler handler)
{
    m_changeHandler = std::move(handler);
}

int SimHotKeyGrabber::installPressHandler(PressHandler handler)
{
    ++m_installCount;
    // With a failing status the handler installed before, if there was one, stays in force.
    if (m_installStatus == ok)
        m_handler = std::move(handler);
    return m_installStatus;
}

HotKeyGrabber::Registration SimHotKeyGrabber::registerHotKey(int identifier, quint32 keySymbol, Modifiers modifiers)
{
    for (const Taken& other : m_taken) {
        if (other.keySymbol == keySymbol && other.modifiers == modifiers)
            return Registration{other.status, std::nullopt};
    }
    // The counter is not reset by unregisterAll(), so a handle is not given out twice.
    const quint64 handle = m_nextHandle++;
    m_registrations.append(Entry{identifier, keySymbol, modifiers, handle});
    return Registration{ok, handle};
}

void SimHotKeyGrabber::unregisterAll()
{
    m_registrations.clear();
}
