/*
 * Turns batched X11 requests about windows into facts such as title, workspace, minimised state
 * and outer frame. add() queues a window's requests and keeps their sequence numbers; collect()
 * takes the replies by position, so both functions must go through the fields in the same order.
 * The root's current desktop and desktop names are asked once for the whole batch and stay in it,
 * where workspace() finds them after collect(). The reading methods work on what collect()
 * returned, and a frame may be computed only from a complete answer.
 */
#include "platform/x11/WindowBatch.h"

namespace {

// ICCCM's WM_STATE value of a minimised (iconic) window.
constexpr uint32_t iconicState = 3;
// _NET_WM_DESKTOP of a window on every workspace.
constexpr uint32_t allDesktops = 0xFFFFFFFF;

} // namespace

// Keeps a reference: the connection must outlive the batch.
WindowBatch::WindowBatch(const X11Connection& connection)
    : m_connection(connection)
{
}

// A window is recorded even when the connection is closed, so the returned index still matches its
// place in the result of collect().
qsizetype WindowBatch::add(xcb_window_t window, unsigned fields)
{
    Pending pending;
    pending.window = window;
    pending.fields = fields;
    if (m_connection.isOpen()) {
        const X11Connection& c = m_connection;
        // The length counts 32-bit units, not bytes: 64 asks for up to 256 bytes, 1024 for up to
        // 4096. Longer values arrive cut off.
        const auto property = [&](xcb_atom_t atom, uint32_t length) {
            pending.sequences.push_back(c.requestProperty(window, atom, length).sequence);
        };
        // Root requests stay out of pending.sequences: they belong to no window, and would shift
        // the positions by which collect() assigns the replies.
        if ((fields & desktop) && !m_inViewSequence)
            m_inViewSequence = c.requestProperty(c.root(), c.atom(X11Connection::NET_CURRENT_DESKTOP), 1).sequence;
        if ((fields & desktopNames) && !m_namesSequence)
            m_namesSequence = c.requestProperty(c.root(), c.atom(X11Connection::NET_DESKTOP_NAMES), 4096).sequence;
        // From here on, the order of requests is a contract with collect(). A request added or
        // moved here needs its take() at the same place there, or later replies land in the wrong
        // slots, some of them as the wrong reply type.
        if (fields & identity) {
            property(c.atom(X11Connection::NET_WM_PID), 1);
            property(XCB_ATOM_WM_CLIENT_MACHINE, 64);
            property(XCB_ATOM_WM_CLASS, 256);
            property(c.atom(X11Connection::GTK_APPLICATION_ID), 256);
        }
        if (fields & kind) {
            property(c.atom(X11Connection::NET_WM_WINDOW_TYPE), 64);
            property(XCB_ATOM_WM_TRANSIENT_FOR, 1);
        }
        if (fields & netState)
            property(c.atom(X11Connection::NET_WM_STATE), 64);
        if (fields & iccState)
            property(c.atom(X11Connection::WM_STATE), 2);
        if (fields & hideMark)
            property(c.atom(X11Connection::QUORVANT_HIDDEN), 1);
        if (fields & geometry)
            pending.sequences.push_back(xcb_get_geometry(c.raw(), window).sequence);
        // The window's own point (0, 0) lies inside its border, so the reply gives the client
        // area's corner; outerFrame() subtracts the border for that reason.
        if (fields & origin)
            pending.sequences.push_back(xcb_translate_coordinates(c.raw(), window, c.root(), 0, 0).sequence);
        if (fields & extents) {
            property(c.atom(X11Connection::NET_FRAME_EXTENTS), 4);
            property(c.atom(X11Connection::GTK_FRAME_EXTENTS), 4);
        }
        if (fields & names)
            property(c.atom(X11Connection::NET_WM_NAME), 1024); // WM_NAME where this has none: collect()
        if (fields & protocols)
            property(c.atom(X11Connection::WM_PROTOCOLS), 64);
        if (fields & desktop)
            property(c.atom(X11Connection::NET_WM_DESKTOP), 1);
        pending.first = pending.sequences.empty() ? 0 : pending.sequences.front();
    }
    m_pending.push_back(std::move(pending));
    return qsizetype(m_pending.size()) - 1;
}

// The deadline is a point in time shared by all the waits, so many slow replies do not add up to
// many timeouts. The root values are read first and kept for the reading methods.
std::vector<WindowBatch::Answers> WindowBatch::collect(Deadline deadline)
{
    std::vector<Answers> result(m_pending.size());
    if (m_inViewSequence) {
        const auto inView = m_connection.reply<xcb_get_property_reply_t>(*m_inViewSequence, deadline);
        const QList<uint32_t> values = X11Connection::cardinals(inView.get());
        // Without a published value m_inView is left alone; while it is unset, workspace() has
        // nothing to report.
        if (!values.isEmpty())
            m_inView = values.first();
        m_inViewSequence.reset();
    }
    if (m_namesSequence) {
        // UTF-8 texts, each ended by a null byte (the last one may lack it).
        const auto published = m_connection.reply<xcb_get_property_reply_t>(*m_namesSequence, deadline);
        if (published && published->type == m_connection.atom(X11Connection::UTF8_STRING) && published->format == 8) {
            QByteArray bytes = X11Connection::bytes(published.get());
            // "Web\0Mail\0" loses its last null and splits into Web and Mail; with the null left
            // on, a third, empty name would follow. Empty names in the middle are kept, so the
            // later names keep their workspace numbers.
            if (bytes.endsWith('\0'))
                bytes.chop(1);
            // Splitting empty bytes would yield one empty name instead of none.
            if (!bytes.isEmpty()) {
                for (const QByteArray& name : bytes.split('\0'))
                    m_names.append(QString::fromUtf8(name));
            }
        }
        m_namesSequence.reset();
    }
    for (size_t i = 0; i < m_pending.size(); ++i) {
        const Pending& pending = m_pending[i];
        Answers& answers = result[i];
        answers.window = pending.window;
        answers.fields = pending.fields;
        answers.firstSequence = pending.first;
        // Without a connection nothing was sent: no answer is complete.
        answers.complete = !pending.sequences.empty() || pending.fields == 0;
        size_t next = 0;
        // The answers come in the order the requests went out.
        const auto take = [&]<typename Reply>(X11Connection::ReplyPtr<Reply>& slot) {
            // Reached when nothing was sent for the window: the slot stays null.
            if (next >= pending.sequences.size())
                return;
            slot = m_connection.reply<Reply>(pending.sequences[next++], deadline);
            // One missing reply makes the window incomplete for good, but the taking goes on, so
            // that the remaining replies are still fetched or given up in order.
            answers.complete = answers.complete && slot;
        };
        if (pending.fields & identity) {
            take(answers.pid);
            take(answers.machine);
            take(answers.wmClass);
            take(answers.applicationId);
        }
        if (pending.fields & kind) {
            take(answers.type);
            take(answers.transientFor);
        }
        if (pending.fields & netState)
            take(answers.netState);
        if (pending.fields & iccState)
            take(answers.iccState);
        if (pending.fields & hideMark)
            take(answers.hideMark);
        if (pending.fields & geometry)
            take(answers.geometry);
        if (pending.fields & origin)
            take(answers.origin);
        if (pending.fields & extents) {
            take(answers.netExtents);
            take(answers.gtkExtents);
        }
        if (pending.fields & names)
            take(answers.netName);
        if (pending.fields & protocols)
            take(answers.protocols);
        if (pending.fields & desktop)
            take(answers.desktop);
    }
    m_pending.clear();
    readOlderNames(result, deadline);
    return result;
}

// Sends all the WM_NAME requests before it waits for the first, so the extra round trip is shared
// however many windows need it.
void WindowBatch::readOlderNames(std::vector<Answers>& answers, Deadline deadline) const
{
    // Nearly every window names itself in _NET_WM_NAME; only the others are asked for WM_NAME,
    // in a second round trip, rather than every window for both.
    const xcb_atom_t utf8 = m_connection.atom(X11Connection::UTF8_STRING);
    // The pointers refer into `answers`, which must not grow or be reordered until the last reply
    // is stored.
    std::vector<std::pair<Answers*, unsigned int>> older;
    for (Answers& answer : answers) {
        const xcb_get_property_reply_t* netName = answer.netName.get();
        // `complete` is tested before netName is dereferenced: with `names` asked for, it
        // guarantees a reply. A window without the property still replies, with type None and
        // format 0, and so gets asked for WM_NAME.
        if ((answer.fields & names) && answer.complete && !(netName->type == utf8 && netName->format == 8))
            older.emplace_back(&answer, m_connection.requestProperty(answer.window, XCB_ATOM_WM_NAME, 1024).sequence);
    }
    // A window gone meanwhile keeps what it answered before: a name that cannot be read.
    for (const auto& [answer, sequence] : older)
        answer->wmName = m_connection.reply<xcb_get_property_reply_t>(sequence, deadline);
}

bool WindowBatch::standard(const Answers& answers) const
{
    return !isTransient(answers.transientFor.get())
        && isStandardType(m_connection, X11Connection::cardinals(answers.type.get()));
}

// The hidden state settles it at once. Otherwise the window must be iconic and, if its workspace
// is known, that workspace must be shown; with an unknown workspace, iconic alone is enough.
bool WindowBatch::minimized(const Answers& answers) const
{
    const QList<uint32_t> net = X11Connection::cardinals(answers.netState.get());
    const QList<uint32_t> icc = X11Connection::cardinals(answers.iccState.get());
    if (net.contains(m_connection.atom(X11Connection::NET_WM_STATE_HIDDEN)))
        return true;
    if (icc.isEmpty() || icc.first() != iconicState)
        return false;
    const std::optional<Desktop::WorkspacePlace> place = workspace(answers);
    return !place || place->shown();
}

std::optional<Desktop::WorkspacePlace> WindowBatch::workspace(const Answers& answers) const
{
    // Both halves are needed: the window must have been asked for its desktop, and collect() must
    // have read the one in view.
    if (!(answers.fields & desktop) || !m_inView)
        return std::nullopt;
    const QList<uint32_t> values = X11Connection::cardinals(answers.desktop.get());
    if (values.isEmpty())
        return std::nullopt;
    // 0xFFFFFFFF has to be translated before widening, or it would pass for workspace number
    // 4294967295.
    const qint64 number = values.first() == allDesktops ? Desktop::everyWorkspace : qint64(values.first());
    return Desktop::WorkspacePlace{number, *m_inView, m_names};
}

// Dereferences geometry and origin, so the answer must be complete and hold frameFields. Missing
// extents count as zero.
QRectF WindowBatch::outerFrame(const Answers& answers)
{
    const Extents wm = windowManagerExtents(answers);
    const Extents gtk = clientExtents(answers);
    const int border = answers.geometry->border_width;
    // Decorated: a client of 800x600 at (105, 130), border 0, extents left 5, right 5, top 30,
    // bottom 5 gives (100, 100) and 810x635. With its own shadows: 840x640 at (80, 80) with 20 on
    // each side gives (100, 100) and 800x600.
    const int x = answers.origin->dst_x - border - wm.left + gtk.left;
    const int y = answers.origin->dst_y - border - wm.top + gtk.top;
    const int width = answers.geometry->width + 2 * border + wm.left + wm.right - gtk.left - gtk.right;
    const int height = answers.geometry->height + 2 * border + wm.top + wm.bottom - gtk.top - gtk.bottom;
    return QRectF(x, y, width, height);
}

// UTF-8 in _NET_WM_NAME wins, then WM_NAME in its own encoding. An empty string means the window
// replied but has no readable name; nullopt means that no reply came.
std::optional<QString> WindowBatch::title(const Answers& answers) const
{
    const xcb_atom_t utf8 = m_connection.atom(X11Connection::UTF8_STRING);
    const xcb_get_property_reply_t* netName = answers.netName.get();
    const xcb_get_property_reply_t* wmName = answers.wmName.get();
    if (netName && netName->type == utf8 && netName->format == 8)
        return QString::fromUtf8(X11Connection::bytes(netName));
    if (!wmName)
        return netName ? std::optional<QString>(QString()) : std::nullopt;
    const QByteArray bytes = X11Connection::bytes(wmName);
    if (wmName->type == utf8)
        return QString::fromUtf8(bytes);
    // STRING is Latin-1; compound text is read the same way, which is right for its common
    // ASCII and Latin-1 content.
    return QString::fromLatin1(bytes);
}

// Both properties list left, right, top, bottom, which is also the member order of Extents. A
// missing or short property gives zeros.
WindowBatch::Extents WindowBatch::extentsOf(const xcb_get_property_reply_t* reply)
{
    const QList<uint32_t> values = X11Connection::cardinals(reply);
    if (values.size() < 4)
        return {};
    return {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
            static_cast<int>(values[3])};
}

// A missing property reads as an empty list, and an owner of None counts as no owner.
bool WindowBatch::isTransient(const xcb_get_property_reply_t* transientFor)
{
    const QList<uint32_t> owner = X11Connection::cardinals(transientFor);
    return !owner.isEmpty() && owner.first() != XCB_WINDOW_NONE;
}

// For an unknown type followed by DIALOG and NORMAL, the answer is false: DIALOG is the first
// known one, and the search ends there.
bool WindowBatch::isStandardType(const X11Connection& connection, const QList<uint32_t>& types)
{
    for (uint32_t type : types) {
        // Relies on the window type atoms standing next to each other in the enum, from DESKTOP to
        // NORMAL.
        for (int atom = X11Connection::NET_WM_WINDOW_TYPE_DESKTOP; atom <= X11Connection::NET_WM_WINDOW_TYPE_NORMAL;
             ++atom) {
            if (type == connection.atom(static_cast<X11Connection::Atom>(atom)))
                return atom == X11Connection::NET_WM_WINDOW_TYPE_NORMAL;
        }
    }
    return true;
}
