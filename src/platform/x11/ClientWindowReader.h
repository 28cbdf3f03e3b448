#pragma once

#include "platform/DesktopEntries.h"
#include "platform/x11/ClientWindow.h"
#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <QList>

#include <optional>

// Reads the window manager's client list and, for each client window, the properties that
// decide its application (pid, identity), its kind and its state. Requests are pipelined: all
// are sent first and their answers collected against one deadline.
class ClientWindowReader {
public:
    // The values of Quorvant's hide mark on a window.
    static constexpr quint32 hiddenByUs = 1;       // minimised by hide; unhide restores it
    static constexpr quint32 alreadyMinimized = 2; // was minimised before hide; unhide leaves it

    ClientWindowReader(const X11Connection& connection, const DesktopEntries& entries);

    // _NET_CLIENT_LIST (oldest first) or _NET_CLIENT_LIST_STACKING (bottom to top); nothing
    // when it cannot be read.
    std::optional<QList<xcb_window_t>> clientList(bool stacking, X11Connection::Clock::time_point deadline) const;

    // Every client window in client-list order, windows that vanished meanwhile left out.
    std::optional<QList<ClientWindow>> clients() const;

    // These windows only (with their application resolved as in clients()); windows that
    // cannot be read are left out.
    QList<ClientWindow> read(const QList<xcb_window_t>& windows, X11Connection::Clock::time_point deadline) const;

private:
    bool isStandardType(const QList<uint32_t>& types) const;

    const X11Connection& m_connection;
    const DesktopEntries& m_entries;
    qint64 m_ownPid = 0;
    QByteArray m_hostName;
};
