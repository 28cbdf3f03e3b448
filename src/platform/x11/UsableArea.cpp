/*
 * Works out how much of each monitor is left once the strips reserved along the screen edges are
 * taken off. read() talks to the X server: it fetches the root's size and work area, then walks
 * two levels of windows for their struts, all against one deadline. areas() needs no connection:
 * it takes what read() gathered and cuts a lone monitor by the work area where it can, and
 * otherwise cuts every monitor by the struts, turned into strips in root coordinates.
 */
#include "platform/x11/UsableArea.h"

#include <algorithm>

namespace UsableArea {

namespace {

enum class Edge {
    left,
    right,
    top,
    bottom
};

struct Reserved {
    Edge edge;
    QRect area; // in root coordinates
};

// The space a strut reserves along each root edge. The partial form's ranges are inclusive;
// a range that ends before it starts, and the plain form, span the whole edge.
QList<Reserved> reservedBy(const QList<uint32_t>& strut, QSize root)
{
    QList<Reserved> result;
    if (strut.size() < 4)
        return result;
    const bool partial = strut.size() >= 12;
    // The start and length of a strip along its edge, from the pair at `index`: left, right, top
    // and bottom have theirs at 4, 6, 8 and 10.
    auto range = [&](int index, int whole) -> std::pair<int, int> {
        if (!partial)
            return {0, whole};
        const auto start = static_cast<qint64>(strut[index]);
        const auto end = static_cast<qint64>(strut[index + 1]);
        if (end < start)
            return {0, whole};
        // With both ends included, 100 to 299 gives start 100 and length 200. The 64-bit sum keeps
        // 0 to 4294967295 from wrapping to length 0; it is cut to the whole edge instead.
        return {int(std::min<qint64>(start, whole)), int(std::min<qint64>(end - start + 1, whole))};
    };
    auto width = [&](int index, int whole) { return int(std::min<qint64>(strut[index], whole)); };
    const int w = root.width();
    const int h = root.height();
    if (const int left = width(0, w); left > 0) {
        const auto [start, length] = range(4, h);
        result.append({Edge::left, QRect(0, start, left, length)});
    }
    if (const int right = width(1, w); right > 0) {
        const auto [start, length] = range(6, h);
        // Far edges are measured back from the root's size: 50 on a root 3840 wide starts at x
        // 3790.
        result.append({Edge::right, QRect(w - right, start, right, length)});
    }
    if (const int top = width(2, h); top > 0) {
        const auto [start, length] = range(8, w);
        result.append({Edge::top, QRect(start, 0, length, top)});
    }
    if (const int bottom = width(3, h); bottom > 0) {
        const auto [start, length] = range(10, w);
        result.append({Edge::bottom, QRect(start, h - bottom, length, bottom)});
    }
    return result;
}

QRect withoutStruts(const QRect& monitor, const QList<Reserved>& reserved)
{
    int left = monitor.x();
    int top = monitor.y();
    int right = monitor.x() + monitor.width(); // exclusive
    int bottom = monitor.y() + monitor.height();
    for (const Reserved& space : reserved) {
        if (!space.area.intersects(monitor))
            continue;
        // A strut that covers the monitor whole belongs to another monitor's edge.
        switch (space.edge) {
        case Edge::left:
            // Struts count from the root's edge, not the monitor's. With two monitors 1920 wide
            // side by side, a left strut of 1980 is skipped for the first, as 1980 is not below
            // 1920, and moves the second's left side to 1980. Strips on the same side do not add
            // up: the one reaching furthest in wins.
            if (const int edge = space.area.x() + space.area.width(); edge < monitor.x() + monitor.width())
                left = std::max(left, edge);
            break;
        case Edge::right:
            if (const int edge = space.area.x(); edge > monitor.x())
                right = std::min(right, edge);
            break;
        case Edge::top:
            if (const int edge = space.area.y() + space.area.height(); edge < monitor.y() + monitor.height())
                top = std::max(top, edge);
            break;
        case Edge::bottom:
            if (const int edge = space.area.y(); edge > monitor.y())
                bottom = std::min(bottom, edge);
            break;
        }
    }
    // Strips from opposite sides can meet and leave nothing; the whole monitor is then given back
    // rather than an empty area.
    if (right <= left || bottom <= top)
        return monitor;
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

QList<QRect> areas(const QList<QRect>& monitors, const Reservations& reservations)
{
    QList<QRect> result;
    // The work area is one rectangle for the whole desktop, so it is used only for a lone monitor.
    // If the two do not overlap, the struts decide.
    if (monitors.size() == 1 && reservations.workArea) {
        const QRect area = monitors.first() & *reservations.workArea;
        if (!area.isEmpty())
            return {area};
    }
    QList<Reserved> reserved;
    for (const QList<uint32_t>& strut : reservations.struts)
        reserved += reservedBy(strut, reservations.root);
    for (const QRect& monitor : monitors)
        result.append(withoutStruts(monitor, reserved));
    return result;
}

namespace {

using Deadline = X11Connection::Clock::time_point;
template <typename Reply>
using ReplyPtr = X11Connection::ReplyPtr<Reply>;

// The requests sent for one window, whose answers are still to be collected; `children` is set
// only when the tree was asked for.
struct WindowAsked {
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_property_cookie_t partial;
    xcb_get_property_cookie_t plain;
    std::optional<xcb_query_tree_cookie_t> children;
};

QList<xcb_window_t> childrenOf(const X11Connection& connection, xcb_query_tree_cookie_t cookie, Deadline deadline)
{
    const auto tree = connection.reply<xcb_query_tree_reply_t>(cookie.sequence, deadline);
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // Copied out, since the array lies inside the reply, which is freed on return.
    return QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

// Asks about each of `windows`: shown or not, its struts, and with `withChildren` its children.
QList<WindowAsked> ask(const X11Connection& connection, const QList<xcb_window_t>& windows, bool withChildren)
{
    xcb_connection_t* c = connection.raw();
    QList<WindowAsked> asked;
    asked.reserve(windows.size());
    // Only sends; the answers are awaited in collect(), so a whole level of windows costs about
    // one round trip.
    for (xcb_window_t window : windows) {
        WindowAsked one{window, xcb_get_window_attributes(c, window),
                        connection.requestProperty(window, connection.atom(X11Connection::NET_WM_STRUT_PARTIAL), 12),
                        connection.requestProperty(window, connection.atom(X11Connection::NET_WM_STRUT), 4),
                        std::nullopt};
        if (withChildren)
            one.children = xcb_query_tree(c, window);
        asked.append(one);
    }
    return asked;
}

// Collects the struts of the shown windows among `asked`; returns the children of the shown
// ones that were asked for theirs.
QList<xcb_window_t> collect(const X11Connection& connection, const QList<WindowAsked>& asked, Reservations& into,
                            Deadline deadline)
{
    QList<xcb_window_t> children;
    for (const WindowAsked& one : asked) {
        // Every answer is taken before a window can be skipped, because xcb holds on to replies
        // nobody fetches.
        const auto attributes = connection.reply<xcb_get_window_attributes_reply_t>(one.attributes.sequence, deadline);
        const auto partial = connection.propertyReply(one.partial, deadline);
        const auto plain = connection.propertyReply(one.plain, deadline);
        const QList<xcb_window_t> inside =
            one.children ? childrenOf(connection, *one.children, deadline) : QList<xcb_window_t>();
        // A window that is not shown, or did not answer, reserves nothing, and its children are
        // dropped with it.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        children += inside;
        QList<uint32_t> strut = X11Connection::cardinals(partial.get());
        if (strut.size() < 12)
            strut = X11Connection::cardinals(plain.get());
        if (strut.size() < 4)
            continue;
        into.struts.append(strut);
        into.docks.append(one.window);
    }
    return children;
}

} // namespace

std::optional<Reservations> read(const X11Connection& connection, Deadline deadline)
{
    if (!connection.isOpen())
        return std::nullopt;
    xcb_connection_t* c = connection.raw();
    const xcb_window_t root = connection.root();
    const auto geometryCookie = xcb_get_geometry(c, root);
    const auto workAreaCookie = connection.requestProperty(root, connection.atom(X11Connection::NET_WORKAREA));
    const auto desktopCookie = connection.requestProperty(root, connection.atom(X11Connection::NET_CURRENT_DESKTOP), 1);
    const auto treeCookie = xcb_query_tree(c, root);

    const auto geometry = connection.reply<xcb_get_geometry_reply_t>(geometryCookie.sequence, deadline);
    const auto workArea = connection.propertyReply(workAreaCookie, deadline);
    const auto desktop = connection.propertyReply(desktopCookie, deadline);
    const QList<xcb_window_t> topLevel = childrenOf(connection, treeCookie, deadline);
    // Size and work area replies are required; a failed tree query only means that no struts are
    // found.
    if (!geometry || !workArea)
        return std::nullopt;

    Reservations reservations;
    reservations.root = QSize(geometry->width, geometry->height);
    // Four values per desktop; the current desktop's, else the first's.
    const QList<uint32_t> published = X11Connection::cardinals(workArea.get());
    const QList<uint32_t> current = X11Connection::cardinals(desktop.get());
    // Desktop 2 starts at index 8 and needs 12 published values; with only 4 published, the index
    // falls back to 0.
    qsizetype index = current.isEmpty() ? 0 : qsizetype(current.first()) * 4;
    if (index + 4 > published.size())
        index = 0;
    // Checked again because even index 0 fails on an empty list. Without a usable rectangle
    // workArea stays unset and areas() goes by the struts.
    if (published.size() >= index + 4 && published[index + 2] > 0 && published[index + 3] > 0)
        reservations.workArea = QRect(int(published[index]), int(published[index + 1]), int(published[index + 2]),
                                      int(published[index + 3]));

    // Window managers often put client windows inside frames, so a strut may sit on a child of a
    // top-level window. The second pass asks for no children, which ends the walk there.
    const QList<xcb_window_t> inFrames = collect(connection, ask(connection, topLevel, true), reservations, deadline);
    collect(connection, ask(connection, inFrames, false), reservations, deadline);
    return reservations;
}

} // namespace UsableArea
