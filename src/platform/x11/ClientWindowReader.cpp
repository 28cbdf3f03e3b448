/*
 * Turns the window manager's client list into descriptions of windows, keeping what was read of
 * each window's identity so that later calls need not ask the X server again. clients() fetches
 * the list, lets pending events in, drops windows that left, reads the unknown ones in one batch
 * and names them from the desktop entries. handleEvent() notes when an identity property changed,
 * and stillHolds() weighs that against the time of the reading, both as request sequence numbers.
 * The two maps behind this are guarded by m_knownMutex, which is not held while answers are
 * awaited. Minimised states and hide marks are not kept but read on each call.
 */
#include "platform/x11/ClientWindowReader.h"

#include "platform/x11/WindowBatch.h"

#include <QSysInfo>

#include <unistd.h>

#include <cstdint>
#include <tuple>
#include <vector>

namespace {

// The two strings of WM_CLASS: instance, then class.
std::pair<QString, QString> splitClass(const QByteArray& value)
{
    // The value "xterm\0XTerm\0" splits into three parts, of which the empty last one is ignored.
    // An empty or shortened value gives empty strings for what is absent.
    const QList<QByteArray> parts = value.split('\0');
    const QString instance = parts.size() > 0 ? QString::fromLatin1(parts.at(0)) : QString();
    const QString wmClass = parts.size() > 1 ? QString::fromLatin1(parts.at(1)) : QString();
    return {instance, wmClass};
}

// Whether request `later` was sent after request `earlier` (sequence numbers wrap around).
bool sentAfter(unsigned int later, unsigned int earlier)
{
    // The difference wraps and is then read as signed: later 2 and earlier 0xFFFFFFFE give 4, so 2
    // counts as later despite being the smaller number. Equal numbers give false. The answer holds
    // while the two are less than 2^31 requests apart.
    return static_cast<int32_t>(static_cast<uint32_t>(later - earlier)) > 0;
}

} // namespace

// The atoms collected here are the properties that the fields of Known come from. A further
// property read into Known has to be listed too, or its changes would not make a kept reading
// stale.
ClientWindowReader::ClientWindowReader(const X11Connection& connection, const CurrentDesktopEntries& entries)
    : m_connection(connection)
    , m_entries(entries)
    , m_ownPid(static_cast<qint64>(getpid()))
    , m_hostName(QSysInfo::machineHostName().toLocal8Bit())
    , m_identityAtoms{m_connection.atom(X11Connection::NET_WM_PID), XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_WM_CLASS,
                      m_connection.atom(X11Connection::GTK_APPLICATION_ID),
                      m_connection.atom(X11Connection::NET_WM_WINDOW_TYPE), XCB_ATOM_WM_TRANSIENT_FOR}
{
}

void ClientWindowReader::handleEvent(const xcb_generic_event_t& event)
{
    // The high bit only marks events sent through SendEvent, so it is masked off before the
    // comparison.
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return; // errors of requests without answers: a window that went away meanwhile
    const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (!m_identityAtoms.contains(change.atom))
        return;
    // The change is noted even for a window not in m_known, because its first reading may be under
    // way. A later change replaces the earlier one, which is enough: a reading newer than the last
    // change is newer than all of them.
    std::lock_guard lock(m_knownMutex);
    m_changedAt.insert(change.window, event.full_sequence);
}

// The caller holds m_knownMutex. With a change noted at 120, a reading sent at 118 or 120 is stale
// and one sent at 121 holds.
bool ClientWindowReader::stillHolds(xcb_window_t window, const Known& known) const
{
    const auto changed = m_changedAt.constFind(window);
    // The event carries the last request handled before the change: a read sent after it saw
    // the new value.
    return changed == m_changedAt.constEnd() || sentAfter(known.readAt, *changed);
}

// An empty list means there are no clients; nothing means the list could not be read. `sequence`
// is written only on success.
std::optional<QList<xcb_window_t>> ClientWindowReader::clientList(Order order, Deadline deadline, unsigned int* sequence,
                                                                  const std::function<void()>& alongside) const
{
    if (!m_connection.isOpen())
        return std::nullopt;
    const xcb_atom_t list = m_connection.atom(order == Order::bottomToTop ? X11Connection::NET_CLIENT_LIST_STACKING
                                                                          : X11Connection::NET_CLIENT_LIST);
    const auto cookie = m_connection.requestProperty(m_connection.root(), list, 1u << 16);
    // Requests made here are sent before the wait for the list begins, so both sets of answers
    // share a round trip.
    if (alongside)
        alongside();
    const auto answer = m_connection.propertyReply(cookie, deadline);
    // A window manager may delete the list when its last client goes (xfwm4 does): no list is
    // no client, not a list that cannot be read.
    if (!answer || (answer->type != XCB_ATOM_WINDOW && answer->type != XCB_ATOM_NONE))
        return std::nullopt;
    *sequence = cookie.sequence;
    QList<xcb_window_t> windows;
    for (uint32_t window : X11Connection::cardinals(answer.get()))
        windows.append(window);
    return windows;
}

std::optional<QList<ClientWindow>> ClientWindowReader::clients(Order order, Deadline deadline)
{
    return clients(order, deadline, {});
}

// States of the windows already known are requested together with the list, those of the others
// afterwards. With A and B known and a list of B and C, A and B are asked ahead and C in a second
// batch; A may then have a state in the result without being among the clients.
std::optional<ClientWindowReader::ClientsAndStates> ClientWindowReader::clientsWithStates(Order order, int parts,
                                                                                          Deadline deadline)
{
    WindowBatch ahead(m_connection);
    QSet<xcb_window_t> asked;
    const auto askAhead = [&] {
        {
            // The ids are copied so that the lock is released before requests are queued.
            std::lock_guard lock(m_knownMutex);
            for (auto it = m_known.cbegin(); it != m_known.cend(); ++it)
                asked.insert(it.key());
        }
        for (xcb_window_t window : std::as_const(asked))
            ahead.add(window, stateFields(parts));
    };
    std::optional<QList<ClientWindow>> listed = clients(order, deadline, askAhead);
    // Collected also without a list, so that no answer is left on the connection.
    QHash<xcb_window_t, State> states = takeStates(ahead, parts, deadline);
    if (!listed)
        return std::nullopt;
    QList<xcb_window_t> fresh;
    for (const ClientWindow& window : std::as_const(*listed)) {
        if (!asked.contains(window.id))
            fresh.append(window.id);
    }
    // With no fresh windows this returns at once without a request. Otherwise the ids are new to
    // `states`, so no earlier answer is overwritten.
    states.insert(this->states(fresh, parts, deadline));
    return ClientsAndStates{std::move(*listed), std::move(states)};
}

// The result keeps the order of the list but may be shorter, as windows without a complete answer
// are left out. Must be called without m_knownMutex held, since it is taken here and is not
// recursive.
std::optional<QList<ClientWindow>> ClientWindowReader::clients(Order order, Deadline deadline,
                                                               const std::function<void()>& alongside)
{
    unsigned int listedAt = 0;
    const auto windows = clientList(order, deadline, &listedAt, alongside);
    if (!windows)
        return std::nullopt;
    // Every change the server reported before it answered is on the connection now.
    m_connection.dispatchEvents();
    // One snapshot names every window of this call, and its pointer shows below whether a kept
    // name came from the same entries.
    const std::shared_ptr<const DesktopEntries> entries = m_entries.get();

    QHash<xcb_window_t, Known> known;
    QList<xcb_window_t> unknown;
    {
        const QSet<xcb_window_t> listed(windows->cbegin(), windows->cend());
        std::lock_guard lock(m_knownMutex);
        // A window that left the list is gone, and its id may come back on another window.
        // Only what was read (or changed) before this list was asked for can be judged by it.
        for (auto it = m_known.begin(); it != m_known.end();) {
            // A list asked for at 200 can dismiss a window read at 150, but not one that a
            // concurrent call read at 210, which may have opened since.
            if (!listed.contains(it.key()) && sentAfter(listedAt, it->readAt))
                it = m_known.erase(it);
            else
                ++it;
        }
        for (auto it = m_changedAt.begin(); it != m_changedAt.end();) {
            if (!listed.contains(it.key()) && sentAfter(listedAt, *it))
                it = m_changedAt.erase(it);
            else
                ++it;
        }
        for (xcb_window_t window : *windows) {
            const auto it = m_known.find(window);
            // A stale entry stays in m_known until a new reading replaces it; stillHolds() keeps
            // it from being used meanwhile.
            if (it == m_known.end() || !stillHolds(window, *it)) {
                unknown.append(window);
                continue;
            }
            // The raw properties are part of the entry, so changed desktop entries cost a new
            // lookup but no request.
            if (it->namedWith != entries) {
                std::tie(it->identity, it->name) = application(*it, *entries);
                it->namedWith = entries;
            }
            // A copy, because another call may erase or replace the entry once the lock is
            // released.
            known.insert(window, *it);
        }
    }
    if (!unknown.isEmpty()) {
        QHash<xcb_window_t, Known> read = readKnown(unknown, deadline);
        // A change reported while the answers came in makes them a reading of this moment only.
        m_connection.dispatchEvents();
        std::lock_guard lock(m_knownMutex);
        for (auto it = read.begin(); it != read.end(); ++it) {
            std::tie(it->identity, it->name) = application(*it, *entries);
            it->namedWith = entries;
            // An overtaken reading still serves this result, but the next call finds no valid
            // entry and asks again.
            if (stillHolds(it.key(), *it))
                m_known.insert(it.key(), *it);
            known.insert(it.key(), *it);
        }
    }

    // A window without a pid still belongs to the process of the other windows its X client
    // made (resource ids carry the client's bits), as long as one of them names the pid.
    QHash<uint32_t, const Known*> byClient;
    // The pointers lead into `known`, which must not be modified from here on. If several windows
    // of one client name a pid, the last in the list counts.
    for (xcb_window_t window : *windows) {
        const auto it = known.constFind(window);
        if (it != known.constEnd() && it->hasPid)
            byClient.insert(m_connection.clientBits(window), &*it);
    }

    QList<ClientWindow> result;
    result.reserve(windows->size());
    for (xcb_window_t window : *windows) {
        const auto it = known.constFind(window);
        if (it == known.constEnd())
            continue; // gone (BadWindow) or the server did not answer in time
        // A window's own pid goes first. If 0x1c00003 names pid 812 and 0x1c00007, with the same
        // client bits, names none, both get 812; without such a sibling the pointer is null.
        result.append(clientOf(window, *it, it->hasPid ? &*it : byClient.value(m_connection.clientBits(window))));
    }
    return result;
}

// Gives raw readings: identity and name stay empty until clients() fills them in, and a window
// that did not answer completely is absent.
QHash<xcb_window_t, ClientWindowReader::Known> ClientWindowReader::readKnown(const QList<xcb_window_t>& windows,
                                                                             Deadline deadline) const
{
    QHash<xcb_window_t, Known> result;
    if (!m_connection.isOpen() || windows.isEmpty())
        return result;
    WindowBatch batch(m_connection);
    for (xcb_window_t window : windows) {
        // Asked for before the reads, so no change after them goes unreported.
        m_connection.watchProperties(window);
        batch.add(window, WindowBatch::identity | WindowBatch::kind);
    }
    for (const WindowBatch::Answers& answers : batch.collect(deadline)) {
        if (!answers.complete)
            continue; // gone meanwhile
        Known known;
        // The first request of the window is the cautious mark: if its reads ran from 300 to 305,
        // a change at 302 makes the whole reading stale, even though some answers may already show
        // it.
        known.readAt = answers.firstSequence;
        const QList<uint32_t> pid = X11Connection::cardinals(answers.pid.get());
        // A pid of 0 is treated like a missing property, so the window can still take the pid of a
        // sibling.
        if (!pid.isEmpty() && pid.first() != 0) {
            known.pid = pid.first();
            known.hasPid = true;
        }
        QByteArray machine = X11Connection::bytes(answers.machine.get());
        // Cut at the first NUL, since a terminator within the value would make the comparison with
        // m_hostName fail. A window that names no machine counts as local.
        machine.truncate(machine.indexOf('\0') >= 0 ? machine.indexOf('\0') : machine.size());
        known.onThisMachine = machine.isEmpty() || machine == m_hostName;
        known.standard = batch.standard(answers);
        std::tie(known.instance, known.wmClass) = splitClass(X11Connection::bytes(answers.wmClass.get()));
        known.applicationId = QString::fromUtf8(X11Connection::bytes(answers.applicationId.get()));
        result.insert(answers.window, known);
    }
    return result;
}

// The identity is the application id if there is one, else the desktop entry matching the window
// class, else the bare class, else the instance. A window with just the class "XTerm" and no
// matching entry is thus "XTerm" in both identity and name.
std::pair<QString, QString> ClientWindowReader::application(const Known& known, const DesktopEntries& entries)
{
    QString identity = known.applicationId;
    if (identity.isEmpty())
        identity = entries.identityForWindowClass(known.wmClass, known.instance).value_or(QString());
    if (identity.isEmpty())
        identity = !known.wmClass.isEmpty() ? known.wmClass : known.instance;
    const auto entry = entries.entry(identity);
    // Without an entry the class is preferred to the identity as a name: id "org.example.Foo" with
    // class "Foo" is shown as "Foo".
    QString name = entry ? entry->name : (!known.wmClass.isEmpty() ? known.wmClass : identity);
    return {identity, name};
}

// `process` is the reading that supplies the pid: the window's own, a sibling's, or null, which
// leaves pid 0 and ownProcess false.
ClientWindow ClientWindowReader::clientOf(xcb_window_t window, const Known& known, const Known* process) const
{
    ClientWindow client;
    client.id = window;
    client.identity = known.identity;
    client.name = known.name;
    client.standard = known.standard;
    if (process) {
        client.pid = process->pid;
        // A pid names a process on the machine the client runs on; only there is it ours.
        client.ownProcess = process->pid == m_ownPid && process->onThisMachine;
    }
    return client;
}

// Answers from memory alone, in no particular order. Windows not yet read are missing, closed ones
// can linger until the next clients(), and a window without its own pid gets 0, as siblings are
// not consulted.
QList<ClientWindow> ClientWindowReader::knownClients() const
{
    QList<ClientWindow> result;
    std::lock_guard lock(m_knownMutex);
    for (auto it = m_known.cbegin(); it != m_known.cend(); ++it) {
        if (!stillHolds(it.key(), *it) || !it->namedWith)
            continue;
        result.append(clientOf(it.key(), *it, it->hasPid ? &*it : nullptr));
    }
    return result;
}

// Nothing means either never read or changed since, so the caller has to ask the server.
std::optional<bool> ClientWindowReader::knownStandard(xcb_window_t window) const
{
    std::lock_guard lock(m_knownMutex);
    const auto it = m_known.constFind(window);
    if (it == m_known.constEnd() || !stillHolds(window, *it))
        return std::nullopt;
    return it->standard;
}

std::optional<bool> ClientWindowReader::isStandard(xcb_window_t window, Deadline deadline) const
{
    // A reading made below is not kept, as it covers the kind alone and an entry needs the
    // identity too.
    if (const std::optional<bool> known = knownStandard(window))
        return known;
    WindowBatch batch(m_connection);
    batch.add(window, WindowBatch::kind);
    const std::vector<WindowBatch::Answers> answers = batch.collect(deadline);
    if (!answers.front().complete)
        return std::nullopt;
    return batch.standard(answers.front());
}

QHash<xcb_window_t, ClientWindowReader::State> ClientWindowReader::states(const QList<xcb_window_t>& windows,
                                                                          int parts, Deadline deadline) const
{
    // Asking for no parts gives an empty result rather than default states.
    if (!m_connection.isOpen() || windows.isEmpty() || parts == 0)
        return {};
    WindowBatch batch(m_connection);
    for (xcb_window_t window : windows)
        batch.add(window, stateFields(parts));
    return takeStates(batch, parts, deadline);
}

// takeStates() must be given the same parts, because it looks at the answers to exactly these
// fields.
unsigned ClientWindowReader::stateFields(int parts)
{
    return ((parts & minimizedPart) ? WindowBatch::minimizedFields : 0u)
         | ((parts & markPart) ? unsigned(WindowBatch::hideMark) : 0u);
}

QHash<xcb_window_t, ClientWindowReader::State> ClientWindowReader::takeStates(WindowBatch& batch, int parts,
                                                                              Deadline deadline) const
{
    QHash<xcb_window_t, State> result;
    for (const WindowBatch::Answers& answers : batch.collect(deadline)) {
        // Absence from the result means the state is unknown, which callers must not take for "not
        // minimised".
        if (!answers.complete)
            continue;
        State state;
        if (parts & minimizedPart) {
            state.minimized = batch.minimized(answers);
            const std::optional<Desktop::WorkspacePlace> place = batch.workspace(answers);
            // A place that could not be determined counts as not elsewhere.
            state.elsewhere = place && !place->shown();
        }
        if (parts & markPart) {
            const QList<uint32_t> mark = X11Connection::cardinals(answers.hideMark.get());
            // A missing mark and a mark of 0 look the same to the caller.
            state.hiddenMark = mark.isEmpty() ? 0 : mark.first();
        }
        result.insert(answers.window, state);
    }
    return result;
}

// Finds the windows that accept a WM_DELETE_WINDOW message. One that does not answer by the
// deadline is left out just like one that lacks the protocol.
QSet<xcb_window_t> ClientWindowReader::closable(const QList<xcb_window_t>& windows, Deadline deadline) const
{
    QSet<xcb_window_t> result;
    WindowBatch batch(m_connection);
    for (xcb_window_t window : windows)
        batch.add(window, WindowBatch::protocols);
    const xcb_atom_t deleteWindow = m_connection.atom(X11Connection::WM_DELETE_WINDOW);
    for (const WindowBatch::Answers& answers : batch.collect(deadline)) {
        // Completeness is tested first because `protocols` is dereferenced next. The type check
        // turns away windows without the property, whose answer has type None.
        if (answers.complete && answers.protocols->type == XCB_ATOM_ATOM
            && X11Connection::cardinals(answers.protocols.get()).contains(deleteWindow))
            result.insert(answers.window);
    }
    return result;
}
