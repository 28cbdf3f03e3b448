#include "platform/x11/ClientWindowReader.h"

#include <QSysInfo>

#include <unistd.h>

#include <cstdint>
#include <tuple>
#include <vector>

namespace {

// ICCCM's WM_STATE value of a minimised (iconic) window.
constexpr uint32_t iconicState = 3;

// The properties that decide a window's application and kind.
enum KnownProperty {
    Pid,
    Machine,
    Class,
    GtkId,
    Type,
    Transient,
    KnownPropertyCount
};

// The two strings of WM_CLASS: instance, then class.
std::pair<QString, QString> splitClass(const QByteArray& value)
{
    const QList<QByteArray> parts = value.split('\0');
    const QString instance = parts.size() > 0 ? QString::fromLatin1(parts.at(0)) : QString();
    const QString wmClass = parts.size() > 1 ? QString::fromLatin1(parts.at(1)) : QString();
    return {instance, wmClass};
}

// Whether request `later` was sent after request `earlier` (sequence numbers wrap around).
bool sentAfter(unsigned int later, unsigned int earlier)
{
    return static_cast<int32_t>(static_cast<uint32_t>(later - earlier)) > 0;
}

} // namespace

ClientWindowReader::ClientWindowReader(const X11Connection& connection, const CurrentDesktopEntries& entries)
    : m_connection(connection)
    , m_entries(entries)
    , m_ownPid(static_cast<qint64>(getpid()))
    , m_hostName(QSysInfo::machineHostName().toLocal8Bit())
{
}

std::optional<QList<xcb_window_t>> ClientWindowReader::clientList(Order order, Deadline deadline,
                                                                  unsigned int* sequence) const
{
    if (!m_connection.isOpen())
        return std::nullopt;
    const xcb_atom_t list = m_connection.atom(order == Order::bottomToTop ? X11Connection::NET_CLIENT_LIST_STACKING
                                                                          : X11Connection::NET_CLIENT_LIST);
    const auto cookie = m_connection.requestProperty(m_connection.root(), list, 1u << 16);
    const auto answer = m_connection.propertyReply(cookie, deadline);
    if (!answer || answer->type != XCB_ATOM_WINDOW)
        return std::nullopt;
    *sequence = cookie.sequence;
    QList<xcb_window_t> windows;
    for (uint32_t window : X11Connection::cardinals(answer.get()))
        windows.append(window);
    return windows;
}

std::optional<QList<ClientWindow>> ClientWindowReader::clients(Order order, Deadline deadline)
{
    unsigned int listedAt = 0;
    const auto windows = clientList(order, deadline, &listedAt);
    if (!windows)
        return std::nullopt;

    QHash<xcb_window_t, Known> known;
    QList<xcb_window_t> unknown;
    {
        const QSet<xcb_window_t> listed(windows->cbegin(), windows->cend());
        std::lock_guard lock(m_knownMutex);
        // A window that left the list is gone, and its id may come back on another window.
        // Only what was read before this list was asked for can be judged by it.
        for (auto it = m_known.begin(); it != m_known.end();) {
            if (!listed.contains(it.key()) && sentAfter(listedAt, it->readAt))
                it = m_known.erase(it);
            else
                ++it;
        }
        for (xcb_window_t window : *windows) {
            const auto it = m_known.constFind(window);
            if (it != m_known.constEnd())
                known.insert(window, *it);
            else
                unknown.append(window);
        }
    }
    if (!unknown.isEmpty()) {
        const QHash<xcb_window_t, Known> read = readKnown(unknown, deadline);
        std::lock_guard lock(m_knownMutex);
        for (auto it = read.cbegin(); it != read.cend(); ++it) {
            m_known.insert(it.key(), *it);
            known.insert(it.key(), *it);
        }
    }

    // A window without a pid still belongs to the process of the other windows its X client
    // made (resource ids carry the client's bits), as long as one of them names the pid.
    QHash<uint32_t, const Known*> byClient;
    for (xcb_window_t window : *windows) {
        const auto it = known.constFind(window);
        if (it != known.constEnd() && it->hasPid)
            byClient.insert(m_connection.clientBits(window), &*it);
    }

    const std::shared_ptr<const DesktopEntries> entries = m_entries.get();
    QList<ClientWindow> result;
    result.reserve(windows->size());
    for (xcb_window_t window : *windows) {
        const auto it = known.constFind(window);
        if (it == known.constEnd())
            continue; // gone (BadWindow) or the server did not answer in time
        ClientWindow client;
        client.id = window;
        std::tie(client.identity, client.name) = application(*it, *entries);
        client.standard = it->standard;
        const Known* process = it->hasPid ? &*it : byClient.value(m_connection.clientBits(window));
        if (process) {
            client.pid = process->pid;
            // A pid names a process on the machine the client runs on; only there is it ours.
            client.ownProcess = process->pid == m_ownPid && process->onThisMachine;
        }
        result.append(client);
    }
    return result;
}

QHash<xcb_window_t, ClientWindowReader::Known> ClientWindowReader::readKnown(const QList<xcb_window_t>& windows,
                                                                             Deadline deadline) const
{
    QHash<xcb_window_t, Known> result;
    if (!m_connection.isOpen() || windows.isEmpty())
        return result;
    const xcb_atom_t properties[KnownPropertyCount] = {
        m_connection.atom(X11Connection::NET_WM_PID),
        XCB_ATOM_WM_CLIENT_MACHINE,
        XCB_ATOM_WM_CLASS,
        m_connection.atom(X11Connection::GTK_APPLICATION_ID),
        m_connection.atom(X11Connection::NET_WM_WINDOW_TYPE),
        XCB_ATOM_WM_TRANSIENT_FOR,
    };
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(static_cast<size_t>(windows.size()) * KnownPropertyCount);
    for (xcb_window_t window : windows) {
        for (xcb_atom_t property : properties)
            cookies.push_back(m_connection.requestProperty(window, property, 256));
    }

    for (qsizetype i = 0; i < windows.size(); ++i) {
        X11Connection::ReplyPtr<xcb_get_property_reply_t> replies[KnownPropertyCount];
        bool vanished = false;
        for (int p = 0; p < KnownPropertyCount; ++p) {
            replies[p] = m_connection.propertyReply(cookies[static_cast<size_t>(i * KnownPropertyCount + p)], deadline);
            vanished = vanished || !replies[p];
        }
        if (vanished)
            continue;

        Known known;
        known.readAt = cookies[static_cast<size_t>(i * KnownPropertyCount)].sequence;
        const QList<uint32_t> pid = X11Connection::cardinals(replies[Pid].get());
        if (!pid.isEmpty() && pid.first() != 0) {
            known.pid = pid.first();
            known.hasPid = true;
        }
        QByteArray machine = X11Connection::bytes(replies[Machine].get());
        machine.truncate(machine.indexOf('\0') >= 0 ? machine.indexOf('\0') : machine.size());
        known.onThisMachine = machine.isEmpty() || machine == m_hostName;
        known.standard = !isTransient(replies[Transient].get())
                      && isStandardType(X11Connection::cardinals(replies[Type].get()));

        std::tie(known.instance, known.wmClass) = splitClass(X11Connection::bytes(replies[Class].get()));
        known.applicationId = QString::fromUtf8(X11Connection::bytes(replies[GtkId].get()));
        result.insert(windows.at(i), known);
    }
    return result;
}

std::pair<QString, QString> ClientWindowReader::application(const Known& known, const DesktopEntries& entries)
{
    QString identity = known.applicationId;
    if (identity.isEmpty())
        identity = entries.identityForWindowClass(known.wmClass, known.instance).value_or(QString());
    if (identity.isEmpty())
        identity = !known.wmClass.isEmpty() ? known.wmClass : known.instance;
    const auto entry = entries.entry(identity);
    QString name = entry ? entry->name : (!known.wmClass.isEmpty() ? known.wmClass : identity);
    return {identity, name};
}

std::optional<bool> ClientWindowReader::isStandard(xcb_window_t window, Deadline deadline) const
{
    {
        std::lock_guard lock(m_knownMutex);
        const auto it = m_known.constFind(window);
        if (it != m_known.constEnd())
            return it->standard;
    }
    if (!m_connection.isOpen())
        return std::nullopt;
    const auto typeCookie = m_connection.requestProperty(window, m_connection.atom(X11Connection::NET_WM_WINDOW_TYPE), 256);
    const auto transientCookie = m_connection.requestProperty(window, XCB_ATOM_WM_TRANSIENT_FOR, 1);
    const auto type = m_connection.propertyReply(typeCookie, deadline);
    const auto transientFor = m_connection.propertyReply(transientCookie, deadline);
    if (!type || !transientFor)
        return std::nullopt;
    return !isTransient(transientFor.get()) && isStandardType(X11Connection::cardinals(type.get()));
}

QHash<xcb_window_t, ClientWindowReader::State> ClientWindowReader::states(const QList<xcb_window_t>& windows,
                                                                          int parts, Deadline deadline) const
{
    QHash<xcb_window_t, State> result;
    if (!m_connection.isOpen() || windows.isEmpty() || parts == 0)
        return result;
    QList<xcb_atom_t> properties;
    if (parts & minimizedPart)
        properties << m_connection.atom(X11Connection::NET_WM_STATE) << m_connection.atom(X11Connection::WM_STATE);
    if (parts & markPart)
        properties << m_connection.atom(X11Connection::QUORVANT_HIDDEN);
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(static_cast<size_t>(windows.size() * properties.size()));
    for (xcb_window_t window : windows) {
        for (xcb_atom_t property : properties)
            cookies.push_back(m_connection.requestProperty(window, property, 256));
    }

    const xcb_atom_t hidden = m_connection.atom(X11Connection::NET_WM_STATE_HIDDEN);
    size_t next = 0;
    for (xcb_window_t window : windows) {
        std::vector<X11Connection::ReplyPtr<xcb_get_property_reply_t>> replies;
        bool readable = true;
        for (qsizetype p = 0; p < properties.size(); ++p) {
            replies.push_back(m_connection.propertyReply(cookies[next++], deadline));
            readable = readable && replies.back();
        }
        if (!readable)
            continue;
        State state;
        size_t at = 0;
        if (parts & minimizedPart) {
            const QList<uint32_t> netState = X11Connection::cardinals(replies[at++].get());
            const QList<uint32_t> wmState = X11Connection::cardinals(replies[at++].get());
            state.minimized = netState.contains(hidden) || (!wmState.isEmpty() && wmState.first() == iconicState);
        }
        if (parts & markPart) {
            const QList<uint32_t> mark = X11Connection::cardinals(replies[at++].get());
            state.hiddenMark = mark.isEmpty() ? 0 : mark.first();
        }
        result.insert(window, state);
    }
    return result;
}

QSet<xcb_window_t> ClientWindowReader::closable(const QList<xcb_window_t>& windows, Deadline deadline) const
{
    QSet<xcb_window_t> result;
    if (!m_connection.isOpen())
        return result;
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(static_cast<size_t>(windows.size()));
    for (xcb_window_t window : windows)
        cookies.push_back(m_connection.requestProperty(window, m_connection.atom(X11Connection::WM_PROTOCOLS), 64));
    const xcb_atom_t deleteWindow = m_connection.atom(X11Connection::WM_DELETE_WINDOW);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const auto protocols = m_connection.propertyReply(cookies[static_cast<size_t>(i)], deadline);
        if (protocols && protocols->type == XCB_ATOM_ATOM && X11Connection::cardinals(protocols.get()).contains(deleteWindow))
            result.insert(windows.at(i));
    }
    return result;
}

bool ClientWindowReader::isTransient(const xcb_get_property_reply_t* transientFor)
{
    const QList<uint32_t> owner = X11Connection::cardinals(transientFor);
    return !owner.isEmpty() && owner.first() != XCB_WINDOW_NONE;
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
