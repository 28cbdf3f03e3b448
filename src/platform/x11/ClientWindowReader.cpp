#include "platform/x11/ClientWindowReader.h"

#include <QHash>
#include <QSysInfo>

#include <unistd.h>

#include <vector>

namespace {

// ICCCM's WM_STATE value of a minimised (iconic) window.
constexpr uint32_t iconicState = 3;

enum Property { Pid, Machine, Class, GtkId, Type, Transient, State, WmState, Mark, PropertyCount };

// The two strings of WM_CLASS: instance, then class.
std::pair<QString, QString> splitClass(const QByteArray& value)
{
    const QList<QByteArray> parts = value.split('\0');
    const QString instance = parts.size() > 0 ? QString::fromLatin1(parts.at(0)) : QString();
    const QString wmClass = parts.size() > 1 ? QString::fromLatin1(parts.at(1)) : QString();
    return {instance, wmClass};
}

} // namespace

ClientWindowReader::ClientWindowReader(const X11Connection& connection, const DesktopEntries& entries)
    : m_connection(connection)
    , m_entries(entries)
    , m_ownPid(static_cast<qint64>(getpid()))
    , m_hostName(QSysInfo::machineHostName().toLocal8Bit())
{
}

std::optional<QList<xcb_window_t>> ClientWindowReader::clientList(bool stacking,
                                                                  X11Connection::Clock::time_point deadline) const
{
    if (!m_connection.isOpen())
        return std::nullopt;
    const xcb_atom_t list = m_connection.atom(stacking ? X11Connection::NET_CLIENT_LIST_STACKING
                                                       : X11Connection::NET_CLIENT_LIST);
    const auto cookie = m_connection.requestProperty(m_connection.root(), list, 1u << 16);
    const auto answer = m_connection.propertyReply(cookie, deadline);
    if (!answer || answer->type != XCB_ATOM_WINDOW)
        return std::nullopt;
    QList<xcb_window_t> windows;
    for (uint32_t window : X11Connection::cardinals(answer.get()))
        windows.append(window);
    return windows;
}

std::optional<QList<ClientWindow>> ClientWindowReader::clients() const
{
    const auto deadline = m_connection.deadline();
    const auto windows = clientList(false, deadline);
    if (!windows)
        return std::nullopt;
    return read(*windows, deadline);
}

bool ClientWindowReader::isStandardType(const QList<uint32_t>& types) const
{
    // The first type this layer knows decides (toolkits may put their own types first);
    // a window without a known type is a normal one.
    for (uint32_t type : types) {
        for (int atom = X11Connection::NET_WM_WINDOW_TYPE_DESKTOP; atom <= X11Connection::NET_WM_WINDOW_TYPE_NORMAL;
             ++atom) {
            if (type == m_connection.atom(static_cast<X11Connection::Atom>(atom)))
                return atom == X11Connection::NET_WM_WINDOW_TYPE_NORMAL;
        }
    }
    return true;
}

QList<ClientWindow> ClientWindowReader::read(const QList<xcb_window_t>& windows,
                                             X11Connection::Clock::time_point deadline) const
{
    QList<ClientWindow> result;
    if (!m_connection.isOpen() || windows.isEmpty())
        return result;
    const xcb_atom_t properties[PropertyCount] = {
        m_connection.atom(X11Connection::NET_WM_PID),
        XCB_ATOM_WM_CLIENT_MACHINE,
        XCB_ATOM_WM_CLASS,
        m_connection.atom(X11Connection::GTK_APPLICATION_ID),
        m_connection.atom(X11Connection::NET_WM_WINDOW_TYPE),
        XCB_ATOM_WM_TRANSIENT_FOR,
        m_connection.atom(X11Connection::NET_WM_STATE),
        m_connection.atom(X11Connection::WM_STATE),
        m_connection.atom(X11Connection::QUORVANT_HIDDEN),
    };
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(static_cast<size_t>(windows.size()) * PropertyCount);
    for (xcb_window_t window : windows) {
        for (xcb_atom_t property : properties)
            cookies.push_back(m_connection.requestProperty(window, property, 256));
    }

    struct Raw {
        ClientWindow window;
        bool hasPid = false;
        QString wmClass;
        QString instance;
        QString gtkId;
    };
    std::vector<Raw> raws;
    raws.reserve(static_cast<size_t>(windows.size()));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        X11Connection::ReplyPtr<xcb_get_property_reply_t> replies[PropertyCount];
        bool vanished = false;
        for (int p = 0; p < PropertyCount; ++p) {
            replies[p] = m_connection.propertyReply(cookies[static_cast<size_t>(i * PropertyCount + p)], deadline);
            vanished = vanished || !replies[p];
        }
        if (vanished)
            continue; // gone (BadWindow) or the server did not answer in time

        Raw raw;
        raw.window.id = windows.at(i);
        const QList<uint32_t> pid = X11Connection::cardinals(replies[Pid].get());
        if (!pid.isEmpty() && pid.first() != 0) {
            raw.window.pid = pid.first();
            raw.hasPid = true;
        }
        QByteArray machine = X11Connection::bytes(replies[Machine].get());
        machine.truncate(machine.indexOf('\0') >= 0 ? machine.indexOf('\0') : machine.size());
        // A pid names a process on the machine the client runs on; only there is it ours.
        raw.window.ownProcess = raw.hasPid && raw.window.pid == m_ownPid
                                && (machine.isEmpty() || machine == m_hostName);
        std::tie(raw.instance, raw.wmClass) = splitClass(X11Connection::bytes(replies[Class].get()));
        raw.gtkId = QString::fromUtf8(X11Connection::bytes(replies[GtkId].get()));
        const bool transient = !X11Connection::cardinals(replies[Transient].get()).isEmpty()
                               && X11Connection::cardinals(replies[Transient].get()).first() != XCB_WINDOW_NONE;
        raw.window.standard = !transient && isStandardType(X11Connection::cardinals(replies[Type].get()));
        const QList<uint32_t> state = X11Connection::cardinals(replies[State].get());
        const QList<uint32_t> wmState = X11Connection::cardinals(replies[WmState].get());
        raw.window.minimized = state.contains(m_connection.atom(X11Connection::NET_WM_STATE_HIDDEN))
                               || (!wmState.isEmpty() && wmState.first() == iconicState);
        const QList<uint32_t> mark = X11Connection::cardinals(replies[Mark].get());
        raw.window.hiddenMark = mark.isEmpty() ? 0 : mark.first();
        raws.push_back(raw);
    }

    // A window without a pid still belongs to the process of the other windows its X client
    // made (resource ids carry the client's bits), as long as one of them names the pid.
    QHash<uint32_t, Raw*> byClient;
    for (Raw& raw : raws) {
        if (raw.hasPid)
            byClient.insert(m_connection.clientBits(raw.window.id), &raw);
    }
    for (Raw& raw : raws) {
        if (raw.hasPid)
            continue;
        if (const Raw* sibling = byClient.value(m_connection.clientBits(raw.window.id))) {
            raw.window.pid = sibling->window.pid;
            raw.window.ownProcess = sibling->window.ownProcess;
        }
    }

    result.reserve(static_cast<qsizetype>(raws.size()));
    for (Raw& raw : raws) {
        QString identity = raw.gtkId;
        if (identity.isEmpty())
            identity = m_entries.identityForWindowClass(raw.wmClass, raw.instance).value_or(QString());
        if (identity.isEmpty())
            identity = !raw.wmClass.isEmpty() ? raw.wmClass : raw.instance;
        raw.window.identity = identity;
        const auto entry = m_entries.entry(identity);
        raw.window.name = entry ? entry->name : (!raw.wmClass.isEmpty() ? raw.wmClass : identity);
        result.append(raw.window);
    }
    return result;
}
