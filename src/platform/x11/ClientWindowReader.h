#pragma once

#include "platform/CurrentDesktopEntries.h"
#include "platform/x11/ClientWindow.h"
#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

class WindowBatch;

// Reads the window manager's client list and what decides each client window's application
// (pid, identity) and kind. That part rarely changes during a window's life, so it is read
// once per window and kept until the window leaves the client list or the server reports a
// change of one of those properties (a PropertyNotify, which the reader asks for on every
// window it reads): with a warm cache the list of clients costs one request. The identity (the
// desktop-entry ID and name) is worked out once per window and set of desktop entries, so an
// application installed while its windows are open is known by its entry from then on. State
// that changes (minimised, Quorvant's hide mark) is read on demand, for the windows asked about
// only. Requests are pipelined: all are sent first and their answers collected against one
// deadline. Every method may be called from several threads at once.
//
// The connection's events must reach handleEvent(), and should be taken off it as they come
// (a socket notifier): otherwise they wait on the connection until its next request.
class ClientWindowReader {
public:
    using Deadline = X11Connection::Clock::time_point;

    // The values of Quorvant's hide mark on a window.
    static constexpr quint32 hiddenByUs = 1;       // minimised by hide; unhide restores it
    static constexpr quint32 alreadyMinimized = 2; // was minimised before hide; unhide leaves it

    // The order of a client list: _NET_CLIENT_LIST or _NET_CLIENT_LIST_STACKING.
    enum class Order {
        oldestFirst,
        bottomToTop
    };

    // What a window's changing state says; which parts were read depends on the request.
    struct State {
        bool minimized = false; // _NET_WM_STATE_HIDDEN, or ICCCM iconic on the workspace in view
        bool elsewhere = false; // on a workspace out of view (read with the minimised state)
        quint32 hiddenMark = 0; // Quorvant's hide mark; 0 when there is none
    };
    enum StatePart {
        minimizedPart = 1,
        markPart = 2
    };

    ClientWindowReader(const X11Connection& connection, const CurrentDesktopEntries& entries);

    // The client windows in this order, windows that vanished meanwhile (or could not be read
    // in time) left out; nothing when the list itself cannot be read.
    std::optional<QList<ClientWindow>> clients(Order order, Deadline deadline);

    // The same; `alongside`, when given, is called once the list is asked for, before its answer
    // is awaited, so that what it asks comes with the list.
    std::optional<QList<ClientWindow>> clients(Order order, Deadline deadline, const std::function<void()>& alongside);
    // The windows known from the lists read before, with what was read of them, as far as it
    // still holds: the windows a new list most likely holds. Without a request; in no order.
    QList<ClientWindow> knownClients() const;

    // Normal type (or none) and not transient. Known from the last client list when the window
    // was on it (without a request), read otherwise; nothing when it cannot be read.
    std::optional<bool> isStandard(xcb_window_t window, Deadline deadline) const;
    // The same when it is known without a request; nothing otherwise.
    std::optional<bool> knownStandard(xcb_window_t window) const;

    // The state parts (StatePart flags) of these windows; windows that cannot be read are left out.
    QHash<xcb_window_t, State> states(const QList<xcb_window_t>& windows, int parts, Deadline deadline) const;

    // clients() with the state parts of every client window, in one round trip when the list
    // holds no window that was not on the last one: the states of the windows known from before
    // are asked with the list, the others' after it.
    struct ClientsAndStates {
        QList<ClientWindow> clients;
        QHash<xcb_window_t, State> states;
    };
    std::optional<ClientsAndStates> clientsWithStates(Order order, int parts, Deadline deadline);

    // Those of these windows whose WM_PROTOCOLS take WM_DELETE_WINDOW: the ones that can be
    // asked to close.
    QSet<xcb_window_t> closable(const QList<xcb_window_t>& windows, Deadline deadline) const;

    // Notes a change of a property that decides a window's application or kind, so that the
    // window is read again. Any thread.
    void handleEvent(const xcb_generic_event_t& event);

private:
    // What is kept per window.
    struct Known {
        unsigned int readAt = 0; // sequence number of the first request that read it
        bool hasPid = false;
        qint64 pid = 0;
        bool onThisMachine = true; // WM_CLIENT_MACHINE names this host (or nothing)
        bool standard = false;
        QString applicationId; // _GTK_APPLICATION_ID
        QString wmClass;
        QString instance;
        // The application's identity and name as `namedWith` gives them; worked out again
        // when the desktop entries are replaced.
        std::shared_ptr<const DesktopEntries> namedWith;
        QString identity;
        QString name;
    };

    // `alongside`, when given, is called once the list is asked for, before its answer is awaited.
    std::optional<QList<xcb_window_t>> clientList(Order order, Deadline deadline, unsigned int* sequence,
                                                  const std::function<void()>& alongside) const;
    static unsigned stateFields(int parts);
    QHash<xcb_window_t, State> takeStates(WindowBatch& batch, int parts, Deadline deadline) const;
    QHash<xcb_window_t, Known> readKnown(const QList<xcb_window_t>& windows, Deadline deadline) const;
    // Whether what was read of `window` at `known.readAt` still holds: no change of it was
    // reported since. Under m_knownMutex.
    bool stillHolds(xcb_window_t window, const Known& known) const;
    // What is told of `window`, known as `known`, whose process is known as `process` (nothing
    // when no pid is known for it).
    ClientWindow clientOf(xcb_window_t window, const Known& known, const Known* process) const;
    // The window's application identity and display name.
    static std::pair<QString, QString> application(const Known& known, const DesktopEntries& entries);

    const X11Connection& m_connection;
    const CurrentDesktopEntries& m_entries;
    qint64 m_ownPid = 0;
    QByteArray m_hostName;

    // The identity properties whose change makes a window be read again.
    QSet<xcb_atom_t> m_identityAtoms;

    mutable std::mutex m_knownMutex;
    QHash<xcb_window_t, Known> m_known;
    // The sequence number of the last change of a window's identity properties the server
    // reported (the last request of ours it had handled by then).
    QHash<xcb_window_t, unsigned int> m_changedAt;
};
