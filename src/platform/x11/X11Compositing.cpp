/*
 * Looks for a compositing manager by asking who owns the _NET_WM_CM_S<n> selection of each screen,
 * over Qt's own X11 connection. The calls wait for the server, and a screen whose reply fails is
 * passed over.
 */
#include "platform/x11/X11Compositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

bool X11Compositing::isActive()
{
    if (!qGuiApp)
        return false;
    // Null when Qt runs on another platform than X11.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    // Every screen of the display is asked; a compositor on any of them counts.
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int screen = 0; screen < screens; ++screen) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
        // The argument 1 means "only if it exists": the query does not create the atom.
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
        if (!atom)
            continue;
        // Copied out first, because the reply belongs to the caller and is freed next.
        const xcb_atom_t selection = atom->atom;
        std::free(atom);
        if (selection == XCB_ATOM_NONE)
            continue; // nobody ever asked for the name, so nobody owns it
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
        if (!owner)
            continue;
        const bool owned = owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
        if (owned)
            return true;
    }
    return false;
}
