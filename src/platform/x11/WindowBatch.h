#pragma once

#include "platform/Desktop.h"
#include "platform/x11/X11Connection.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <optional>
#include <vector>

// Reads about many windows in one round trip: add() sends a window's requests at once (into
// xcb's buffer, sent with the first wait), collect() waits for every answer against one
// deadline. Reading n windows thus costs about one round trip plus the answers (a second one
// for the titles of windows named only the old way, WM_NAME). A window that
// is destroyed meanwhile gets errors for its own requests only: it comes back without answers,
// and every other window's answers are as good as ever.
class WindowBatch {
public:
    using Deadline = X11Connection::Clock::time_point;

    // What can be read about a window, as flags.
    enum Field : unsigned {
        identity = 1u << 0,      // _NET_WM_PID, WM_CLIENT_MACHINE, WM_CLASS, _GTK_APPLICATION_ID
        kind = 1u << 1,          // _NET_WM_WINDOW_TYPE and WM_TRANSIENT_FOR
        netState = 1u << 2,      // _NET_WM_STATE
        iccState = 1u << 3,      // WM_STATE
        hideMark = 1u << 4,      // Quorvant's hide mark
        geometry = 1u << 5,      // size and border (GetGeometry)
        origin = 1u << 6,        // the client area's position on the root (TranslateCoordinates)
        extents = 1u << 7,       // _NET_FRAME_EXTENTS and _GTK_FRAME_EXTENTS
        names = 1u << 8,         // _NET_WM_NAME, and WM_NAME where that has none
        protocols = 1u << 9,     // WM_PROTOCOLS
        desktop = 1u << 10,      // _NET_WM_DESKTOP, and the root's _NET_CURRENT_DESKTOP once per batch
        desktopNames = 1u << 11, // the root's _NET_DESKTOP_NAMES, once per batch (with desktop)
    };
    // What decides whether a window is minimised: window managers mark a window on another
    // workspace iconic too, so its workspace tells the two apart. What its outer frame is made of.
    static constexpr unsigned minimizedFields = netState | iccState | desktop;
    static constexpr unsigned frameFields = geometry | origin | extents;

    // The answers about one window. A field that was asked for has all its answers, or
    // `complete` is false (the window is gone, or the time ran out).
    struct Answers {
        xcb_window_t window = XCB_WINDOW_NONE;
        unsigned fields = 0;
        bool complete = false;
        unsigned int firstSequence = 0; // of the window's first request

        X11Connection::ReplyPtr<xcb_get_property_reply_t> pid, machine, wmClass, applicationId;
        X11Connection::ReplyPtr<xcb_get_property_reply_t> type, transientFor;
        X11Connection::ReplyPtr<xcb_get_property_reply_t> netState, iccState, hideMark;
        X11Connection::ReplyPtr<xcb_get_geometry_reply_t> geometry;
        X11Connection::ReplyPtr<xcb_translate_coordinates_reply_t> origin;
        X11Connection::ReplyPtr<xcb_get_property_reply_t> netExtents, gtkExtents;
        X11Connection::ReplyPtr<xcb_get_property_reply_t> netName, wmName;
        X11Connection::ReplyPtr<xcb_get_property_reply_t> protocols;
        X11Connection::ReplyPtr<xcb_get_property_reply_t> desktop;
    };

    // Decorations (_NET_FRAME_EXTENTS) or client-side shadows (_GTK_FRAME_EXTENTS).
    struct Extents {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
        bool operator==(const Extents&) const = default;
    };

    explicit WindowBatch(const X11Connection& connection);

    // Sends the requests for `fields` of `window`; returns its index among the answers.
    qsizetype add(xcb_window_t window, unsigned fields);
    // Waits for every answer; the answers in the order the windows were added. Once.
    std::vector<Answers> collect(Deadline deadline);

    // --- Reading the answers (each needs its fields, and a complete answer) --------------
    // Normal type (or none) and not transient.
    bool standard(const Answers& answers) const;
    // _NET_WM_STATE_HIDDEN, or ICCCM iconic unless the window is on a workspace out of view.
    bool minimized(const Answers& answers) const;
    // The window's workspace and the one in view, with the workspaces' names when the batch
    // read them (desktopNames); nothing when either number is not published (a window manager
    // without workspaces).
    std::optional<Desktop::WorkspacePlace> workspace(const Answers& answers) const;
    // The outer frame: the client area in root coordinates, widened by the window manager's
    // decorations and narrowed by the shadows a client-side decorated window draws.
    static QRectF outerFrame(const Answers& answers);
    // _NET_WM_NAME, else WM_NAME; nothing when neither answered.
    std::optional<QString> title(const Answers& answers) const;
    static Extents windowManagerExtents(const Answers& answers) { return extentsOf(answers.netExtents.get()); }
    static Extents clientExtents(const Answers& answers) { return extentsOf(answers.gtkExtents.get()); }

private:
    // Asks the windows that answered no _NET_WM_NAME for their WM_NAME.
    void readOlderNames(std::vector<Answers>& answers, Deadline deadline) const;
    static Extents extentsOf(const xcb_get_property_reply_t* reply);
    static bool isTransient(const xcb_get_property_reply_t* transientFor);
    // The first type this layer knows decides (toolkits may put their own types first); a
    // window without a known type is a normal one.
    static bool isStandardType(const X11Connection& connection, const QList<uint32_t>& types);

    struct Pending {
        xcb_window_t window = XCB_WINDOW_NONE;
        unsigned fields = 0;
        unsigned int first = 0;
        std::vector<unsigned int> sequences; // in the order of the fields
    };

    const X11Connection& m_connection;
    std::vector<Pending> m_pending;
    // The root's _NET_CURRENT_DESKTOP: asked with the first window that asks for its desktop.
    std::optional<unsigned int> m_inViewSequence;
    std::optional<qint64> m_inView;
    // The root's _NET_DESKTOP_NAMES: asked with the first window that asks for them.
    std::optional<unsigned int> m_namesSequence;
    QStringList m_names;
};
